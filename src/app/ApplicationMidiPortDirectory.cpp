/*
 * Answers the engine's questions about MIDI ports from Globals and the current rig; when either is
 * absent, a port counts as not disabled, an output as not available and an alias as empty.
 */
#include "app/ApplicationMidiPortDirectory.h"

#include "app/Globals.h"
#include "midicontrol/RigManager.h"

bool ApplicationMidiPortDirectory::isMidiPortDisabled (const juce::String& deviceName, bool isInput)
{
    auto* globals = Globals::getInstanceIfExists();
    return globals != nullptr && globals->isMidiPortDisabled (deviceName, isInput);
}

bool ApplicationMidiPortDirectory::isMidiOutputAvailable (const juce::String& deviceName)
{
    auto* globals = Globals::getInstanceIfExists();
    // Index 0 is a valid output, so just a negative index means not listed.
    return globals != nullptr && globals->getMidiOutputDeviceIndex (deviceName) >= 0;
}

juce::String ApplicationMidiPortDirectory::getRigAliasForMidiDevice (const juce::String& deviceName)
{
    // MIDI input and script threads ask too: they read the published setup.
    const RigManager::SnapshotReader rigs;
    return rigs.currentRig() != nullptr ? rigs.currentRig()->getAliasForMidiDevice (deviceName) : juce::String();
}

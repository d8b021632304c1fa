/*
 * Registers two factories with InternalPluginRegistry, one per MIDI block kind; each call of a
 * factory makes a new block for the device name it is given.
 */
#include "midi/MidiBlockKinds.h"

#include "engine/InternalPluginRegistry.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"

void registerMidiBlockKinds()
{
    InternalPluginRegistry::registerKind (InternalPluginRegistry::midiIn, [] (const juce::String& device)
    {
        return std::make_unique<MIDIMessageReceiver> (device);
    });

    InternalPluginRegistry::registerKind (InternalPluginRegistry::midiOut, [] (const juce::String& device)
    {
        return std::make_unique<MIDIMessageSender> (device);
    });
}

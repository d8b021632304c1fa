#pragma once

#include "engine/MidiPortDirectory.h"

/**
    The MIDI ports of the application for the engine: the ports the performer excluded
    and the outputs listed now (Globals), the current rig's aliases (RigManager's
    published set-up, which MIDI input and script threads may read too).
*/
class ApplicationMidiPortDirectory : public MidiPortDirectory
{
public:
    bool isMidiPortDisabled (const juce::String& deviceName, bool isInput) override;
    bool isMidiOutputAvailable (const juce::String& deviceName) override;
    juce::String getRigAliasForMidiDevice (const juce::String& deviceName) override;
};

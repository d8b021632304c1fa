#pragma once

#include <juce_core/juce_core.h>

/**
    What the engine asks about the MIDI ports of the machine: which the performer excluded,
    which outputs are listed now and the current rig's aliases. Implemented by the
    application's device handling; message thread.
*/
class MidiPortDirectory
{
public:
    virtual ~MidiPortDirectory() = default;

    /** True for a MIDI port the user excluded (input or output). */
    virtual bool isMidiPortDisabled (const juce::String& deviceName, bool isInput) = 0;

    /** True for a MIDI output that is listed now (not excluded). */
    virtual bool isMidiOutputAvailable (const juce::String& deviceName) = 0;

    /** The current rig's alias of a MIDI input device, empty when none. */
    virtual juce::String getRigAliasForMidiDevice (const juce::String& deviceName) = 0;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A block that takes single MIDI messages handed to it by name (song parts, scripts,
    marker actions): the MIDI In and MIDI Out blocks.
*/
class ObjectWithMIDIProcessCapability
{
public:
    virtual ~ObjectWithMIDIProcessCapability() = default;

    /** Takes one message; program changes pass the block's own program-change rule
        when keepProgramChanges is true. */
    virtual void processMidiMessage (const juce::MidiMessage& message, bool keepProgramChanges) = 0;
};

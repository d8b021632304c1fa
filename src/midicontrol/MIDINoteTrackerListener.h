#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    What waits for the release of a held note (a MIDI In block): the MIDI control
    listener calls it when the awaited note off, note on with velocity 0 or sustain
    release arrives.

    Threads: called on the MIDI input thread under the MIDI-callback lock.
*/
class MIDINoteTrackerListener
{
public:
    virtual ~MIDINoteTrackerListener() = default;

    /** The awaited release arrived from that input. The record that was waiting has
        been taken out of the listener's table already; the listener deletes it. */
    virtual void noteTrackerEvent (const juce::MidiMessage& message, const juce::String& deviceName) = 0;
};

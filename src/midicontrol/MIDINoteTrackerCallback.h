#pragma once

#include "base/MidiEventKey.h"
#include "midicontrol/MIDINoteTrackerListener.h"

class MIDIControlListener;

/**
    The record with which a MIDI In block waits for the release of a held note: the
    input the note came from, the release event awaited and the block to tell. It is
    filed under its input and the event key of its message (MidiEventKey;
    MIDIControlListener::addNoteTrackerCallback); the block keeps and deletes it.
    Its destructor takes it out of the table of the listener it was made for.

    Threads: made and deleted under the MIDI-callback lock (MIDI input thread or the
    message thread).
*/
class MIDINoteTrackerCallback
{
public:
    /** A record for the listener's table (the listener must outlive it). */
    MIDINoteTrackerCallback (MIDIControlListener& listener, const juce::String& deviceName,
                             const juce::MidiMessage& message, MIDINoteTrackerListener* target);
    virtual ~MIDINoteTrackerCallback();

    /** The event key the record is filed under, with its input's name. */
    MidiEventKey getEventKey() const noexcept;

    const juce::String deviceName;
    const juce::MidiMessage message;
    MIDINoteTrackerListener* const target;

private:
    MIDIControlListener& listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDINoteTrackerCallback)
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    A table of script callbacks that the gig script attaches to one open MIDI input
    (its per-device callbacks): the device layer keeps it with the input and deletes it
    with the input; the gig script's interceptor hands it the input's messages.

    Threads: attached, detached and used under the device manager's MIDI-callback lock;
    dispatchMessage on the input's thread.
*/
class MidiInputCallbackTable
{
public:
    virtual ~MidiInputCallbackTable() = default;

    /** Queues the script callback for the message; true when one was queued (the
        message is then consumed). */
    virtual bool dispatchMessage (const juce::MidiMessage& message) = 0;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class EngineContext;
class RackSpace;

/**
    The one way a single MIDI message reaches a named destination, for song parts and
    marker actions: "Local KV Port" (looped back as if it had arrived there), an open
    MIDI output of that name, or, when no output has the name, the MIDI In or MIDI Out
    block of the rackspace whose handle it is.

    Threads: any (the loop-back and the output lookup take their own locks).
*/
struct MidiDeviceDelivery
{
    /** Sends the message; true when an output or a block took it (the loop-back alone
        counts as false). rackspace may be null: then no block is looked for. */
    static bool sendMidiMessageToDevice (EngineContext& context, RackSpace* rackspace, const juce::String& target,
                                         const juce::MidiMessage& message);
};

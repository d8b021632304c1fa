#pragma once

#include <juce_osc/juce_osc.h>
#include <vector>

class RuntimeEngine;

/*
    Builds the OSC messages of a script's SendOSCMessages instruction from the operands
    the code pushed: for each message its address (and the address's type tag), then
    each argument's value and type tag, then the number of items; then the number of
    messages, the host, the port and the flag that sends at once.

    Arguments by type tag: a string, an integer or a double (sent as a float) become one
    argument; a MIDI message of a known kind becomes its numbers (note: note number,
    velocity of a note on or off else 0, channel; pitch bend: 14-bit value, channel;
    control change and poly touch: the two data bytes, channel; aftertouch and program
    change: the data byte, channel), any other MIDI message its bytes; a sysex message
    one string of space-separated two-digit hexadecimal bytes. An unknown tag adds
    nothing.

    Used by the thread that runs the script.
*/
class OSCMessageBuilder
{
public:
    /** What one SendOSCMessages instruction sends. */
    struct Batch
    {
        std::vector<juce::OSCMessage> messages;     ///< in the order the code pushed them
        juce::String host;
        int port = 0;
        bool synced = false;                        ///< send immediately
    };

    /** Pops the instruction's operands from the engine's stack. A stack or object error
        is raised as a run-time error by the engine. */
    static Batch popMessages (RuntimeEngine& engine);
};

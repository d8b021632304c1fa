#pragma once

/**
    The kinds of MIDI event that a MIDI In block (or a scriptlet) keeps from its
    output; the blocking dispatch table reads them. A base of those blocks.

    Threads: set on the message thread, read on the thread that delivers the MIDI.
*/
class KVMidiEventBlockingManager
{
public:
    virtual ~KVMidiEventBlockingManager() = default;

    bool blockNoteOn = false;
    bool blockNoteOff = false;
    bool blockPitchBend = false;
    bool blockOtherControllers = false;   ///< every controller but 1, 7, 11 and 64
    bool blockModWheel = false;           ///< controller 1
    bool blockVolume = false;             ///< controller 7
    bool blockSustain = false;            ///< controller 64
    bool blockExpression = false;         ///< controller 11
    bool blockChannelPressure = false;
    bool blockPolyTouch = false;
    bool blockSysex = false;
};

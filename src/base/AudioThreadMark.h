#pragma once

/**
    Marks the thread that runs the audio device's callback, so that code which must
    never run there (sockets, files, allocation-heavy paths) can tell and refuse.

    The audio callback hub sets the mark for the length of each device callback
    (a ScopedAudioThreadMark); the mark is per thread and costs one thread-local
    store, so it is safe to set and read on the audio thread. The functions are
    defined here, so that the hub's every block does those stores inline instead of
    calling for them.

    It also carries where the piece being rendered starts within the device's block:
    the hub cuts a long device block into pieces, and a MIDI output that places
    messages at their frame in the device's block (JACK MIDI) adds this to a message's
    position in the piece. 0 outside pieces and off the audio thread.
*/
namespace AudioThreadMark
{
namespace Detail
{
inline thread_local bool insideAudioCallback = false;
inline thread_local int pieceStart = 0;
}

/** True while the calling thread is inside a device callback. Any thread. */
inline bool isAudioThread() noexcept   { return Detail::insideAudioCallback; }

/** The first sample of the piece being rendered within the device's block. */
inline int getPieceStart() noexcept    { return Detail::pieceStart; }

/** Sets the piece start for the calling thread for its lifetime (nests, restores). */
class PieceStart
{
public:
    explicit PieceStart (int firstSample) noexcept : previous (Detail::pieceStart)   { Detail::pieceStart = firstSample; }
    ~PieceStart() noexcept                                                           { Detail::pieceStart = previous; }
    PieceStart (const PieceStart&) = delete;
    PieceStart& operator= (const PieceStart&) = delete;

private:
    int previous;
};

/** Sets the mark for the calling thread for its lifetime (nests). */
class Scope
{
public:
    Scope() noexcept : previous (Detail::insideAudioCallback)   { Detail::insideAudioCallback = true; }
    ~Scope() noexcept                                            { Detail::insideAudioCallback = previous; }
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

private:
    bool previous;
};
} // namespace AudioThreadMark

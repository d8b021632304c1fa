#pragma once

/**
    Marks the thread that runs the audio device's callback, so that code which must
    never run there (sockets, files, allocation-heavy paths) can tell and refuse.

    The audio callback hub sets the mark for the length of each device callback
    (a ScopedAudioThreadMark); the mark is per thread and costs one thread-local
    store, so it is safe to set and read on the audio thread.
*/
namespace AudioThreadMark
{
/** True while the calling thread is inside a device callback. Any thread. */
bool isAudioThread() noexcept;

/** Sets the mark for the calling thread for its lifetime (nests). */
class Scope
{
public:
    Scope() noexcept;
    ~Scope() noexcept;
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

private:
    bool previous;
};
} // namespace AudioThreadMark

#pragma once

#include <semaphore.h>

/** Wakes a waiting worker thread from a thread that must never block: post() takes no
    lock and makes no allocation (a counting semaphore; the kernel is entered only
    when the worker sleeps). A juce::WaitableEvent or juce::Thread::notify() locks a
    mutex that the waiting side holds, so the audio thread could wait for it.

    Threads: post() from any thread, the audio and MIDI threads too; wait() from the one
    worker thread that owns the wake-up. Posts are counted: a post before the wait is
    not lost, and several posts may each end one wait (the worker then finds nothing
    new and waits again). */
class RealtimeWakeup
{
public:
    RealtimeWakeup() noexcept;
    ~RealtimeWakeup();

    /** Any thread: wakes the worker, or lets its next wait return at once. */
    void post() noexcept;

    /** Worker thread: waits for a post; a negative timeout waits without end. True when a
        post ended the wait, false on timeout. */
    bool wait (int timeoutMs) noexcept;

private:
    sem_t semaphore;

    RealtimeWakeup (const RealtimeWakeup&) = delete;
    RealtimeWakeup& operator= (const RealtimeWakeup&) = delete;
};

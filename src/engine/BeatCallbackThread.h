#pragma once

#include "base/RealtimeWakeup.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

/** Takes the beats the play head reports on the audio thread through a lock-free
    queue and queues their script callbacks on a thread of its own, where building
    strings and jobs may allocate. The audio thread wakes it through a semaphore, which
    takes no lock (juce::Thread::notify would lock the event's mutex). Each beat taken
    goes to the callback given at construction, on this thread. */
class BeatCallbackThread : private juce::Thread
{
public:
    explicit BeatCallbackThread (std::function<void (int bar, int beat)> queueBeat);
    ~BeatCallbackThread() override;

    /** Audio thread: hands one beat over; a beat that finds the queue full is dropped. */
    void push (int bar, int beat) noexcept;

    /** Waits until the queue is empty and the last beat taken is done. */
    bool waitUntilIdle (int timeoutMs);

private:
    void run() override;

    struct Beat { int bar = 0, beat = 0; };
    static constexpr int capacity = 256;

    const std::function<void (int, int)> queueBeat;
    juce::AbstractFifo fifo { capacity };
    std::array<Beat, (size_t) capacity> beats;
    std::atomic<int> pending { 0 };
    RealtimeWakeup wakeUp;
    juce::WaitableEvent idle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatCallbackThread)
};

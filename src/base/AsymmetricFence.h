#pragma once

#include <atomic>

/** The two halves of a store-then-load handshake between a thread that runs it all the
    time and one that runs it seldom (a claim and a release of a gate, the end of a
    watched run and the watchdog's look), so that the frequent side pays no barrier.

    Each side stores its own flag and then loads the other's; without a full barrier
    between the two on both sides, each could miss the other's store. The frequent side
    calls light() between its store and its load: no barrier instruction, only the
    compiler is kept from moving them. The seldom side calls heavy() between its store and
    its load: that makes every other running thread of the process pass a full barrier
    before it returns (the kernel's process-wide memory barrier), which gives the light
    side's store and load the order a barrier of its own would. Where the kernel offers
    no such barrier, light() is a full barrier and heavy() one as well.

    Threads: any; heavy() may block for microseconds (it enters the kernel), so never
    from the audio or MIDI threads. light() takes no lock, makes no call and allocates
    nothing. */
class AsymmetricFence
{
public:
    /** The frequent side: between its store and its load. */
    static inline void light() noexcept
    {
        if (processBarrierAvailable.load (std::memory_order_relaxed))
            std::atomic_signal_fence (std::memory_order_seq_cst);
        else
            std::atomic_thread_fence (std::memory_order_seq_cst);
    }

    /** The seldom side: between its store and its load. */
    static void heavy() noexcept;

    /** Sets the process up for heavy() (once; later calls do nothing). Whoever pairs the
        two calls it before the light side runs: until it has, light() is a full barrier. */
    static void prepare() noexcept;

private:
    static std::atomic<bool> processBarrierAvailable;
};

#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>
#include <thread>

/**
    Where a thread was when a stretch of its work ran long. The thread marks each
    stretch (begin with a number saying whose work it is, end); a watchdog thread looks
    every 200 us and, once a stretch has run longer than the threshold, sends the thread
    a signal whose handler notes the instruction it interrupted. A stall of the machine
    shows as a long stretch; the signal arrives when the thread runs again, so the notes
    say where in the code the stalls fell: everywhere the work spends its time, or at
    one place that brings them on.

    Threads: begin and end are called by the sampled thread only (two atomic stores);
    the handler writes a fixed array and a counter, nothing else; report() runs after
    stop(). One sampler per process (the handler finds it through a static pointer).
*/
class StallSampler
{
public:
    explicit StallSampler (double thresholdMicroseconds);
    ~StallSampler();

    StallSampler (const StallSampler&) = delete;
    StallSampler& operator= (const StallSampler&) = delete;

    /** The sampled thread, before and after a stretch of work of `who`. */
    void begin (int who) noexcept;
    void end() noexcept;

    /** Ends the watchdog. */
    void stop();

    /** For each `who`, the interrupted places counted by module and symbol, most first. */
    std::string report (const char* const* names, int numNames) const;

    static constexpr int maxSamples = 4096;

private:
    struct Sample
    {
        int who;
        std::uintptr_t address;
    };

    static void onSignal (int, siginfo_t*, void*);
    void watch();

    const double threshold;
    std::atomic<bool> running { true };
    std::atomic<long long> stretchStart { 0 };   // nanoseconds of the steady clock; 0 between stretches
    std::atomic<int> stretchWho { -1 };
    std::atomic<long> stretchNumber { 0 };
    std::atomic<pthread_t> target {};
    std::atomic<bool> hasTarget { false };
    Sample samples[maxSamples] {};
    std::atomic<int> numSamples { 0 };
    std::atomic<int> signalsSent { 0 };
    std::thread watchdog;
};

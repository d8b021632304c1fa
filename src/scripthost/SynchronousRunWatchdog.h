#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/**
    Bounds a script run on the message thread (the "$sysinit", "$timelineInit" and
    "$sysclean" callbacks that a compile runs synchronously): while it exists, a thread
    of its own waits; when the time limit passes first, it calls onExpired once (which
    asks the engine to stop; the run then ends at its next jump, call or return).

    Threads: created and destroyed on the running thread; onExpired runs on the
    watchdog's thread.
*/
class SynchronousRunWatchdog
{
public:
    SynchronousRunWatchdog (int limitMs, std::function<void()> onExpired);
    ~SynchronousRunWatchdog();

    /** True when the limit passed before the watchdog was destroyed. */
    bool hasExpired() const;

    /** The limit of a synchronous script run. */
    static constexpr int defaultLimitMs = 5000;

private:
    mutable std::mutex lock;
    std::condition_variable wake;
    bool finished = false, expired = false;
    std::thread thread;
};

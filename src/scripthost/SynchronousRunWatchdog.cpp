/*
 * Runs a callback on its own thread unless the object is destroyed within the limit.
 */
#include "scripthost/SynchronousRunWatchdog.h"

#include <chrono>

SynchronousRunWatchdog::SynchronousRunWatchdog (int limitMs, std::function<void()> onExpired)
{
    thread = std::thread ([this, limitMs, expire = std::move (onExpired)]
    {
        std::unique_lock<std::mutex> l (lock);
        if (wake.wait_for (l, std::chrono::milliseconds (limitMs), [this] { return finished; }))
            return;

        expired = true;
        // Released first, so the callback can call hasExpired, which takes the same lock.
        l.unlock();
        if (expire)
            expire();
    });
}

SynchronousRunWatchdog::~SynchronousRunWatchdog()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        finished = true;
    }
    wake.notify_all();
    // Waits for a callback already running, so it must not destroy this object.
    thread.join();
}

bool SynchronousRunWatchdog::hasExpired() const
{
    const std::lock_guard<std::mutex> l (lock);
    return expired;
}

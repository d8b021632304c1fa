#include "internalplugins/ScriptletCallbackPump.h"
#include "internalplugins/ScriptletCallbackRouter.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace
{
    std::mutex& lifetimeLock()
    {
        static std::mutex m;
        return m;
    }

    std::unique_ptr<ScriptletCallbackPump>& instanceHolder()
    {
        static std::unique_ptr<ScriptletCallbackPump> p;
        return p;
    }

    // What wake() reads: set while the pump exists, before its first router and until
    // after its last one went.
    std::atomic<ScriptletCallbackPump*> livePump { nullptr };
}

ScriptletCallbackPump::ScriptletCallbackPump() : juce::Thread ("KVScriptletPump")
{
}

ScriptletCallbackPump::~ScriptletCallbackPump()
{
    signalThreadShouldExit();
    wakeUp.post();

    // The thread's last act signals this event: waiting for it orders everything the
    // thread did before the members go (stopping the thread only polls its state).
    ended.wait (5000);
    stopThread (-1);
}

void ScriptletCallbackPump::registerRouter (ScriptletCallbackRouter& router)
{
    const std::lock_guard<std::mutex> life (lifetimeLock());
    auto& pump = instanceHolder();

    if (pump == nullptr)
    {
        pump.reset (new ScriptletCallbackPump());
        pump->startThread();
        livePump = pump.get();
    }

    const std::lock_guard<std::mutex> l (pump->routersLock);
    pump->routers.push_back (&router);
}

void ScriptletCallbackPump::unregisterRouter (ScriptletCallbackRouter& router)
{
    const std::lock_guard<std::mutex> life (lifetimeLock());
    auto& pump = instanceHolder();

    if (pump == nullptr)
        return;

    bool empty = false;

    {
        const std::lock_guard<std::mutex> l (pump->routersLock);
        auto& list = pump->routers;
        list.erase (std::remove (list.begin(), list.end(), &router), list.end());
        empty = list.empty();
    }

    if (empty)
    {
        livePump = nullptr;
        pump.reset();
    }
}

void ScriptletCallbackPump::wake() noexcept
{
    if (auto* pump = livePump.load())
        pump->wakeUp.post();
}

void ScriptletCallbackPump::run()
{
    while (! threadShouldExit())
    {
        wakeUp.wait (200);

        const std::lock_guard<std::mutex> l (routersLock);

        for (auto* router : routers)
            router->deliverPending();
    }

    ended.signal();
}

#pragma once

#include "base/RealtimeWakeup.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

class ScriptletCallbackRouter;

/**
    The thread "KVScriptletPump": it turns the callbacks that scriptlet blocks decided
    on (on the audio thread, mostly) into jobs on the script callback thread. It runs
    while at least one scriptlet's router is registered.

    Threads: routers register and unregister on any thread but the audio thread (the
    message thread); wake() on any thread, without a lock. The registry lock is held
    by the pump while it delivers (and so outside the script scheduler's lock, which
    the delivery takes) and by registering; unregistering waits for a delivery in
    progress, so no router is used after it went.
*/
class ScriptletCallbackPump : private juce::Thread
{
public:
    /** Adds the router; starts the thread for the first one. */
    static void registerRouter (ScriptletCallbackRouter& router);

    /** Removes the router; stops the thread after the last one. */
    static void unregisterRouter (ScriptletCallbackRouter& router);

    /** Lets the pump look at the routers (any thread, no lock, no allocation). */
    static void wake() noexcept;

    ~ScriptletCallbackPump() override;

private:
    ScriptletCallbackPump();
    void run() override;

    RealtimeWakeup wakeUp;
    juce::WaitableEvent ended;
    std::mutex routersLock;
    std::vector<ScriptletCallbackRouter*> routers;

    JUCE_DECLARE_NON_COPYABLE (ScriptletCallbackPump)
};

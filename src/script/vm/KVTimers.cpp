/*
 * Keeps each delayed call in pendingCalls until its timer comes due, moves it to firingCalls while
 * its function runs, then erases the record and deletes its OneShotTimer. The lock guards both
 * maps and the id counter. It is released before a timer is started or a function runs, so a
 * function may schedule further calls.
 */
#include "script/vm/KVTimers.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "base/LifecycleTrace.h"

#include <atomic>

namespace
{
std::atomic<KVTimers*> installed { nullptr };
}

KVTimers* KVTimers::getInstance() noexcept
{
    return installed.load();
}

void KVTimers::setInstance (KVTimers* instance) noexcept
{
    installed = instance;
}

void KVTimers::callLater (int delayMs, std::function<void()> function)
{
    if (auto* timers = getInstance())
        timers->callAfterDelay (delayMs, std::move (function));
    else if (function)
        juce::Timer::callAfterDelay (delayMs, std::move (function));
}

KVTimers::KVTimers()
{
    LifecycleTrace::created ("KVTimers");
}

KVTimers::~KVTimers()
{
    std::map<int, Call> pending, firing;

    {
        // Swapping the maps out under the lock lets the timers be stopped and deleted without
        // holding it.
        const juce::ScopedLock sl (lock);
        pending.swap (pendingCalls);
        firing.swap (firingCalls);
    }

    for (auto* calls : { &pending, &firing })
        for (auto& [id, call] : *calls)
        {
            stopTimer (id);
            delete call.timer;
        }

    LifecycleTrace::deleted ("KVTimers");
}

int KVTimers::callAfterDelay (int delayMs, std::function<void()> function)
{
    if (! function)
    {
        ScriptRuntimeLog::writeToStandardOutput ("KVTimers: a delayed call without a function was ignored\n");
        return 0;
    }

    int id;

    {
        const juce::ScopedLock sl (lock);
        id = (int) ++lastTimerId;
        // The record is entered before the timer starts, so timerCallback finds it however short
        // the delay is.
        pendingCalls[id] = { new OneShotTimer (*this), std::move (function) };
    }

    startTimer (id, juce::jmax (1, delayMs));
    return id;
}

int KVTimers::getNumPendingCalls() const
{
    const juce::ScopedLock sl (lock);
    return (int) pendingCalls.size();
}

void KVTimers::timerCallback (int timerId)
{
    Call call;

    {
        const juce::ScopedLock sl (lock);
        auto found = pendingCalls.find (timerId);

        if (found == pendingCalls.end())
        {
            stopTimer (timerId);
            return;
        }

        // This local copy keeps the function alive while it runs, independent of the record that
        // retire erases.
        call = found->second;
        firingCalls[timerId] = std::move (found->second);
        pendingCalls.erase (found);
    }

    call.timer->timerFired (call.function, timerId);
}

void KVTimers::OneShotTimer::timerFired (const std::function<void()>& function, int timerId)
{
    // The call is retired whatever the function does.
    struct Retire
    {
        KVTimers& t;
        int id;
        // Runs when timerFired is left, by return or by exception, and deletes the OneShotTimer
        // whose method is running, so no member may be used after it.
        ~Retire() { t.retire (id); }
    } retire { timers, timerId };

    // A JUCE timer repeats until it is stopped, so it is stopped before the function, which may
    // take longer than the delay.
    timers.stopTimer (timerId);

    if (function)
        function();
    else
        ScriptRuntimeLog::writeToStandardOutput ("KVTimers: a delayed call without a function was ignored\n");
}

void KVTimers::retire (int timerId)
{
    OneShotTimer* timer = nullptr;

    {
        const juce::ScopedLock sl (lock);
        auto found = firingCalls.find (timerId);

        if (found == firingCalls.end())
            return;

        timer = found->second.timer;
        firingCalls.erase (found);
    }

    delete timer;
}

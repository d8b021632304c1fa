#pragma once

#include "script/vm/Allocator.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <map>

/*
    Runs a function once, on the message thread, after a delay: the process-wide
    service of one-shot delayed calls that MIDI learn, the plug-in manager, utility
    plug-ins and the main window use. Each call gets an id (1, 2, 3, ..., never reused
    while the process runs). A call cannot be cancelled; destroying the service drops
    the calls still pending without running them.

    Globals creates the one instance at start-up, installs it (setInstance) and removes
    and deletes it first at shut-down. Code in any layer schedules through callLater,
    which uses the installed instance; a program without one (a tool, a test that
    builds no application) gets the toolkit's own one-shot call instead.

    Threads: callAfterDelay from any thread; the calls run on the message thread.
*/
class KVTimers : public juce::MultiTimer
{
public:
    KVTimers();
    ~KVTimers() override;

    /** Runs the function once after the delay; returns the call's id. A call without a
        function is not scheduled: it is reported and 0 is returned. */
    int callAfterDelay (int delayMs, std::function<void()> function);

    /** Runs the function once after the delay through the installed instance, or,
        with none installed, through the toolkit's one-shot timer. Any thread. */
    static void callLater (int delayMs, std::function<void()> function);

    /** The installed instance, or null. Any thread. */
    static KVTimers* getInstance() noexcept;

    /** Installs the application's instance (null removes it). */
    static void setInstance (KVTimers* instance) noexcept;

    /** The number of calls whose time has not come. */
    int getNumPendingCalls() const;

    void timerCallback (int timerId) override;

    /** The object that retires one call: it runs the function, stops the call's timer
        and takes the call's record out of the firing calls. Each comes from a small
        pool of its own. */
    class AbstractTimer
    {
    public:
        virtual ~AbstractTimer() = default;
        virtual void timerFired (const std::function<void()>& function, int timerId) = 0;
    };

    class OneShotTimer : public AbstractTimer
    {
    public:
        explicit OneShotTimer (KVTimers& t) : timers (t) {}
        void timerFired (const std::function<void()>& function, int timerId) override;

        KV_DECLARE_POOLED_ALLOCATION (OneShotTimer)

    private:
        KVTimers& timers;
    };

private:
    struct Call
    {
        OneShotTimer* timer = nullptr;
        std::function<void()> function;
    };

    void retire (int timerId);

    std::map<int, Call> pendingCalls, firingCalls;
    juce::CriticalSection lock;
    juce::uint32 lastTimerId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTimers)
};

#pragma once

#include "script/vm/ScriptRunWatchdog.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptJobRing.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

class ScriptOwner;
class ScriptCallbackObserver;

/*
    "KVScriptRT": the one thread that runs every script callback of every script, one
    at a time, in the order the callbacks were queued.

    Whoever wants a callback to run wraps it in a job (a callable without arguments or
    result) and queues it with enqueue (or scheduleScriptCallback); the owners queue
    their own callbacks with enqueueOwnerCallback. While a rackspace applies a
    variation, new jobs are held back and released afterwards, in order, behind the
    variation-changed callbacks. While a change that a script posted to the message
    thread (a view switch) is on its way, no further job starts: the jobs waiting and
    those queued meanwhile are held until it has been made, so that every later
    callback sees it. While the scheduler rejects (after clearQueues (true),
    until the next stopScriptSync), jobs are dropped. While the owners' callbacks are
    stopped (rackspaces being deleted), the owners' callbacks are dropped. The holding,
    rejecting and stopped states live here and nowhere else.

    A callback that runs longer than the watchdog's limit (ScriptRunWatchdog, the same
    limit as a compile's start-up runs) is stopped there, so that one script stuck in a
    loop never keeps every other script's callbacks from running: its engine refuses
    further runs until it is compiled again, the script log and the status line name
    it, and the jobs after it run as usual.

    An observer (tests only) sees every owner callback queued, held, released, dropped
    or run at once, each as one line.

    One instance exists per process (Globals creates it at start-up and deletes it
    near the end of shut-down); getInstance reaches it.

    Threads: enqueue, releaseHeldJobs, clearQueues and the holding flag from any
    thread; stopScriptSync only on the message thread. Jobs run on "KVScriptRT" only,
    outside the scheduler's lock, so a job may queue further jobs; a job must never
    wait for the message thread.
*/
class ScriptCallbackScheduler : public juce::Thread
{
public:
    using Job = std::function<void()>;

    /** Starts the thread at once. */
    ScriptCallbackScheduler();

    /** Stops the thread, waiting at most 500 ms; jobs still queued are destroyed
        without running. */
    ~ScriptCallbackScheduler() override;

    /** The process's scheduler, or nullptr before it exists and after it is gone. */
    static ScriptCallbackScheduler* getInstance() noexcept;

    /** Queues a job: dropped while rejecting, held while holding, else run in turn. */
    void enqueue (Job job);

    /** Queues a MIDI message's callback record as enqueue queues a job, in the same
        order with the other jobs, as the record itself (no callable is made of it). */
    void enqueue (RuntimeEngine::MidiEventJob job);

    /** Queues an owner's callback: nothing while the owners' callbacks are stopped;
        otherwise the observer (when there is one) is given the line, and the job (when
        there is one: an owner whose script cannot run has none) is queued as enqueue
        does. The line is built only when there is an observer, and read here only. */
    void enqueueOwnerCallback (Job job, const juce::String* observedLine);

    /** Moves every held job, in order, behind the jobs waiting to run. Leaves the
        holding flag as it is. */
    void releaseHeldJobs();

    /** Destroys every queued and held job without running it and ends holding; with
        stop true, rejects every job from now on until a stopScriptSync has ended. */
    void clearQueues (bool stop);

    /** Stops (or lets again) the owners' callbacks: while stopped, enqueueOwnerCallback
        drops them. A rackspace sets it while it is deleted, the gig while it deletes
        all rackspaces. */
    void setOwnerCallbacksStopped (bool shouldStop);
    bool areOwnerCallbacksStopped() const;

    /** Stops one owner's script synchronously (message thread only; elsewhere nothing
        happens and the result is false): empties the queues, ends a callback of that
        script in progress at its next instruction, and queues a stop job that stops
        the owner's generator timer and resets its engine (posting "Scripting has been
        disabled for this rackspace" when keepEnabled is false). Then waits for the stop
        job, giving up after getStopWaitLimitMs(); the result tells whether it ran in
        that time. Jobs queued after the stop run after the reset. */
    bool stopScriptSync (ScriptOwner& owner, bool keepEnabled);

    /** Sets or clears the holding flag; a variation switch sets it while it applies the
        variation's values. Any thread. */
    void setHolding (bool shouldHold);

    /** Holds the jobs waiting to run and every job queued from now on until the matching
        endPostedChangeHold: a script that posts a change to the message thread calls it
        first, so that no later callback runs before the change is made. The job running
        now goes on; the stop job of stopScriptSync is never held. Holds nest, with each
        other and with a variation switch's. Any thread. */
    void beginPostedChangeHold();

    /** Ends one such hold; when none is left and no variation switch holds, the held
        jobs follow the waiting ones, in order. Any thread. */
    void endPostedChangeHold();

    /** The lock that guards the queues and flags: hold it to change several at once. */
    const juce::CriticalSection& getLock() const noexcept     { return lock; }

    /** The observer of the owners' callbacks (nullptr: none, as in the application).
        Process-wide; the caller keeps it alive while it is installed. */
    static void setObserver (ScriptCallbackObserver* observer) noexcept;
    static ScriptCallbackObserver* getObserver() noexcept;

    /** The watchdog of the callbacks' runs. */
    const ScriptRunWatchdog& getWatchdog() const noexcept     { return watchdog; }

    /** How long stopScriptSync waits for its stop job (2000 ms unless changed). */
    static int getStopWaitLimitMs() noexcept;
    static void setStopWaitLimitMs (int milliseconds) noexcept;

    // State, for tests and diagnostics.
    bool isHolding() const;
    int getNumPostedChangeHolds() const;
    bool isRejecting() const;
    int getNumQueuedJobs() const;
    int getNumHeldJobs() const;

    void run() override;

private:
    /** A queued job: a callable, or the record of a MIDI message's callback. */
    struct QueuedJob
    {
        QueuedJob() = default;
        QueuedJob (Job&& f) noexcept : function (std::move (f)) {}
        QueuedJob (RuntimeEngine::MidiEventJob&& e) noexcept : midiEvent (std::move (e)) {}

        explicit operator bool() const noexcept     { return (bool) midiEvent || function != nullptr; }

        void operator()() const
        {
            if (midiEvent)
                midiEvent();
            else
                function();
        }

        Job function;
        RuntimeEngine::MidiEventJob midiEvent;
    };

    void runJob (QueuedJob& job);

    /** Puts a job on the held or the waiting side (nothing for an empty job or while
        rejecting); true when it waits to run. Under the lock. */
    bool addJob (QueuedJob&& job);
    void enqueueJob (QueuedJob&& job);
    void dropHeldJobs (std::vector<QueuedJob>& dropped);

    // The stop jobs of stopScriptSync run first and are never held: the message thread
    // waits for them, and it may be the thread that ends a posted-change hold. The
    // rings are made large enough for the usual bursts of MIDI callbacks at once, so
    // that queueing one allocates nothing.
    ScriptJobRing<QueuedJob> stopJobs { 16 }, activeJobs { 512 }, heldJobs { 512 };
    ScriptRunWatchdog watchdog;     // watches the runs of "KVScriptRT"
    bool holding = false, rejecting = false, ownerCallbacksStopped = false;
    int postedChangeHolds = 0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptCallbackScheduler)
};

/** Hands a job to the process's script callback thread (dropped when there is none). */
void scheduleScriptCallback (ScriptCallbackScheduler::Job job);
void scheduleScriptCallback (RuntimeEngine::MidiEventJob job);

/*
 * Runs jobs one at a time on a single thread, which takes them from two queues: stop jobs first,
 * then the active ones. A third queue keeps held jobs until they are moved behind the active ones.
 * A new job goes through addJob, which picks its queue under the lock, and the thread is woken
 * only if the job may run now. Two independent states cause holding, a flag and a counter of
 * posted changes. Stopping a script empties the ordinary queues, halts the running callback and
 * waits for a stop job to finish.
 */
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "base/LifecycleTrace.h"
#include "script/vm/ScriptCallbackObserver.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/FunctionGeneratorManager.h"

#include <juce_events/juce_events.h>
#include <atomic>

namespace
{
    std::atomic<ScriptCallbackScheduler*> processScheduler { nullptr };
    std::atomic<int> stopWaitLimitMs { 2000 };
    std::atomic<ScriptCallbackObserver*> installedObserver { nullptr };

    /** The job that ends the thread when the scheduler is destroyed. */
    struct ExitRequest {};
}

ScriptCallbackScheduler::ScriptCallbackScheduler()
    : juce::Thread ("KVScriptRT")
{
    LifecycleTrace::created ("ScriptCallbackScheduler");
    ScriptCallbackScheduler* expected = nullptr;
    // Only a null pointer is replaced, so a further instance leaves the first one published.
    processScheduler.compare_exchange_strong (expected, this);
    startThread();
}

ScriptCallbackScheduler::~ScriptCallbackScheduler()
{
    ScriptCallbackScheduler* expected = this;
    // Withdraws the pointer only if it is this instance's, and before the thread ends, so that
    // later calls of scheduleScriptCallback find no scheduler.
    processScheduler.compare_exchange_strong (expected, nullptr);

    {
        // Never held: a posted change may still be on its way.
        const juce::ScopedLock sl (lock);
        // The exception passes through runJob and makes run return. As a stop job it overtakes all
        // active jobs.
        stopJobs.push_back (Job ([] { throw ExitRequest(); }));
    }

    signalThreadShouldExit();
    // An idle thread waits without a time limit, so it must be woken to see that it should exit.
    notify();
    stopThread (500);

    {
        const juce::ScopedLock sl (lock);
        stopJobs.clear();
        activeJobs.clear();
        heldJobs.clear();
    }

    LifecycleTrace::deleted ("ScriptCallbackScheduler");
}

int ScriptCallbackScheduler::getStopWaitLimitMs() noexcept                 { return stopWaitLimitMs; }
// A negative limit becomes 0; stopScriptSync then gives up after its first unsuccessful wait of 10
// ms.
void ScriptCallbackScheduler::setStopWaitLimitMs (int milliseconds) noexcept   { stopWaitLimitMs = juce::jmax (0, milliseconds); }

ScriptCallbackScheduler* ScriptCallbackScheduler::getInstance() noexcept
{
    return processScheduler.load();
}

void ScriptCallbackScheduler::setObserver (ScriptCallbackObserver* observer) noexcept   { installedObserver = observer; }
ScriptCallbackObserver* ScriptCallbackScheduler::getObserver() noexcept                  { return installedObserver.load(); }

void scheduleScriptCallback (ScriptCallbackScheduler::Job job)
{
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->enqueue (std::move (job));
}

void scheduleScriptCallback (RuntimeEngine::MidiEventJob job)
{
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->enqueue (std::move (job));
}

bool ScriptCallbackScheduler::addJob (QueuedJob&& job)
{
    // Empty jobs are kept out of the queues, so in run an empty job can only mean that nothing was
    // waiting.
    if (! job || rejecting)
        return false;

    // Either state is enough to hold a job. The result is then false and the caller leaves the
    // thread asleep.
    const bool held = holding || postedChangeHolds > 0;
    (held ? heldJobs : activeJobs).push_back (std::move (job));
    return ! held;
}

void ScriptCallbackScheduler::enqueue (Job job)
{
    enqueueJob (std::move (job));
}

void ScriptCallbackScheduler::enqueue (RuntimeEngine::MidiEventJob job)
{
    enqueueJob (std::move (job));
}

void ScriptCallbackScheduler::enqueueJob (QueuedJob&& job)
{
    bool waitsToRun;

    {
        const juce::ScopedLock sl (lock);
        waitsToRun = addJob (std::move (job));
    }

    // Woken after the lock is released, so that the thread does not wake only to wait for the
    // lock.
    if (waitsToRun)
        notify();
}

void ScriptCallbackScheduler::enqueueOwnerCallback (Job job, const juce::String* observedLine)
{
    bool waitsToRun;

    {
        const juce::ScopedLock sl (lock);

        // Returns before the observer is told, so a callback dropped here is not reported as
        // queued.
        if (ownerCallbacksStopped)
            return;

        // The line and the job are on the same side of a hold that starts meanwhile.
        if (observedLine != nullptr)
            if (auto* observer = getObserver())
                observer->callbackQueued (*observedLine, holding || postedChangeHolds > 0);

        waitsToRun = addJob (std::move (job));
    }

    if (waitsToRun)
        notify();
}

void ScriptCallbackScheduler::releaseHeldJobs()
{
    {
        const juce::ScopedLock sl (lock);

        // A change posted by a script is not made yet: its hold keeps them.
        if (postedChangeHolds > 0)
            return;

        while (! heldJobs.empty())
        {
            // Taking from the front and adding at the back keeps the order: active A, B and held
            // C, D become A, B, C, D.
            activeJobs.push_back (std::move (heldJobs.front()));
            heldJobs.pop_front();
        }

        if (auto* observer = getObserver())
            observer->heldCallbacksReleased();
    }

    notify();
}

// The caller must hold the lock, and should let the vector go only after releasing it. The
// posted-change counter is left alone, so jobs queued afterwards are still held until each begun
// hold has ended.
void ScriptCallbackScheduler::dropHeldJobs (std::vector<QueuedJob>& dropped)
{
    heldJobs.moveAllTo (dropped);
    holding = false;

    if (auto* observer = getObserver())
        observer->heldCallbacksDropped();
}

void ScriptCallbackScheduler::clearQueues (bool stop)
{
    // The jobs are destroyed outside the lock: destroying one may free objects that
    // take locks of their own.
    std::vector<QueuedJob> droppedActive, droppedHeld;

    {
        const juce::ScopedLock sl (lock);

        // Set under the same lock as the emptying, so no job can slip in between the two.
        if (stop)
            rejecting = true;

        activeJobs.moveAllTo (droppedActive);
        dropHeldJobs (droppedHeld);
    }
}

void ScriptCallbackScheduler::setHolding (bool shouldHold)
{
    const juce::ScopedLock sl (lock);
    // Clearing the flag moves nothing by itself; jobs already held stay so until releaseHeldJobs
    // or the last endPostedChangeHold moves them.
    holding = shouldHold;
}

void ScriptCallbackScheduler::beginPostedChangeHold()
{
    const juce::ScopedLock sl (lock);
    ++postedChangeHolds;

    // The jobs waiting go back in front of those held, in their order.
    while (! activeJobs.empty())
    {
        // Goes from the last active job to the first, each put in front. With active A, B and held
        // C, the held queue becomes B, C and then A, B, C.
        heldJobs.push_front (std::move (activeJobs.back()));
        activeJobs.pop_back();
    }
}

void ScriptCallbackScheduler::endPostedChangeHold()
{
    {
        const juce::ScopedLock sl (lock);

        // An end without a matching begin is ignored, which keeps the counter from going below
        // zero.
        if (postedChangeHolds == 0)
            return;

        // After two begins, the first end takes the counter from 2 to 1 and returns; the second
        // reaches 0 and moves the jobs, unless the holding flag is set, in which case they wait
        // for releaseHeldJobs.
        if (--postedChangeHolds > 0 || holding)
            return;

        while (! heldJobs.empty())
        {
            activeJobs.push_back (std::move (heldJobs.front()));
            heldJobs.pop_front();
        }
    }

    notify();
}

void ScriptCallbackScheduler::setOwnerCallbacksStopped (bool shouldStop)
{
    const juce::ScopedLock sl (lock);
    ownerCallbacksStopped = shouldStop;
}

bool ScriptCallbackScheduler::areOwnerCallbacksStopped() const
{
    const juce::ScopedLock sl (lock);
    return ownerCallbacksStopped;
}

bool ScriptCallbackScheduler::isHolding() const         { const juce::ScopedLock sl (lock); return holding; }
int ScriptCallbackScheduler::getNumPostedChangeHolds() const   { const juce::ScopedLock sl (lock); return postedChangeHolds; }
bool ScriptCallbackScheduler::isRejecting() const       { const juce::ScopedLock sl (lock); return rejecting; }
// Held jobs are not counted here, nor is the job running now, which has already left its queue.
int ScriptCallbackScheduler::getNumQueuedJobs() const   { const juce::ScopedLock sl (lock); return (int) (stopJobs.size() + activeJobs.size()); }
int ScriptCallbackScheduler::getNumHeldJobs() const     { const juce::ScopedLock sl (lock); return (int) heldJobs.size(); }

bool ScriptCallbackScheduler::stopScriptSync (ScriptOwner& owner, bool keepEnabled)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    struct StopState
    {
        juce::WaitableEvent done { true };
    };

    // Shared with the stop job, which can outlive this call when the wait below gives up. For the
    // same reason the job captures the owner's lifeline, not the reference.
    auto state = std::make_shared<StopState>();
    auto ownerLifeline = owner.getLifeline();
    std::vector<QueuedJob> droppedActive, droppedHeld;

    {
        const juce::ScopedLock sl (lock);
        rejecting = true;
    }

    // A callback of this owner still running (an endless loop, say) is halted through
    // the interpreter's halt flag; the log says whose code it was.
    const bool haltsARun = owner.getRuntimeEngine().isRunningOnAnotherThread();

    {
        const juce::ScopedLock sl (lock);
        activeJobs.moveAllTo (droppedActive);
        dropHeldJobs (droppedHeld);
        // Requested once the queues are empty and while new jobs are rejected, so when the halted
        // callback returns, the thread finds no ordinary job to start before the stop job.
        owner.getRuntimeEngine().requestStop();
    }

    if (haltsARun)
        ScriptRuntimeLog::postScriptLogLine (owner.getMessagePrefix() + "Script stopped while a callback was running", false);

    {
        const juce::ScopedLock sl (lock);
        stopJobs.push_back (Job ([this, state, ownerLifeline, keepEnabled]
        {
            // Runs on the script thread between two jobs, so the reset cannot overlap a callback
            // that this thread is running.
            ownerLifeline->call ([] (ScriptOwner& o)
            {
                o.getFunctionGeneratorManager().stopTimer();
                o.resetVirtualMachine();
            });

            if (! keepEnabled)
                ScriptRuntimeLog::postScriptLogLine ("Scripting has been disabled for this rackspace", true);

            {
                const juce::ScopedLock stopLock (lock);
                rejecting = false;
            }

            state->done.signal();
        }));
    }

    {
        const juce::ScopedLock sl (lock);
        // The stop job is queued by now and run prefers stop jobs, so jobs accepted from here on
        // come after the reset.
        rejecting = false;
    }

    notify();
    droppedActive.clear();
    droppedHeld.clear();

    // Wait in short steps; a callback of another script that does not end keeps the
    // stop job waiting, and the message thread must not freeze for it.
    const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) getStopWaitLimitMs();

    while (! state->done.wait (10))
        if (juce::Time::getMillisecondCounter() >= limit)
            return false;

    return true;
}

void ScriptCallbackScheduler::run()
{
    const ScriptRunWatchdog::ThreadAttachment watched (watchdog);

    while (! threadShouldExit())
    {
        QueuedJob job;

        {
            const juce::ScopedLock sl (lock);
            // Chosen anew for each job, so a stop job waits for the running job at most and for
            // other stop jobs before it, however many active jobs there are.
            auto& queue = stopJobs.empty() ? activeJobs : stopJobs;

            if (! queue.empty())
            {
                job = std::move (queue.front());
                queue.pop_front();
            }
        }

        if (! job)
        {
            // A notify that arrives between the queue check and this wait is remembered by the
            // thread's event, so the wait returns at once and no job is missed.
            wait (-1);
            continue;
        }

        try
        {
            runJob (job);
        }
        catch (const ExitRequest&)
        {
            return;
        }
    }
}

void ScriptCallbackScheduler::runJob (QueuedJob& job)
{
    try
    {
        job();
    }
    catch (const ExitRequest&)
    {
        // Must be caught ahead of the general handlers, since catch (...) would swallow it and the
        // thread would go on.
        throw;
    }
    catch (const std::exception& e)
    {
        ScriptRuntimeLog::writeToStandardOutput ("Callback Scheduler: " + juce::String::fromUTF8 (e.what()) + "\n");
        // A job that throws also costs the active and held jobs behind it and ends the holding
        // flag. Stop jobs stay queued, and passing false leaves the rejecting state unchanged, so
        // the thread carries on with new jobs.
        clearQueues (false);
    }
    catch (...)
    {
        ScriptRuntimeLog::writeToStandardOutput ("Unexpected error\n");
        const juce::ScopedLock sl (lock);
        clearQueues (false);
    }

    // The job and what it owns go now, on this thread.
    job = {};
}

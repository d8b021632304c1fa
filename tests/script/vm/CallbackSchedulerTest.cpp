// "KVScriptRT": queue order, holding during a variation change, rejection, errors in
// jobs, and the synchronous stop of a script.

#include "ScriptTestHarness.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <thread>

using namespace kvtest;

namespace
{
    /** Runs the message loop until the condition holds or the time is up. */
    bool waitFor (std::function<bool()> condition, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** Records the order in which jobs run and whether two ever overlap. */
    struct RunRecord
    {
        void ran (const juce::String& name)
        {
            if (++running > 1)
                overlapped = true;

            {
                const juce::ScopedLock sl (lock);
                order.add (name);
            }

            --running;
        }

        juce::StringArray getOrder()        { const juce::ScopedLock sl (lock); return order; }

        juce::CriticalSection lock;
        juce::StringArray order;
        std::atomic<int> running { 0 };
        std::atomic<bool> overlapped { false };
    };

    /** A job that keeps the thread busy until it is released. */
    struct Blocker
    {
        ScriptCallbackScheduler::Job job()
        {
            return [this] { started.signal(); release.wait (10000); };
        }

        juce::WaitableEvent started, release;
    };
}

TEST (CallbackScheduler, JobsFromSeveralThreadsRunOneAtATimeInQueueOrder)
{
    ScriptCallbackScheduler scheduler;
    EXPECT_EQ (scheduler.getThreadName(), "KVScriptRT");
    EXPECT_EQ (ScriptCallbackScheduler::getInstance(), &scheduler);

    RunRecord record;
    juce::StringArray queued;
    std::mutex queueOrder;
    std::vector<std::thread> producers;

    for (int t = 0; t < 3; ++t)
    {
        producers.emplace_back ([&, t]
        {
            for (int i = 0; i < 300; ++i)
            {
                const auto name = juce::String (t) + ":" + juce::String (i);
                std::lock_guard<std::mutex> l (queueOrder);
                queued.add (name);
                scheduler.enqueue ([&record, name] { record.ran (name); });
            }
        });
    }

    for (auto& p : producers)
        p.join();

    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 900; }));
    EXPECT_EQ (record.getOrder(), queued);
    EXPECT_FALSE (record.overlapped);
}

TEST (CallbackScheduler, HeldJobsRunAfterTheJobsWaitingAtTheirRelease)
{
    ScriptCallbackScheduler scheduler;
    RunRecord record;
    Blocker blocker;
    auto job = [&] (const char* name) { return [&record, name] { record.ran (name); }; };

    scheduler.enqueue (blocker.job());
    ASSERT_TRUE (blocker.started.wait (5000));

    scheduler.enqueue (job ("waiting"));
    {
        // A variation change: hold, apply values (their callbacks are held), stop holding,
        // queue the variation-changed callback, release.
        const juce::ScopedLock sl (scheduler.getLock());
        scheduler.setHolding (true);
    }
    scheduler.enqueue (job ("value 1"));
    scheduler.enqueue (job ("value 2"));
    EXPECT_EQ (scheduler.getNumHeldJobs(), 2);
    scheduler.setHolding (false);
    scheduler.enqueue (job ("variation changed"));
    scheduler.releaseHeldJobs();
    EXPECT_FALSE (scheduler.isHolding());

    blocker.release.signal();
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 4; }));
    EXPECT_EQ (record.getOrder(), juce::StringArray ({ "waiting", "variation changed", "value 1", "value 2" }));
}

TEST (CallbackScheduler, APostedChangeHoldsTheJobsAfterItUntilItIsMade)
{
    ScriptCallbackScheduler scheduler;
    RunRecord record;
    Blocker blocker;
    auto job = [&] (const char* name) { return [&record, name] { record.ran (name); }; };

    // The running callback posts a view switch; a job was already waiting behind it.
    scheduler.enqueue (blocker.job());
    ASSERT_TRUE (blocker.started.wait (5000));
    scheduler.enqueue (job ("waiting"));
    scheduler.beginPostedChangeHold();
    scheduler.beginPostedChangeHold();                         // a second switch in the same callback
    scheduler.enqueue (job ("queued after"));
    EXPECT_EQ (scheduler.getNumQueuedJobs(), 0);
    EXPECT_EQ (scheduler.getNumHeldJobs(), 2);

    // A variation switch meanwhile releases nothing of the posted change's.
    scheduler.setHolding (true);
    scheduler.enqueue (job ("value"));
    scheduler.setHolding (false);
    scheduler.enqueue (job ("variation changed"));
    scheduler.releaseHeldJobs();

    blocker.release.signal();
    juce::Thread::sleep (50);
    EXPECT_TRUE (record.getOrder().isEmpty()) << record.getOrder().joinIntoString (", ");

    // Neither a clear nor a synchronous stop ends the hold; the stop job itself runs.
    RecordingScriptOwner owner;
    scheduler.clearQueues (false);
    EXPECT_TRUE (scheduler.stopScriptSync (owner, true));
    scheduler.enqueue (job ("after the stop"));
    scheduler.endPostedChangeHold();
    juce::Thread::sleep (50);
    EXPECT_TRUE (record.getOrder().isEmpty()) << "one switch is still on its way";

    scheduler.endPostedChangeHold();
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 1; }));
    EXPECT_EQ (record.getOrder(), juce::StringArray ("after the stop"));
    EXPECT_EQ (scheduler.getNumPostedChangeHolds(), 0);

    // An end without a hold changes nothing; held order survives a hold ended mid-way.
    scheduler.endPostedChangeHold();
    scheduler.enqueue (blocker.job());
    scheduler.enqueue (job ("a"));
    scheduler.beginPostedChangeHold();
    scheduler.enqueue (job ("b"));
    scheduler.endPostedChangeHold();
    scheduler.enqueue (job ("c"));
    blocker.release.signal();
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 4; }));
    EXPECT_EQ (record.getOrder(), juce::StringArray ({ "after the stop", "a", "b", "c" }));
}

TEST (CallbackScheduler, ClearingWithStopRejectsUntilASynchronousStop)
{
    ScriptCallbackScheduler scheduler;
    RecordingScriptOwner owner;
    RunRecord record;
    Blocker blocker;

    scheduler.enqueue (blocker.job());
    ASSERT_TRUE (blocker.started.wait (5000));
    scheduler.enqueue ([&] { record.ran ("dropped by the clear"); });
    scheduler.clearQueues (true);
    EXPECT_TRUE (scheduler.isRejecting());
    scheduler.enqueue ([&] { record.ran ("rejected"); });
    EXPECT_EQ (scheduler.getNumQueuedJobs(), 0);
    blocker.release.signal();

    EXPECT_TRUE (scheduler.stopScriptSync (owner, true));
    EXPECT_FALSE (scheduler.isRejecting());
    scheduler.enqueue ([&] { record.ran ("after the stop"); });

    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 1; }));
    EXPECT_EQ (record.getOrder(), juce::StringArray ("after the stop"));
}

TEST (CallbackScheduler, AThrowingJobEmptiesTheQueuesAndTheThreadGoesOn)
{
    ScriptCallbackScheduler scheduler;
    RuntimeLogCapture log;
    RunRecord record;
    Blocker blocker;

    scheduler.enqueue (blocker.job());
    ASSERT_TRUE (blocker.started.wait (5000));
    scheduler.enqueue ([] { throw std::runtime_error ("the job failed"); });
    scheduler.enqueue ([&] { record.ran ("behind it"); });
    scheduler.enqueue ([] { throw 7; });
    blocker.release.signal();

    ASSERT_TRUE (waitFor ([&] { return scheduler.getNumQueuedJobs() == 0; }));
    juce::Thread::sleep (20);
    scheduler.enqueue ([&] { record.ran ("afterwards"); });
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 1; }));

    EXPECT_EQ (record.getOrder(), juce::StringArray ("afterwards"));
    EXPECT_EQ (log.standardOutput, juce::StringArray ("Callback Scheduler: the job failed\n"));

    // A non-standard exception is reported as unexpected.
    scheduler.enqueue ([] { throw 7; });
    ASSERT_TRUE (waitFor ([&] { return log.standardOutput.size() == 2; }));
    EXPECT_EQ (log.standardOutput[1], "Unexpected error\n");
}

TEST (CallbackScheduler, SynchronousStopOnlyOnTheMessageThread)
{
    ScriptCallbackScheduler scheduler;
    RecordingScriptOwner owner;
    KVScriptAssembler a;
    a.emit (KVOpcode::Stop);
    owner.getRuntimeEngine().loadProgram (a, {});

    bool result = true;
    std::thread worker ([&] { result = scheduler.stopScriptSync (owner, false); });
    worker.join();

    EXPECT_FALSE (result);
    EXPECT_TRUE (owner.getRuntimeEngine().isRunnable());
    EXPECT_FALSE (scheduler.isRejecting());
}

TEST (CallbackScheduler, SynchronousStopEndsALongCallbackAndResetsTheEngine)
{
    ScriptCallbackScheduler scheduler;
    RuntimeLogCapture log;
    RecordingScriptOwner owner;
    RunRecord record;

    // A callback that never ends by itself.
    KVScriptAssembler a;
    auto loop = a.newLabel();
    a.place (loop);
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IncrementSP, { -4 });
    a.emitJump (KVOpcode::Jump, loop);
    a.finish();
    auto& engine = owner.getRuntimeEngine();
    engine.loadProgram (a, {});

    juce::WaitableEvent started;
    scheduler.enqueue ([&] { started.signal(); });
    engine.executeAsync (0, [&] { record.ran ("completion of the endless callback"); });
    engine.executeAsync (0);                                                  // queued: dropped by the stop
    ASSERT_TRUE (started.wait (5000));
    juce::Thread::sleep (20);

    const auto startedAt = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (scheduler.stopScriptSync (owner, false));
    EXPECT_LT (juce::Time::getMillisecondCounter() - startedAt, 1000u);

    EXPECT_FALSE (engine.isRunnable());
    EXPECT_FALSE (engine.hasProgram());                                      // the program is gone
    EXPECT_TRUE (log.posted.contains ("Scripting has been disabled for this rackspace"));
    EXPECT_TRUE (log.posted.contains (owner.getMessagePrefix() + "Script stopped while a callback was running"))
        << log.posted.joinIntoString ("|");   // whose endless loop it was

    // Jobs queued afterwards run after the reset; those of the old program do nothing.
    engine.executeAsync (0, [&] { record.ran ("old program's job"); });
    scheduler.enqueue ([&] { record.ran ("next"); });
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().contains ("next"); }));
    EXPECT_EQ (record.getOrder(), juce::StringArray ({ "completion of the endless callback", "old program's job", "next" }));
}

TEST (CallbackScheduler, SynchronousStopGivesUpAfterABoundedWait)
{
    ScriptCallbackScheduler scheduler;
    RecordingScriptOwner owner;
    KVScriptAssembler a;
    a.emit (KVOpcode::Stop);
    owner.getRuntimeEngine().loadProgram (a, {});

    // Another script's callback keeps the thread busy beyond the limit.
    Blocker blocker;
    scheduler.enqueue (blocker.job());
    ASSERT_TRUE (blocker.started.wait (5000));

    const int limit = ScriptCallbackScheduler::getStopWaitLimitMs();
    ScriptCallbackScheduler::setStopWaitLimitMs (100);
    const auto startedAt = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (scheduler.stopScriptSync (owner, true));
    const auto waited = juce::Time::getMillisecondCounter() - startedAt;
    ScriptCallbackScheduler::setStopWaitLimitMs (limit);

    EXPECT_GE (waited, 90u);
    EXPECT_LT (waited, 1000u);
    EXPECT_FALSE (owner.getRuntimeEngine().isRunnable());     // stopped at once

    // The stop job still runs when the thread is free.
    blocker.release.signal();
    ASSERT_TRUE (waitFor ([&] { return ! owner.getRuntimeEngine().hasProgram(); }));
}

TEST (CallbackScheduler, OwnersStopThroughTheScheduler)
{
    ScriptCallbackScheduler scheduler;
    RuntimeLogCapture log;
    RecordingScriptOwner owner;
    owner.fullStop = true;

    KVScriptAssembler a;
    a.setCallbackHere ("$sysinit");
    a.emit (KVOpcode::AppendToArray, { 99 });     // fails: the script stops during start-up
    a.emit (KVOpcode::Stop);
    a.setCallbackHere ("$timelineInit");
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::Stop);
    a.setGlobalSpaceSize (8);
    a.finish();
    auto& engine = owner.getRuntimeEngine();
    engine.loadProgram (a, {});

    int timelineInit = -1, extra = 0;
    ASSERT_TRUE (engine.findCallbackFunction ("$timelineInit", timelineInit, extra));

    // The start-up sequence of an owner: "$sysinit", then "$timelineInit", then the
    // initialization jobs. After the error none of them runs code of this script.
    engine.execute (0);
    engine.execute (timelineInit);
    bool initializationRan = false;
    engine.executeAsync (timelineInit, [&] { initializationRan = true; });

    ASSERT_TRUE (waitFor ([&] { return scheduler.getNumQueuedJobs() == 0; }));
    juce::Thread::sleep (20);
    EXPECT_FALSE (engine.isRunnable());
    EXPECT_FALSE (engine.hasProgram());
    EXPECT_TRUE (log.posted.joinIntoString ("\n").contains ("ArrayAppend not yet implemented"));
    EXPECT_TRUE (log.posted.contains ("Scripting has been disabled for this rackspace"));
    EXPECT_FALSE (owner.isScriptingEnabled());
}

TEST (CallbackScheduler, DestructionDropsQueuedJobs)
{
    RunRecord record;
    auto owned = std::make_shared<int> (5);
    std::weak_ptr<int> watch = owned;

    {
        ScriptCallbackScheduler scheduler;
        Blocker blocker;
        scheduler.enqueue (blocker.job());
        ASSERT_TRUE (blocker.started.wait (5000));
        scheduler.enqueue ([&record, owned] { record.ran ("never"); });
        owned.reset();
        scheduler.clearQueues (false);
        EXPECT_TRUE (watch.expired());
        scheduler.setHolding (true);
        scheduler.enqueue ([&record] { record.ran ("held, never"); });
        blocker.release.signal();
    }

    EXPECT_TRUE (record.getOrder().isEmpty());
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (ScriptCallbackScheduler::getInstance(), nullptr);
}

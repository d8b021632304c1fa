// "KVScriptRT": queue order, holding during a variation change, rejection, errors in
// jobs, the synchronous stop of a script, and the watchdog of callbacks that never end.

#include "ScriptTestHarness.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRunWatchdog.h"

#include <thread>

using namespace kvtest;

namespace
{
    /** Runs the message loop until the condition holds or the time is up. */
    bool waitFor (std::function<bool()> condition, int timeoutMs = 5000)
    {
        // The condition is polled about once a millisecond on the calling thread. It is tested
        // before the clock, so a condition that already holds returns true without any sleep, even
        // with a timeout of zero.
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
            // The counter goes up before the lock below is taken. Counting inside the lock would
            // hide an overlap, since the second job would wait there and never see a value above
            // 1. The flag is not reset, so a single overlap during a test is enough to fail it.
            if (++running > 1)
                overlapped = true;

            {
                const juce::ScopedLock sl (lock);
                order.add (name);
            }

            --running;
        }

        // Returns a copy made under the lock, so a test can poll and compare the order while jobs
        // are still adding to it.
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
            // The wait is bounded, so a test that fails before it signals does not hang for good.
            // The job refers to this Blocker, which therefore has to outlive its run. Both events
            // reset themselves when a wait succeeds, so one Blocker can serve for several jobs in
            // turn.
            return [this] { started.signal(); release.wait (10000); };
        }

        juce::WaitableEvent started, release;
    };

    /** A scheduler whose thread is kept busy by a blocker, and named jobs that record
        their turn. */
    struct BusyScheduler
    {
        BusyScheduler()
        {
            scheduler.enqueue (blocker.job());
            // Waiting until the blocker runs means that whatever is enqueued next really stays in
            // the queue, which makes the counts and orders in the tests predictable. A timeout
            // leaves this false, and the tests assert it before they go on.
            started = blocker.started.wait (5000);
        }

        // Only the pointer is captured, so the name must live until the job has run. The tests
        // pass string literals.
        ScriptCallbackScheduler::Job job (const char* name)     { return [this, name] { record.ran (name); }; }
        void enqueue (const char* name)                         { scheduler.enqueue (job (name)); }

        ScriptCallbackScheduler scheduler;
        RunRecord record;
        Blocker blocker;
        bool started = false;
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
                // The lock covers both the add and the enqueue. Without it another producer could
                // slip in between the two, and the list would no longer match the true queue order
                // that the test compares against.
                std::lock_guard<std::mutex> l (queueOrder);
                queued.add (name);
                scheduler.enqueue ([&record, name] { record.ran (name); });
            }
        });
    }

    for (auto& p : producers)
        p.join();

    // Three producers with 300 jobs each give 900 entries.
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().size() == 900; }));
    EXPECT_EQ (record.getOrder(), queued);
    EXPECT_FALSE (record.overlapped);
}

TEST (CallbackScheduler, HeldJobsRunAfterTheJobsWaitingAtTheirRelease)
{
    BusyScheduler busy;
    ASSERT_TRUE (busy.started);
    auto& scheduler = busy.scheduler;

    busy.enqueue ("waiting");
    {
        // A variation change: hold, apply values (their callbacks are held), stop holding,
        // queue the variation-changed callback, release.
        const juce::ScopedLock sl (scheduler.getLock());
        // Holding affects only jobs enqueued from now on: "waiting" stays in the queue, while the
        // two value jobs below are counted as held.
        scheduler.setHolding (true);
    }
    busy.enqueue ("value 1");
    busy.enqueue ("value 2");
    EXPECT_EQ (scheduler.getNumHeldJobs(), 2);
    // Holding ends before the release, so "variation changed" goes straight into the queue behind
    // "waiting". The release then appends the two value jobs after it, which gives the order
    // expected below. Releasing first would put the values ahead of it.
    scheduler.setHolding (false);
    busy.enqueue ("variation changed");
    scheduler.releaseHeldJobs();
    EXPECT_FALSE (scheduler.isHolding());

    busy.blocker.release.signal();
    ASSERT_TRUE (waitFor ([&] { return busy.record.getOrder().size() == 4; }));
    EXPECT_EQ (busy.record.getOrder(), juce::StringArray ({ "waiting", "variation changed", "value 1", "value 2" }));
}

TEST (CallbackScheduler, MidiEventRecordsTakeTheirTurnAmongTheOtherJobs)
{
    // A MIDI message's callback is queued as a record, not as a callable: it runs in
    // queue order with the other jobs, is held and released with them, and is dropped
    // with them (leaving its engine free to go).
    BusyScheduler busy;
    ASSERT_TRUE (busy.started);
    auto& scheduler = busy.scheduler;

    // The harness is on the heap so that its engine can be destroyed in the middle of the test,
    // while the scheduler lives on.
    auto h = std::make_unique<ScriptHarness>();
    h->addSystemFunction ("Note", [&busy] (RuntimeEngine& e)
    {
        busy.record.ran ("note " + juce::String (e.popMidiMessage().getNoteNumber()));
    });
    auto& a = h->program;
    a.emit (KVOpcode::Stop);
    // The callback begins right after the first Stop, which keeps code started at the beginning of
    // the program from running on into it.
    const int callback = a.here();
    a.emit (KVOpcode::Enter, { 0 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -32 });
    a.emit (KVOpcode::DerefMidiMessageValue);
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Note") });
    a.emit (KVOpcode::Leave, { 0 });
    a.emit (KVOpcode::Stop);
    h->run();

    auto note = [&] (int n) { h->engine.executeAsyncWithMidiMessage (callback, juce::MidiMessage::noteOn (1, n, (juce::uint8) 100)); };

    busy.enqueue ("a");
    note (60);
    busy.enqueue ("b");
    scheduler.setHolding (true);
    note (61);
    busy.enqueue ("c");
    note (62);
    // The blocker is already running and does not count as queued. That leaves "a", note 60 and
    // "b" in the queue, and note 61, "c" and note 62, which came after setHolding, among the held
    // jobs.
    EXPECT_EQ (scheduler.getNumQueuedJobs(), 3);
    EXPECT_EQ (scheduler.getNumHeldJobs(), 3);

    busy.blocker.release.signal();
    // The hold is still on here, so exactly the three queued jobs run. The held ones follow only
    // after the release below.
    ASSERT_TRUE (waitFor ([&] { return busy.record.getOrder().size() == 3; }));
    scheduler.setHolding (false);
    scheduler.releaseHeldJobs();
    ASSERT_TRUE (waitFor ([&] { return busy.record.getOrder().size() == 6; }));
    EXPECT_EQ (busy.record.getOrder(), juce::StringArray ({ "a", "note 60", "b", "note 61", "c", "note 62" }));

    // Dropped unrun, with the engine's run gate they held.
    Blocker second;
    scheduler.enqueue (second.job());
    ASSERT_TRUE (second.started.wait (5000));
    note (63);
    EXPECT_EQ (scheduler.getNumQueuedJobs(), 1);
    scheduler.clearQueues (false);
    EXPECT_EQ (scheduler.getNumQueuedJobs(), 0);
    // The thread is still inside the second blocker, so note 63 cannot have run. The clear alone
    // must have let go of the engine for it to be destroyed here.
    h.reset();
    second.release.signal();
    EXPECT_FALSE (busy.record.overlapped);
    EXPECT_EQ (busy.record.getOrder().size(), 6);
}

TEST (CallbackScheduler, APostedChangeHoldsTheJobsAfterItUntilItIsMade)
{
    // The running callback posts a view switch, twice; a job was already waiting.
    BusyScheduler busy;
    ASSERT_TRUE (busy.started);
    auto& held = busy.scheduler;
    auto ran = [&] { return busy.record.getOrder(); };

    busy.enqueue ("waiting");
    // Unlike setHolding, this hold also takes in jobs that are already queued: "waiting" moves
    // over to the held jobs, so the counts below are 0 queued and 2 held. The holds are counted,
    // and two begins need two ends.
    held.beginPostedChangeHold();
    held.beginPostedChangeHold();
    busy.enqueue ("queued after");
    EXPECT_EQ (held.getNumQueuedJobs(), 0);
    EXPECT_EQ (held.getNumHeldJobs(), 2);

    // A variation switch meanwhile releases nothing of the posted change's.
    held.setHolding (true);
    busy.enqueue ("value");
    held.setHolding (false);
    busy.enqueue ("variation changed");
    // With two posted change holds open, this release lets nothing go, although setHolding is off
    // again. "value" and "variation changed" stay held with the two earlier jobs.
    held.releaseHeldJobs();

    busy.blocker.release.signal();
    // Nothing signals that a job did not run, so the pause gives the freed thread time to run one
    // that was wrongly let through.
    juce::Thread::sleep (50);
    EXPECT_TRUE (ran().isEmpty()) << ran().joinIntoString (", ");

    // Neither a clear nor a synchronous stop ends the hold; the stop job itself runs.
    RecordingScriptOwner owner;
    held.clearQueues (false);
    // The blocker was released above, so the thread is free to run the stop job and the call can
    // succeed. The four jobs held so far are gone by now, which is why only "after the stop" turns
    // up in the end.
    EXPECT_TRUE (held.stopScriptSync (owner, true));
    busy.enqueue ("after the stop");
    // The count goes from 2 to 1, so the job stays held. The second end below brings it to 0 and
    // releases it.
    held.endPostedChangeHold();
    juce::Thread::sleep (50);
    EXPECT_TRUE (ran().isEmpty()) << "one switch is still on its way";

    held.endPostedChangeHold();
    ASSERT_TRUE (waitFor ([&] { return ran().size() == 1; }));
    EXPECT_EQ (ran(), juce::StringArray ("after the stop"));
    EXPECT_EQ (held.getNumPostedChangeHolds(), 0);

    // An end without a hold changes nothing; the order survives a hold ended mid-way.
    held.endPostedChangeHold();
    // There is no need to wait for the blocker to start. If the hold below catches it still in the
    // queue, it is held in front of "a" and the order comes out the same.
    held.enqueue (busy.blocker.job());
    busy.enqueue ("a");
    held.beginPostedChangeHold();
    busy.enqueue ("b");
    held.endPostedChangeHold();
    busy.enqueue ("c");
    busy.blocker.release.signal();
    ASSERT_TRUE (waitFor ([&] { return ran().size() == 4; }));
    EXPECT_EQ (ran(), juce::StringArray ({ "after the stop", "a", "b", "c" }));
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
    // Passing true drops the queued job and also makes the scheduler refuse new ones, so the job
    // enqueued next never reaches the queue and the count stays at 0.
    scheduler.clearQueues (true);
    EXPECT_TRUE (scheduler.isRejecting());
    scheduler.enqueue ([&] { record.ran ("rejected"); });
    EXPECT_EQ (scheduler.getNumQueuedJobs(), 0);
    // The stop below waits for a job on the scheduler's thread, so the blocker has to be let go
    // first. That stop gets through despite the rejection, and ends it.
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
    // This job shows that the queue was emptied: had it run, "Unexpected error" would have been
    // logged as a second line, and the check below expects exactly one.
    scheduler.enqueue ([] { throw 7; });
    blocker.release.signal();

    ASSERT_TRUE (waitFor ([&] { return scheduler.getNumQueuedJobs() == 0; }));
    // A count of 0 does not show that the thread has finished with the exception. The pause keeps
    // the next job from being enqueued while the queues may still be being emptied.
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

    // Starts as true so that the false expected below can only come from the call. The refused
    // call must also leave everything as it was, with the engine runnable and the scheduler
    // accepting jobs.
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
    // The pushed integer takes 4 bytes and the next instruction takes them off again, so the stack
    // does not grow however long the loop runs.
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IncrementSP, { -4 });
    a.emitJump (KVOpcode::Jump, loop);
    a.finish();
    auto& engine = owner.getRuntimeEngine();
    engine.loadProgram (a, {});

    juce::WaitableEvent started;
    // Jobs run in queue order, so once this one has signalled, the endless callback is next. The
    // short sleep further down lets it actually begin, so that the stop meets a running callback
    // and not a queued one.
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
    // A completion is called even when its callback was cut short or its engine no longer has a
    // program, so both appear here. The second run queued before the stop had no completion and
    // leaves no trace.
    EXPECT_EQ (record.getOrder(), juce::StringArray ({ "completion of the endless callback", "old program's job", "next" }));
}

TEST (CallbackScheduler, TheWatchdogStopsACallbackPastTheLimitAndTheNextJobsRun)
{
    struct ShortLimit
    {
        ShortLimit()    { ScriptRunWatchdog::setLimitMs (200); }
        ~ShortLimit()   { ScriptRunWatchdog::setLimitMs (before); }
        // Member initialisers run before the constructor's body, so this keeps the old limit
        // before 200 is set. The destructor restores it even when a failed ASSERT leaves the test
        // early, so later tests are not affected.
        const int before = ScriptRunWatchdog::getLimitMs();
    } shortLimit;

    ScriptCallbackScheduler scheduler;
    RuntimeLogCapture log;
    RecordingScriptOwner stuck (ScriptOwnerKind::rackspace, "Piano"), other (ScriptOwnerKind::gigScript, "Gig");
    RunRecord record;

    KVScriptAssembler endless;
    // The callback sits at address 0, where executeAsync starts it below. Its name is what the
    // watchdog's message reports.
    endless.setCallbackHere ("$activate");
    auto loop = endless.newLabel();
    endless.place (loop);
    endless.emitJump (KVOpcode::Jump, loop);
    endless.finish();
    stuck.getRuntimeEngine().loadProgram (endless, {});

    KVScriptAssembler quick;
    quick.emit (KVOpcode::Stop);
    quick.finish();
    other.getRuntimeEngine().loadProgram (quick, {});

    // The other script's callback waits behind the endless one, and runs once the
    // watchdog has stopped it.
    stuck.getRuntimeEngine().executeAsync (0, [&] { record.ran ("endless callback ended"); });
    other.getRuntimeEngine().executeAsync (0, [&] { record.ran ("other callback"); });
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().contains ("other callback"); }))
        << "the endless callback still holds the thread";
    EXPECT_EQ (record.getOrder(), juce::StringArray ({ "endless callback ended", "other callback" }));

    const juce::String stopped ("Piano (Rackspace) - Script stopped: $activate ran longer than 200 ms");
    EXPECT_EQ (log.posted, juce::StringArray (stopped));
    EXPECT_EQ (log.postedShowWindow, juce::Array<bool> (true));
    EXPECT_EQ (log.errorLog, juce::StringArray (stopped));
    EXPECT_EQ (scheduler.getWatchdog().getNumStoppedRuns(), 1);

    // The stopped script refuses further runs until it is loaded again; nothing else
    // was stopped or dropped.
    EXPECT_FALSE (stuck.getRuntimeEngine().isRunnable());
    EXPECT_TRUE (other.getRuntimeEngine().isRunnable());
    // The watchdog stops the engine's run without going through the owner, so no stop call is
    // recorded there.
    EXPECT_TRUE (stuck.stopCalls.isEmpty());
    other.getRuntimeEngine().executeAsync (0, [&] { record.ran ("other again"); });
    ASSERT_TRUE (waitFor ([&] { return record.getOrder().contains ("other again"); }));
    EXPECT_EQ (scheduler.getWatchdog().getNumStoppedRuns(), 1);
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
    // The limit is shared by all schedulers, so it is put back right after the call, before any
    // check.
    ScriptCallbackScheduler::setStopWaitLimitMs (100);
    const auto startedAt = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (scheduler.stopScriptSync (owner, true));
    const auto waited = juce::Time::getMillisecondCounter() - startedAt;
    ScriptCallbackScheduler::setStopWaitLimitMs (limit);

    // The lower bound is a little under the 100 ms limit to allow for the coarse millisecond
    // clock. The upper bound shows that the call did not sit out the blocker, which could wait for
    // 10 seconds.
    EXPECT_GE (waited, 90u);
    EXPECT_LT (waited, 1000u);
    // The engine refuses to run as soon as the stop is asked for, but its program is removed only
    // by the stop job, which is still queued behind the blocker.
    EXPECT_FALSE (owner.getRuntimeEngine().isRunnable());     // stopped at once

    // The stop job still runs when the thread is free.
    blocker.release.signal();
    // This wait also keeps the owner alive until the stop job has dealt with its engine.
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
    // A running job is not counted as queued, so the stop job may still be at work when the count
    // reaches 0. The pause lets it finish before the engine is checked.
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
        // From here the queued job's capture is the only owner of the integer. If the weak pointer
        // has expired after the clear, the job object itself was destroyed, not merely skipped,
        // and that while the thread was still busy.
        owned.reset();
        scheduler.clearQueues (false);
        EXPECT_TRUE (watch.expired());
        scheduler.setHolding (true);
        // This job is left in the held list on purpose, so that the scheduler's destructor has one
        // to drop.
        scheduler.enqueue ([&record] { record.ran ("held, never"); });
        blocker.release.signal();
    }

    EXPECT_TRUE (record.getOrder().isEmpty());
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (ScriptCallbackScheduler::getInstance(), nullptr);
}

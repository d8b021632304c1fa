// The script host base: compile results, the start order, the callback thread's hold
// and release, the fire guard, timeline and OSC callbacks, a callback that never ends,
// and recompiling every script.
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "ScriptCallbackJournal.h"
#include "script/vm/KVScriptAssembler.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRunWatchdog.h"
#include "base/StatusMessages.h"
#include "TempFolder.h"
#include <thread>

using namespace kvtest;

namespace
{
    /** Blocks the script callback thread until released, so that jobs queue up. */
    struct Blocker
    {
        // Returns only once the blocking job is running, so whatever is queued afterwards is
        // certain to wait behind it. The job waits 5000 ms at most, so a test that goes wrong does
        // not hold the thread for ever.
        explicit Blocker (ScriptCallbackScheduler& s)
        {
            s.enqueue ([this] { started.signal(); release.wait (5000); });
            EXPECT_TRUE (started.wait (5000));
        }

        ~Blocker()  { release.signal(); }

        juce::WaitableEvent started, release;
    };

    /** Waits until every job queued so far has run. */
    void drain (ScriptCallbackScheduler& s)
    {
        // Jobs run one after another in queue order. The marker goes in last, so its signal means
        // that those before it have finished.
        juce::WaitableEvent done;
        s.enqueue ([&done] { done.signal(); });
        EXPECT_TRUE (done.wait (5000));
    }

    using K = KVScriptManager;
}

TEST (ScriptHost, CompileResults)
{
    // Declared before the owner here and in the tests below: locals are destroyed in reverse
    // order, so the scheduler is still there while the owner is taken down.
    ScriptCallbackScheduler scheduler;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);

    auto ok = owner.compileSource ("var x : Integer\n");
    EXPECT_EQ (ok.status, CompileStatus::succeeded);
    // The text in front of the colon changes with the time of compiling, so only the ending and
    // the year are compared.
    EXPECT_TRUE (ok.message.endsWith (": Compilation successful.")) << ok.message;
    EXPECT_TRUE (ok.message.contains (juce::String (juce::Time::getCurrentTime().getYear()))) << ok.message;
    EXPECT_TRUE (owner.getRuntimeEngine().hasProgram());
    EXPECT_TRUE (owner.getCompiledScript().contains ("KVScript"));

    for (auto* empty : { "", "  \n\t " })
    {
        // A working program is loaded first in each pass, so the checks show that an empty or
        // blank source also clears the program and compiled text left from before.
        owner.compileSource ("var x : Integer\n");
        auto r = owner.compileSource (empty);
        EXPECT_EQ (r.status, CompileStatus::nothingCompiled);
        EXPECT_EQ (r.message, "Nothing to compile, but the answer is still 42 :)");
        EXPECT_FALSE (owner.getRuntimeEngine().hasProgram());
        EXPECT_TRUE (owner.getCompiledScript().isEmpty());
    }

    // A syntax error on line 12, reported with its line and column.
    juce::String source;
    for (int i = 1; i < 12; ++i)
        source << "var v" << i << " : Integer\n";
    source << "var ) : Integer\n";

    auto bad = owner.compileSource (source);
    EXPECT_EQ (bad.status, CompileStatus::failed);
    EXPECT_EQ (bad.line, 12) << bad.message;
    EXPECT_GT (bad.column, 0) << bad.message;
    EXPECT_TRUE (bad.message.contains ("Line")) << bad.message;
    EXPECT_FALSE (owner.getRuntimeEngine().hasProgram());

    // A semantic error: no position in the text is needed to get one.
    auto semantic = owner.compileSource ("Initialization x = 1 End\n");
    // The text is well formed, but x is declared nowhere, so the failure comes from the meaning of
    // the name and still carries a line.
    EXPECT_EQ (semantic.status, CompileStatus::failed);
    EXPECT_GE (semantic.line, 1) << semantic.message;

    // With compiling switched off, a valid source gives "failed", not "nothingCompiled", and the
    // message has no position in it.
    owner.setCompileEnabled (false);
    auto disabled = owner.compileSource ("var x : Integer\n");
    EXPECT_EQ (disabled.status, CompileStatus::failed);
    EXPECT_EQ (disabled.message, "Errors found during compilation.");
    EXPECT_FALSE (owner.getRuntimeEngine().hasProgram());
}

TEST (ScriptHost, StartOrder)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);

    {
        // With the script thread blocked, the initialization blocks cannot run yet. The checks
        // inside this scope therefore see just what compileSource did before it returned.
        Blocker blocker (scheduler);
        auto r = owner.compileSource ("Initialization Print(\"init 0\") End\n"
                                      "Initialization Print(\"init 1\") End\n"
                                      "On Timeline 1:1 Print(\"one\") End\n");
        ASSERT_EQ (r.status, CompileStatus::succeeded) << r.message;

        // "$sysinit" and "$timelineInit" ran here, before any initialization block.
        EXPECT_EQ (owner.getTimelineTable().size(), 1u);
        // "applyStored" is absent on purpose: it must not come before the initialization blocks
        // have had their turn.
        EXPECT_EQ (owner.getEvents(), (juce::StringArray { "bind", "started", "resolveOwner" }));
        EXPECT_EQ (owner.getInitializationCallbacks().size(), 2);
        EXPECT_TRUE (log.getLines().isEmpty());
    }

    drain (scheduler);
    // The drain lets the script thread run both blocks, and the dispatch loop then gives messages
    // posted to this thread 20 ms to be delivered. "applyStored" has to have been recorded by the
    // end of the two steps.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (log.getLines(), (juce::StringArray { "init 0", "init 1" }));
    EXPECT_EQ (owner.getEvents(), (juce::StringArray { "bind", "started", "resolveOwner", "applyStored" }));
}

TEST (ScriptHost, HeldCallbacksRunAfterTheOnesQueuedAtRelease)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);

    auto r = owner.compileSource ("On BeatChanged(bar : Integer, beat : Integer) Print(\"beat \" + IntToString(bar)) End\n"
                                  "On Activate Print(\"variation\") End\n");
    ASSERT_EQ (r.status, CompileStatus::succeeded) << r.message;
    drain (scheduler);

    {
        Blocker blocker (scheduler);
        // From here a fired callback is set aside instead of joining the queue, which is where the
        // beat callback goes.
        scheduler.setHolding (true);
        owner.fireBeatChanged (3, 1);                       // caused by the values applied
        // Ending the hold does not release what is already held. That leaves room to queue the
        // activation first, and releaseHeldJobs then puts the beat behind it: "variation", then
        // "beat 3", although the beat was fired first.
        scheduler.setHolding (false);
        owner.queueCallback (owner.activateCallback, "$activate");
        scheduler.releaseHeldJobs();
    }

    drain (scheduler);
    EXPECT_EQ (log.getLines(), (juce::StringArray { "variation", "beat 3" }));
}

TEST (ScriptHost, CompilingAnyScriptDropsQueuedCallbacksOfAll)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner a (ScriptOwnerKind::rackspace, "A"), b (ScriptOwnerKind::gigScript, "B"), empty (ScriptOwnerKind::song, "Empty");

    ASSERT_EQ (a.compileSource ("On BeatChanged(bar : Integer, beat : Integer) Print(\"A beat\") End\n").status, CompileStatus::succeeded);
    drain (scheduler);

    {
        Blocker blocker (scheduler);
        // The job has to be still waiting when the other owners act, hence the blocker. The count
        // of queued jobs goes from 1, through the stop that changes nothing, to 0 after B
        // compiles.
        a.fireBeatChanged (1, 1);
        empty.stopScript (false);                           // no script: touches nothing
        EXPECT_EQ (scheduler.getNumQueuedJobs(), 1);
        ASSERT_EQ (b.compileSource ("var y : Integer\n", false).status, CompileStatus::succeeded);
        EXPECT_EQ (scheduler.getNumQueuedJobs(), 0);
    }

    drain (scheduler);
    EXPECT_FALSE (log.getLines().contains ("A beat"));

    // A's own program was not touched, and losing its queued job must not leave the callback
    // disarmed: a new firing has to get through.
    a.fireBeatChanged (2, 1);
    drain (scheduler);
    EXPECT_TRUE (log.getLines().contains ("A beat"));
}

TEST (ScriptHost, TheFireGuardNeverRestoresAnOlderProgramsAddress)
{
    // A slot holds a callback's address, or -1 for none. Taking it hands out the address and
    // leaves -1 in its place, so one firing at a time gets through. The token lets restore put the
    // address back only if nothing was assigned in between.
    K::CallbackSlot slot;
    EXPECT_EQ ((int) slot, -1);

    int address;
    std::uint64_t token;
    EXPECT_FALSE (slot.take (address, token));

    slot = 10;
    ASSERT_TRUE (slot.take (address, token));
    EXPECT_EQ (address, 10);
    EXPECT_EQ ((int) slot, -1);

    // A variable of its own, so that the failed attempt cannot disturb the token needed for the
    // restore below.
    std::uint64_t second;
    EXPECT_FALSE (slot.take (address, second));             // a second firing meanwhile is dropped
    slot.restore (token);
    EXPECT_EQ ((int) slot, 10);

    // A new program is bound while the callback is being handed over.
    ASSERT_TRUE (slot.take (address, token));
    // Address 10 is out with the firing when 20 is bound. The restore brings a token from before
    // that, so 20 stays; putting 10 back would point into the older program.
    slot = 20;
    slot.restore (token);
    EXPECT_EQ ((int) slot, 20);

    // The program is reset (no such callback any more) meanwhile.
    ASSERT_TRUE (slot.take (address, token));
    // The slot already reads -1 because its address was taken, so this assignment does not change
    // the value seen. The restore must still be refused, which shows that the token and not the
    // value decides.
    slot = -1;
    slot.restore (token);
    EXPECT_EQ ((int) slot, -1);
}

TEST (ScriptHost, FiringFromManyThreadsWhileRecompiling)
{
    ScriptCallbackScheduler scheduler;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);
    const juce::String withBeat ("On BeatChanged(bar : Integer, beat : Integer) End\n");
    ASSERT_EQ (owner.compileSource (withBeat).status, CompileStatus::succeeded);

    std::atomic<bool> stop { false };
    std::vector<std::thread> firers;

    // Three threads fire without a pause, so recompiling keeps meeting a callback that is just
    // being handed over.
    for (int t = 0; t < 3; ++t)
        firers.emplace_back ([&] { while (! stop) owner.fireBeatChanged (1, 1); });

    for (int i = 0; i < 20; ++i)
    {
        // Even rounds load a program without a beat callback, so -1 is the only value allowed
        // then. Odd rounds load one that has it.
        ASSERT_EQ (owner.compileSource (i % 2 == 0 ? juce::String ("var x : Integer\n") : withBeat).status, CompileStatus::succeeded);
        // The program's own address (the slot itself may be parked by a firer now).
        int expected = -1, extraData = 0;

        if (i % 2 != 0)
        {
            // The address is asked of the engine, because the slot may read -1 at this moment even
            // though the callback exists.
            EXPECT_TRUE (owner.getRuntimeEngine().findCallbackFunction ("$beatchanged", expected, extraData));
        }

        // Whatever the firers do, the slot holds this program's address (or -1 while a
        // firing is being handed over), never the previous program's.
        for (int k = 0; k < 50; ++k)
        {
            // Read once into a local: the firers change the slot all the time, and two reads in
            // the condition could give two different values.
            const int now = owner.getSystemCallbackAddress (K::beatChangedCallbackIndex);
            EXPECT_TRUE (now == expected || now == -1) << now << " " << expected;
        }
    }

    stop = true;

    // The firers have to be finished before the drain, or they could queue further jobs behind its
    // marker and still be using the owner as it is destroyed.
    for (auto& t : firers)
        t.join();

    drain (scheduler);
}

TEST (ScriptHost, TimelineEntries)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);

    ASSERT_EQ (owner.compileSource ("On Timeline 1:1 Print(\"one\") 5:1 Print(\"five\") End\n").status, CompileStatus::succeeded);
    drain (scheduler);
    EXPECT_FALSE (owner.isTimelineEveryBeat());

    // Bars 2, 3, 4 and 6 have no entry and must print nothing. The extra firing at 1:2 checks that
    // the beat has to match as well as the bar.
    for (int bar = 1; bar <= 6; ++bar)
        owner.fireTimelineEvent (bar, 1);

    owner.fireTimelineEvent (1, 2);
    drain (scheduler);
    EXPECT_EQ (log.getLines(), (juce::StringArray { "one", "five" }));

    log.clear();
    ASSERT_EQ (owner.compileSource ("var n : Integer\nOn Timeline(bar : Integer, beat : Integer) EveryBeat\n"
                                    "  Prolog n = n + 1 Print(IntToString(bar) + \":\" + IntToString(beat)) End\n"
                                    "  1:1 Print(\"one\")\nEnd\n").status, CompileStatus::succeeded);
    drain (scheduler);
    EXPECT_TRUE (owner.isTimelineEveryBeat());

    // No entry is written for 2:3, so the "2:3" in the log can only come from the prolog, which
    // EveryBeat runs at positions without an entry too.
    owner.fireTimelineEvent (2, 3);
    drain (scheduler);
    EXPECT_TRUE (log.getLines().contains ("2:3")) << log.getLines().joinIntoString ("|");
}

TEST (ScriptHost, OSCCallbacksAreRegisteredAndRemoved)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (ScriptOwnerKind::gigScript);

    ASSERT_EQ (owner.compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/a\", \"/b\" Print(\"osc\") End\n").status, CompileStatus::succeeded);
    // The id is -1 while nothing is registered, as the check after the empty compile shows.
    EXPECT_NE (owner.getOSCRegistrationId(), -1);

    // Each address in the Matching list finds the callback. It is entered in the realtime table
    // alone, so the message thread's lookup of the same address gives nothing.
    auto handler = owner.getOSCTable().handleRealtimeMessage ("/b");
    ASSERT_TRUE (handler != nullptr);
    EXPECT_TRUE (owner.getOSCTable().handleMessage ("/b") == nullptr);

    juce::OSCMessage message ("/b");
    message.addInt32 (5);
    // The handler passes the callback on to the script thread, so the log can be checked only
    // after the drain.
    handler (message);
    drain (scheduler);
    EXPECT_EQ (log.getLines(), juce::StringArray { "osc" }) << log.getLines().joinIntoString ("|");

    // Another owner's handler tables are its own.
    TestScriptOwner other (ScriptOwnerKind::gigScript);
    EXPECT_TRUE (other.getOSCTable().handleRealtimeMessage ("/b") == nullptr);

    // Compiling an empty source takes back the registration along with the program, so its
    // addresses stop answering.
    owner.compileSource ("");
    EXPECT_EQ (owner.getOSCRegistrationId(), -1);
    EXPECT_TRUE (owner.getOSCTable().handleRealtimeMessage ("/a") == nullptr);

    // A handler taken before the owner is gone does nothing afterwards.
    ASSERT_EQ (owner.compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/a\" Print(\"late\") End\n").status, CompileStatus::succeeded);
    handler = owner.getOSCTable().handleRealtimeMessage ("/a");
    {
        TestScriptOwner* gone = new TestScriptOwner (ScriptOwnerKind::gigScript);
        ASSERT_EQ (gone->compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/g\" Print(\"gone\") End\n").status, CompileStatus::succeeded);
        // Taken out of the table while the owner lives and called after it is deleted, so the
        // handler has to find out for itself that there is nobody left to run the callback.
        auto goneHandler = gone->getOSCTable().handleRealtimeMessage ("/g");
        delete gone;
        goneHandler (juce::OSCMessage ("/g"));
    }
    // Without the drain a callback queued by mistake might not have printed yet, and the check
    // below would pass for the wrong reason.
    drain (scheduler);
    EXPECT_FALSE (log.getLines().contains ("gone"));
}

TEST (ScriptHost, ACallbackThatNeverEndsIsStoppedAndTheOtherScriptsGoOn)
{
    // The limit and the status line are global to the program. Changing them through an object
    // puts them back even when a failed ASSERT leaves the test early.
    struct ShortLimit
    {
        ShortLimit()    { ScriptRunWatchdog::setLimitMs (300); }
        ~ShortLimit()   { ScriptRunWatchdog::setLimitMs (before); setStatusLine (nullptr); }
        // A member's initializer runs before the constructor's body, so this reads the old limit
        // before 300 is set.
        const int before = ScriptRunWatchdog::getLimitMs();
    } shortLimit;

    juce::StringArray status;
    setStatusLine ([&status] (const juce::String& text, bool) { status.add (text); });

    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    kvtest::CapturingLogger programLog;
    TestScriptOwner piano (ScriptOwnerKind::rackspace, "Piano"), gig (ScriptOwnerKind::gigScript, "Gig");
    ASSERT_TRUE (piano.compileSource ("var n : Integer\nOn Activate While true Do n = n + 1 End End\n").succeeded());
    ASSERT_TRUE (gig.compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/ping\" Print(\"pong\") End\n").succeeded());
    // Lets the jobs left by the two compiles finish, so that the loop and the ping are the next
    // things on the script thread.
    ASSERT_TRUE (waitForScriptThread());
    auto ping = gig.getOSCTable().handleRealtimeMessage ("/ping");
    ASSERT_TRUE (ping != nullptr);

    // The rackspace's activation loops for ever on the script thread; the gig script's
    // OSC callback waits behind it, and answers once the loop is stopped.
    piano.queueCallback (piano.activateCallback, "$activate");
    ping (juce::OSCMessage ("/ping"));
    // The wait of 5000 ms is far above the limit of 300 ms: it runs out only if the loop is not
    // stopped.
    ASSERT_TRUE (waitForScriptThread (5000)) << "the script thread is still stuck in the loop";

    const juce::String stopped ("Piano (Rackspace) - Script stopped: $activate ran longer than 300 ms");
    // The order matters: the stop is logged first, then the answer that was waiting behind the
    // loop.
    EXPECT_EQ (log.getLines(), (juce::StringArray { stopped, "pong" }));
    // The status text is waited for with the message loop running, since it need not have arrived
    // when the script thread is done.
    EXPECT_TRUE (pumpUntil ([&status] { return ! status.isEmpty(); }));
    EXPECT_EQ (status, juce::StringArray (statusErrorPrefix + stopped));
    EXPECT_TRUE (programLog.getLines().contains (stopped)) << "the program's log: " << programLog.getLines().joinIntoString ("\n");

    // The stopped script stays stopped until it is compiled again: activating it runs
    // nothing, and the other script keeps answering at once.
    EXPECT_FALSE (piano.getRuntimeEngine().isRunnable());
    EXPECT_TRUE (gig.getRuntimeEngine().isRunnable());
    piano.queueCallback (piano.activateCallback, "$activate");
    ping (juce::OSCMessage ("/ping"));
    ASSERT_TRUE (waitForScriptThread (5000));
    EXPECT_EQ (log.getLines(), (juce::StringArray { stopped, "pong", "pong" }));
    // Still 1 after the second activation: the loop was not entered again and stopped again, it
    // was never started.
    EXPECT_EQ (scheduler.getWatchdog().getNumStoppedRuns(), 1);

    // A fresh compile makes the owner runnable again, and its next activation prints.
    ASSERT_TRUE (piano.compileSource ("On Activate Print(\"piano\") End\n").succeeded());
    piano.queueCallback (piano.activateCallback, "$activate");
    ASSERT_TRUE (waitForScriptThread());
    EXPECT_EQ (log.getLines()[log.getLines().size() - 1], "piano");
}

TEST (ScriptHost, SourceLocationsOfRunTimeErrors)
{
    // The line records are kept only when the option is on at compile time; they come
    // with the compiled program and go with it.
    ScriptCallbackScheduler scheduler;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);
    const juce::String source ("var x : Integer\n\nOn Activate\n  x = 1\n  x = 2\nEnd\n");

    // The option is shared by all scripts, so it is set explicitly before each compile here
    // instead of relying on what another test left.
    KVScriptManager::setKeepLineInfoAtRuntime (false);
    ASSERT_TRUE (owner.compileSource (source).succeeded());
    EXPECT_EQ (owner.getSourceLocationText (14), "No source information available - check KVScript options");

    KVScriptManager::setKeepLineInfoAtRuntime (true);
    ASSERT_TRUE (owner.compileSource (source).succeeded());
    // Switched off again at once so that later compiles are not affected. The program just
    // compiled keeps its records, as the lookup below shows.
    KVScriptManager::setKeepLineInfoAtRuntime (false);

    const int activate = owner.getSystemCallbackAddress (K::activateCallbackIndex);
    ASSERT_GE (activate, 0);
    // The pointer has moved past the failing instruction: the first record not below it
    // (here the statement on line 4 starts there) less one, the callback's own line.
    EXPECT_EQ (owner.getSourceLocationText (activate + 4), "Error near line 3 in file: Main");

    owner.clearScript();
    EXPECT_EQ (owner.getSourceLocationText (activate + 4), "No source information available - check KVScript options");
}

TEST (ScriptHost, RecompilingEveryScriptFromAnotherThread)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner a (ScriptOwnerKind::rackspace, "Alpha"), b (ScriptOwnerKind::gigScript, "Beta"), none (ScriptOwnerKind::song, "NoScript");
    a.setSource ("var x : Integer\n");
    // The stray z makes this source fail to compile. The pass has to go on to its end all the
    // same, and the script of Alpha has to load.
    b.setSource ("var y : Integer z\n");

    std::atomic<bool> finished { false };
    std::thread other ([&] { KVScriptManager::recompileScriptsOnMessageThread (true); finished = true; });

    // The message loop has to keep running while the other thread is inside the call. Joining
    // straight away would block this thread, and nothing posted to it could run.
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    other.join();

    const auto lines = log.getLines();
    EXPECT_TRUE (lines.contains ("Recompiling scripts"));
    EXPECT_TRUE (lines.contains ("   Compiling Alpha"));
    EXPECT_TRUE (lines.contains ("   Compiling Beta"));
    // An owner with no source is passed over, so its name does not appear in the log.
    EXPECT_FALSE (lines.contains ("   Compiling NoScript"));
    EXPECT_TRUE (lines.contains ("   Done "));
    EXPECT_TRUE (a.getRuntimeEngine().hasProgram());
    EXPECT_FALSE (b.getRuntimeEngine().hasProgram());
}

TEST (ScriptHost, TheCallbackJournalKeepsOnlyTheMostRecentLines)
{
    ScriptCallbackScheduler scheduler;
    ScriptCallbackJournal journal;
    TestScriptOwner owner (ScriptOwnerKind::rackspace, "Long gig");
    // Five more lines than fit: #0 to #4 are pushed out, #5 becomes the first and #(capacity + 4)
    // is the last.
    const int extra = 5;
    constexpr int capacity = ScriptCallbackJournal::capacity;

    // A held stretch in the middle, released in order behind the ones before it.
    for (int i = 0; i < capacity + extra; ++i)
    {
        // Jobs 100 to 110 are held, eleven in all, and released before 111 is queued, so the
        // numbering should come out unbroken.
        if (i == 100)
            scheduler.setHolding (true);

        // Nothing has been compiled for this owner. Only the name given to each job matters, as
        // that is what the journal writes down.
        owner.queueCallback (1, "#" + juce::String (i));

        if (i == 110)
        {
            scheduler.setHolding (false);
            scheduler.releaseHeldJobs();
        }
    }

    const auto lines = journal.getQueued();
    ASSERT_EQ (lines.size(), capacity);
    EXPECT_EQ (lines[0], "Long gig: #" + juce::String (extra));
    EXPECT_EQ (lines[lines.size() - 1], "Long gig: #" + juce::String (capacity + extra - 1));

    // Each number has to be one above its neighbour, which catches a line that is lost, doubled or
    // out of place around the held stretch.
    for (int i = 1; i < lines.size(); ++i)
        ASSERT_EQ (lines[i].fromFirstOccurrenceOf ("#", false, false).getIntValue(),
                   lines[i - 1].fromFirstOccurrenceOf ("#", false, false).getIntValue() + 1) << i;

    // Callbacks run at once have a list of their own, with the same limit: capacity + 5 runs leave
    // capacity lines.
    for (int i = 0; i < capacity + extra; ++i)
        owner.runCallbackNow (1, "now");

    EXPECT_EQ (journal.getImmediate().size(), capacity);
}

TEST (ScriptHost, TheRackspaceHooksRunTheOwnersCallbacksInVariationOrder)
{
    // What a rackspace does around a variation switch: hold, apply (a widget callback
    // is queued), end the hold, queue the variation callback, release. The variation
    // callback runs first, then the held one; a callback run at once runs on the
    // calling thread.
    // A failing run's stop: scripting is disabled and the run ends, the loaded program
    // stays (a full stop would also reset the engine).
    struct DisablingOwner : public TestScriptOwner
    {
        DisablingOwner() : TestScriptOwner (ScriptOwnerKind::rackspace, "Rack 1") {}

        // The addresses are looked up by name again after the stop at the end of this test, which
        // works only because this version leaves the program loaded.
        void stopScript (bool keepScriptingEnabled) override
        {
            if (! keepScriptingEnabled)
                scriptingEnabled = false;

            getRuntimeEngine().requestStop();
        }
    };

    ScriptCallbackScheduler scheduler;
    ScriptCallbackJournal journal;
    DisablingOwner owner;

    // The program is put together by hand so that each callback leaves a trace in one global
    // integer, which "$sysinit" sets to 0.
    KVScriptAssembler a;
    a.setCallbackHere ("$sysinit");
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::Stop);

    // Emits v = v * 10 + digit, so the global's digits spell the order of the runs. The address is
    // pushed twice: the second is turned into the value to calculate with, the first stays below
    // it on the stack as the target of the store.
    auto appendDigit = [&a] (const juce::String& name, int digit)
    {
        a.setCallbackHere (name);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 10 });
        a.emit (KVOpcode::IntMultiply);
        a.emit (KVOpcode::PushInt, { digit });
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::Stop);
    };
    appendDigit ("$widget", 1);
    appendDigit ("$variation", 2);
    appendDigit ("$sysclean", 3);
    a.setGlobalSpaceSize (8);
    a.finish();
    auto& engine = owner.getRuntimeEngine();
    engine.loadProgram (a, {});

    auto addressOf = [&engine] (const juce::String& name)
    {
        int address = -1, extra = 0;
        EXPECT_TRUE (engine.findCallbackFunction (name, address, extra));
        return address;
    };

    auto global = [&engine]
    {
        // Reads the four bytes at the start of the global space, the same integer that the
        // callbacks write at offset 0.
        std::int32_t v = 0;
        engine.readImage (engine.getGlobalBase(), &v, 4);
        return v;
    };

    engine.execute (addressOf ("$sysinit"));
    ASSERT_EQ (global(), 0);

    scheduler.setHolding (true);
    owner.queueCallback (addressOf ("$widget"), "widget");
    EXPECT_EQ (scheduler.getNumHeldJobs(), 1);
    scheduler.setHolding (false);
    owner.queueCallback (addressOf ("$variation"), "variation");
    scheduler.releaseHeldJobs();

    // Jobs run in queue order: once this one has run, both callbacks have.
    juce::WaitableEvent done;
    scheduler.enqueue ([&done] { done.signal(); });
    ASSERT_TRUE (done.wait (5000));
    // The variation first gives 0 * 10 + 2 = 2, then the widget gives 2 * 10 + 1 = 21. The other
    // order would give 12.
    EXPECT_EQ (global(), 21);

    owner.runCallbackNow (addressOf ("$sysclean"), "sysclean");
    // No wait is needed: runCallbackNow has finished the callback on this thread when it returns,
    // and 21 * 10 + 3 = 213.
    EXPECT_EQ (global(), 213);

    // The widget was queued first but stands second: the journal lists a held job where it joins
    // the queue on release.
    EXPECT_EQ (journal.getQueued(), (juce::StringArray { "Rack 1: variation", "Rack 1: widget" }));
    EXPECT_EQ (journal.getImmediate(), juce::StringArray { "Rack 1: sysclean" });

    // A stopped script's callbacks are recorded but run no code.
    owner.stopScript (false);
    owner.queueCallback (addressOf ("$widget"), "widget");
    owner.runCallbackNow (addressOf ("$sysclean"), "sysclean");
    juce::WaitableEvent drained;
    scheduler.enqueue ([&drained] { drained.signal(); });
    // The queued callback has had its turn once this is signalled, so an unchanged 213 means that
    // neither it nor the immediate one ran any code.
    ASSERT_TRUE (drained.wait (5000));
    EXPECT_FALSE (engine.isRunnable());
    EXPECT_EQ (global(), 213);
    // The two from before and the one queued after the stop: being recorded does not depend on the
    // script being runnable.
    EXPECT_EQ (journal.getQueued().size(), 3);
}

TEST (ScriptHost, ASystemFunctionTheOwnerDoesNotProvideFailsTheCompileByName)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (ScriptOwnerKind::gigScript, "Gig");

    // Declared as a system function, called in the initialization: no owner has it.
    const auto result = owner.compileSource ("Function NoSuchHelper(x : Integer) System\n"
                                             "Initialization NoSuchHelper(1) End\n");
    // The declaration itself is valid, as a system function has no body in the script. What fails
    // is finding the function behind it, and the message has to name it so that the script can be
    // corrected.
    EXPECT_EQ (result.status, CompileStatus::failed);
    EXPECT_TRUE (result.message.contains ("NoSuchHelper")) << result.message;
    EXPECT_FALSE (result.message.contains ("Compilation successful")) << result.message;
    EXPECT_FALSE (owner.getRuntimeEngine().hasProgram());

    // The log is polled with the message loop running, because the line may arrive after
    // compileSource has returned.
    EXPECT_TRUE (pumpUntil ([&log] { return log.getLines().joinIntoString ("|").contains ("NoSuchHelper"); }))
        << log.getLines().joinIntoString ("|");
    EXPECT_TRUE (log.getLines().joinIntoString ("|").contains ("Gig (")) << "the log names the script's owner";

    // The same script without the unknown declaration compiles and loads.
    EXPECT_TRUE (owner.compileSource ("var x : Integer\nInitialization x = 1 End\n").succeeded());
    EXPECT_TRUE (owner.getRuntimeEngine().hasProgram());
}

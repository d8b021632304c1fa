// The script host base: compile results, the start order, the callback thread's hold
// and release, the fire guard, timeline and OSC callbacks, and recompiling every
// script.
#include "../system/ScriptOwnerHarness.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include <thread>

using namespace kvtest;

namespace
{
    /** Blocks the script callback thread until released, so that jobs queue up. */
    struct Blocker
    {
        // The constructor returns only once the callback thread is inside the blocking job, so
        // whatever is queued afterwards stays in the queue until the blocker is destroyed. The
        // running job is not counted by getNumQueuedJobs(), which is why a later test expects
        // exactly 1 after one firing.
        explicit Blocker (ScriptCallbackScheduler& s)
        {
            s.enqueue ([this] { started.signal(); release.wait (5000); });
            EXPECT_TRUE (started.wait (5000));
        }

        ~Blocker()  { release.signal(); }

        // Both events reset themselves when a wait succeeds, and a signal sent before the wait is
        // kept, so neither thread has to arrive first.
        juce::WaitableEvent started, release;
    };

    /** Waits until every job queued so far has run. */
    void drain (ScriptCallbackScheduler& s)
    {
        // This relies on jobs running one after another in queue order: the marker job signals
        // only after everything queued before it has finished.
        juce::WaitableEvent done;
        s.enqueue ([&done] { done.signal(); });
        EXPECT_TRUE (done.wait (5000));
    }

    using K = KVScriptManager;
}

// Three status values are told apart here: 2 for a loaded program, 1 for errors and 0 for a source
// with nothing in it.
TEST (ScriptHost, CompileResults)
{
    ScriptCallbackScheduler scheduler;
    TestScriptOwner owner (K::entityRackspace);

    // The success message carries the time of compilation before its fixed ending, so the test
    // compares the ending and looks for the current year instead of matching the whole text.
    auto ok = owner.compileSource ("var x : Integer\n");
    EXPECT_EQ (ok.status, 2);
    EXPECT_TRUE (ok.message.endsWith (": Compilation successful.")) << ok.message;
    EXPECT_TRUE (ok.message.contains (juce::String (juce::Time::getCurrentTime().getYear()))) << ok.message;
    EXPECT_TRUE (owner.getRuntimeEngine().hasProgram());
    EXPECT_TRUE (owner.getCompiledScript().contains ("KVScript"));

    for (auto* empty : { "", "  \n\t " })
    {
        // A valid program is loaded again in each round, so the missing program afterwards proves
        // that compiling an empty or blank source removes the one that was there.
        owner.compileSource ("var x : Integer\n");
        auto r = owner.compileSource (empty);
        EXPECT_EQ (r.status, 0);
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
    EXPECT_EQ (bad.status, 1);
    EXPECT_EQ (bad.line, 12) << bad.message;
    EXPECT_GT (bad.column, 0) << bad.message;
    EXPECT_TRUE (bad.message.contains ("Line")) << bad.message;
    EXPECT_FALSE (owner.getRuntimeEngine().hasProgram());

    // A semantic error: no position in the text is needed to get one.
    auto semantic = owner.compileSource ("Initialization x = 1 End\n");
    // The text is well formed but x is never declared, so the error comes from resolving names. It
    // must still carry a line number, counted from 1.
    EXPECT_EQ (semantic.status, 1);
    EXPECT_GE (semantic.line, 1) << semantic.message;

    // With compiling switched off, even the source that succeeded at the top of this test gives
    // status 1, a fixed message and no program.
    owner.setCompileEnabled (false);
    auto disabled = owner.compileSource ("var x : Integer\n");
    EXPECT_EQ (disabled.status, 1);
    EXPECT_EQ (disabled.message, "Errors found during compilation.");
    EXPECT_FALSE (owner.getRuntimeEngine().hasProgram());
}

// Blocking the callback thread splits the start into two halves: what compileSource does before it
// returns, and what it leaves to the callback thread and the message loop.
TEST (ScriptHost, StartOrder)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (K::entityRackspace);

    {
        // The blocker has to exist before the compile. Otherwise the initialization blocks could
        // already be printing when the checks below expect an empty log.
        Blocker blocker (scheduler);
        auto r = owner.compileSource ("Initialization Print(\"init 0\") End\n"
                                      "Initialization Print(\"init 1\") End\n"
                                      "On Timeline 1:1 Print(\"one\") End\n");
        ASSERT_EQ (r.status, 2) << r.message;

        // "$sysinit" and "$timelineInit" ran here, before any initialization block.
        EXPECT_EQ (owner.getTimelineTable().size(), 1u);
        // "applyStored" is still missing at this point, because stored values must not be applied
        // before the initialization blocks have run.
        EXPECT_EQ (owner.getEvents(), (juce::StringArray { "bind", "started", "resolveOwner" }));
        EXPECT_EQ (owner.getInitializationCallbacks().size(), 2);
        EXPECT_TRUE (log.getLines().isEmpty());
    }

    // Both steps are needed, in this order: the drain lets the two initialization blocks run, and
    // the short message loop then gives "applyStored" the chance to arrive.
    drain (scheduler);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (log.getLines(), (juce::StringArray { "init 0", "init 1" }));
    EXPECT_EQ (owner.getEvents(), (juce::StringArray { "bind", "started", "resolveOwner", "applyStored" }));
}

// Firing order and running order differ on purpose. The beat is fired first but held, the
// activation goes straight into the queue once the hold has ended, and the release then appends
// the beat, which gives "variation" before "beat 3".
TEST (ScriptHost, HeldCallbacksRunAfterTheOnesQueuedAtRelease)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (K::entityRackspace);

    auto r = owner.compileSource ("On BeatChanged(bar : Integer, beat : Integer) Print(\"beat \" + IntToString(bar)) End\n"
                                  "On Activate Print(\"variation\") End\n");
    ASSERT_EQ (r.status, 2) << r.message;
    drain (scheduler);

    {
        // With the thread blocked, both callbacks wait in the queue, so the printed order shows
        // the queue's order and does not depend on timing.
        Blocker blocker (scheduler);
        KVScriptManager::holdCallbacks();
        owner.fireBeatChanged (3, 1);                       // caused by the values applied
        // Ending the hold only stops further callbacks from being held; those already held wait
        // for the separate release. The activation must be queued between the two calls to
        // overtake them.
        KVScriptManager::endCallbackHold();
        owner.queueCallback (owner.activateCallback, "$activate");
        KVScriptManager::releaseHeldCallbacks();
    }

    drain (scheduler);
    EXPECT_EQ (log.getLines(), (juce::StringArray { "variation", "beat 3" }));
    // The journal is static and shared by all owners, so it is emptied here to keep these lines
    // out of other tests.
    KVScriptManager::clearCallbackJournal();
}

TEST (ScriptHost, CompilingAnyScriptDropsQueuedCallbacksOfAll)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner a (K::entityRackspace, "A"), b (K::entityGigScript, "B"), empty (K::entitySong, "Empty");

    ASSERT_EQ (a.compileSource ("On BeatChanged(bar : Integer, beat : Integer) Print(\"A beat\") End\n").status, 2);
    drain (scheduler);

    {
        Blocker blocker (scheduler);
        a.fireBeatChanged (1, 1);
        // An owner that never compiled anything must leave the shared queue alone, so the count of
        // 1 still stands for A's waiting beat.
        empty.stopScript (false);                           // no script: touches nothing
        EXPECT_EQ (scheduler.getNumQueuedJobs(), 1);
        // The count falls to 0 while the blocker still holds the thread, so A's job was removed
        // and not run. Compiling B is enough to drop it, because both owners share one queue.
        ASSERT_EQ (b.compileSource ("var y : Integer\n", false).status, 2);
        EXPECT_EQ (scheduler.getNumQueuedJobs(), 0);
    }

    drain (scheduler);
    EXPECT_FALSE (log.getLines().contains ("A beat"));

    // A keeps its own program when B compiles, and losing the queued job must not leave its beat
    // callback unable to fire again.
    a.fireBeatChanged (2, 1);
    drain (scheduler);
    EXPECT_TRUE (log.getLines().contains ("A beat"));
}

// A slot holds a callback address, or -1 for none. Taking it parks the slot at -1 and hands out
// the address with a token, and restoring puts the address back only if nothing was assigned to
// the slot in between.
TEST (ScriptHost, TheFireGuardNeverRestoresAnOlderProgramsAddress)
{
    K::CallbackSlot slot;
    EXPECT_EQ ((int) slot, -1);

    int address;
    std::uint64_t token;
    EXPECT_FALSE (slot.take (address, token));

    slot = 10;
    ASSERT_TRUE (slot.take (address, token));
    EXPECT_EQ (address, 10);
    EXPECT_EQ ((int) slot, -1);

    // The failed take gets a token variable of its own, so that the first token stays intact for
    // the restore below, which brings back 10.
    std::uint64_t second;
    EXPECT_FALSE (slot.take (address, second));             // a second firing meanwhile is dropped
    slot.restore (token);
    EXPECT_EQ ((int) slot, 10);

    // A new program is bound while the callback is being handed over.
    ASSERT_TRUE (slot.take (address, token));
    slot = 20;
    // The token belongs to the binding of 10, so the restore is ignored and 20 stays. Writing 10
    // back would make the new program run at an address of the old one.
    slot.restore (token);
    EXPECT_EQ ((int) slot, 20);

    // The program is reset (no such callback any more) meanwhile.
    ASSERT_TRUE (slot.take (address, token));
    // A parked slot already reads -1, so its value alone cannot show that it was reset. The
    // assignment must therefore outdate the token even though the number does not change.
    slot = -1;
    slot.restore (token);
    EXPECT_EQ ((int) slot, -1);
}

// This races three firing threads against twenty recompiles, to show that a firing which began
// under one program cannot write its address into the slot of the next.
TEST (ScriptHost, FiringFromManyThreadsWhileRecompiling)
{
    ScriptCallbackScheduler scheduler;
    TestScriptOwner owner (K::entityRackspace);
    const juce::String withBeat ("On BeatChanged(bar : Integer, beat : Integer) End\n");
    ASSERT_EQ (owner.compileSource (withBeat).status, 2);

    std::atomic<bool> stop { false };
    std::vector<std::thread> firers;

    for (int t = 0; t < 3; ++t)
        firers.emplace_back ([&] { while (! stop) owner.fireBeatChanged (1, 1); });

    for (int i = 0; i < 20; ++i)
    {
        // Even rounds load a program without the beat callback and odd rounds one with it, so the
        // slot's correct value changes each time.
        ASSERT_EQ (owner.compileSource (i % 2 == 0 ? juce::String ("var x : Integer\n") : withBeat).status, 2);
        // The program's own address (the slot itself may be parked by a firer now).
        int expected = -1, extraData = 0;

        // In even rounds expected stays -1, so a late restore of the earlier address shows up as a
        // mismatch. In odd rounds the address is read from the engine, not from the slot.
        if (i % 2 != 0)
        {
            EXPECT_TRUE (owner.getRuntimeEngine().findCallbackFunction ("$beatchanged", expected, extraData));
        }

        // Whatever the firers do, the slot holds this program's address (or -1 while a
        // firing is being handed over), never the previous program's.
        for (int k = 0; k < 50; ++k)
        {
            // The slot is read once into a local, because a firer may change it between the two
            // comparisons. Fifty reads give a late restore time to appear.
            const int now = owner.getSystemCallbackAddress (K::beatChangedCallbackIndex);
            EXPECT_TRUE (now == expected || now == -1) << now << " " << expected;
        }
    }

    // The threads use the owner and the flag by reference, so they must be stopped and joined
    // before either goes out of scope.
    stop = true;

    for (auto& t : firers)
        t.join();

    drain (scheduler);
}

TEST (ScriptHost, TimelineEntries)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (K::entityRackspace);

    ASSERT_EQ (owner.compileSource ("On Timeline 1:1 Print(\"one\") 5:1 Print(\"five\") End\n").status, 2);
    drain (scheduler);
    EXPECT_FALSE (owner.isTimelineEveryBeat());

    for (int bar = 1; bar <= 6; ++bar)
        owner.fireTimelineEvent (bar, 1);

    // Bar 1 has an entry, but only for beat 1, so beat 2 must print nothing. Of the seven firings
    // only 1:1 and 5:1 match.
    owner.fireTimelineEvent (1, 2);
    drain (scheduler);
    EXPECT_EQ (log.getLines(), (juce::StringArray { "one", "five" }));

    log.clear();
    ASSERT_EQ (owner.compileSource ("var n : Integer\nOn Timeline(bar : Integer, beat : Integer) EveryBeat\n"
                                    "  Prolog n = n + 1 Print(IntToString(bar) + \":\" + IntToString(beat)) End\n"
                                    "  1:1 Print(\"one\")\nEnd\n").status, 2);
    drain (scheduler);
    EXPECT_TRUE (owner.isTimelineEveryBeat());

    // No entry exists for 2:3, so the printed position can come only from the prolog, which
    // EveryBeat runs on beats without an entry too.
    owner.fireTimelineEvent (2, 3);
    drain (scheduler);
    EXPECT_TRUE (log.getLines().contains ("2:3")) << log.getLines().joinIntoString ("|");
}

TEST (ScriptHost, OSCCallbacksAreRegisteredAndRemoved)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner owner (K::entityGigScript);

    ASSERT_EQ (owner.compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/a\", \"/b\" Print(\"osc\") End\n").status, 2);
    EXPECT_NE (owner.getOSCRegistrationId(), -1);

    // The address is answered by the realtime lookup alone; the ordinary lookup returns null for
    // it, so one message is not handled twice.
    auto handler = owner.handleRealtimeMessage ("/b");
    ASSERT_TRUE (handler != nullptr);
    EXPECT_TRUE (owner.handleMessage ("/b") == nullptr);

    juce::OSCMessage message ("/b");
    message.addInt32 (5);
    handler (message);
    drain (scheduler);
    EXPECT_EQ (log.getLines(), juce::StringArray { "osc" }) << log.getLines().joinIntoString ("|");

    // Another owner's handler tables are its own.
    TestScriptOwner other (K::entityGigScript);
    EXPECT_TRUE (other.handleRealtimeMessage ("/b") == nullptr);

    // Compiling an empty source removes the program, and with it both the registration, whose id
    // returns to -1, and the handlers.
    owner.compileSource ("");
    EXPECT_EQ (owner.getOSCRegistrationId(), -1);
    EXPECT_TRUE (owner.handleRealtimeMessage ("/a") == nullptr);

    // A handler taken before the owner is gone does nothing afterwards.
    ASSERT_EQ (owner.compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/a\" Print(\"late\") End\n").status, 2);
    handler = owner.handleRealtimeMessage ("/a");
    {
        TestScriptOwner* gone = new TestScriptOwner (K::entityGigScript);
        ASSERT_EQ (gone->compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/g\" Print(\"gone\") End\n").status, 2);
        // The handler is fetched while its owner is alive and called after the deletion, so it has
        // to notice by itself that the owner is gone.
        auto goneHandler = gone->handleRealtimeMessage ("/g");
        delete gone;
        goneHandler (juce::OSCMessage ("/g"));
    }
    // A job queued by mistake would print only when it runs, so the queue is drained before the
    // log is checked for "gone".
    drain (scheduler);
    EXPECT_FALSE (log.getLines().contains ("gone"));
}

TEST (ScriptHost, SourceLocationsOfRunTimeErrors)
{
    TestScriptOwner owner (K::entityRackspace);
    KVScriptManager::setKeepLineInfoAtRuntime (false);
    owner.addSourceLineInfo (10, "Main", 5);
    // Address 14 lies after the entry added for 10, yet with line information switched off the
    // lookup answers with the fixed text and not with a place in "Main".
    EXPECT_EQ (owner.getSourceLocationText (14), "No source information available - check KVScript options");
}

TEST (ScriptHost, RecompilingEveryScriptFromAnotherThread)
{
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    TestScriptOwner a (K::entityRackspace, "Alpha"), b (K::entityGigScript, "Beta"), none (K::entitySong, "NoScript");
    a.setSource ("var x : Integer\n");
    b.setSource ("var y : Integer z\n");

    std::atomic<bool> finished { false };
    // Beta's source has a stray z and cannot compile. The run must log it, go on to "Done" and
    // leave Alpha with a program, while the owner without a source is not mentioned.
    std::thread other ([&] { KVScriptManager::recompileScriptsOnMessageThread (true); finished = true; });

    // The compiling is done on the message thread, which is this one, so the loop must keep
    // turning until the other thread is finished. Joining at once would leave nobody to do the
    // work.
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    other.join();

    const auto lines = log.getLines();
    EXPECT_TRUE (lines.contains ("Recompiling scripts"));
    EXPECT_TRUE (lines.contains ("   Compiling Alpha"));
    EXPECT_TRUE (lines.contains ("   Compiling Beta"));
    EXPECT_FALSE (lines.contains ("   Compiling NoScript"));
    EXPECT_TRUE (lines.contains ("   Done "));
    EXPECT_TRUE (a.getRuntimeEngine().hasProgram());
    EXPECT_FALSE (b.getRuntimeEngine().hasProgram());
}

TEST (ScriptHost, TheCallbackJournalKeepsOnlyTheMostRecentLines)
{
    KVScriptManager::clearCallbackJournal();
    TestScriptOwner owner (K::entityRackspace, "Long gig");
    const int extra = 5;

    // A held stretch in the middle, released in order behind the ones before it.
    for (int i = 0; i < K::callbackJournalCapacity + extra; ++i)
    {
        // Entries #100 to #110 are held and released right after #110 is queued. Nothing is queued
        // between the end of the hold and the release, so they land between #99 and #111.
        if (i == 100)
            KVScriptManager::holdCallbacks();

        owner.queueCallback (1, "#" + juce::String (i));

        if (i == 110)
        {
            KVScriptManager::endCallbackHold();
            KVScriptManager::releaseHeldCallbacks();
        }
    }

    const auto lines = KVScriptManager::getCallbackJournal();
    ASSERT_EQ (lines.size(), K::callbackJournalCapacity);
    // Five entries more than the capacity are queued, so #0 to #4 are pushed out and the oldest
    // line left is #5.
    EXPECT_EQ (lines[0], "Long gig: #" + juce::String (extra));
    EXPECT_EQ (lines[lines.size() - 1], "Long gig: #" + juce::String (K::callbackJournalCapacity + extra - 1));

    // Each number must be one higher than the number before it, which shows that the held stretch
    // neither lost, repeated nor moved a line.
    for (int i = 1; i < lines.size(); ++i)
        ASSERT_EQ (lines[i].fromFirstOccurrenceOf ("#", false, false).getIntValue(),
                   lines[i - 1].fromFirstOccurrenceOf ("#", false, false).getIntValue() + 1) << i;

    // Callbacks run at once are kept in a journal of their own, with the same limit on its length.
    for (int i = 0; i < K::callbackJournalCapacity + extra; ++i)
        owner.runCallbackNow (1, "now");

    EXPECT_EQ (KVScriptManager::getImmediateCallbackJournal().size(), K::callbackJournalCapacity);
    KVScriptManager::clearCallbackJournal();
}

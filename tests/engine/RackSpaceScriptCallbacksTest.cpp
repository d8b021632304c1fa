// A rackspace script's own callbacks ("$activate", "$deactivate", "$sysclean",
// "$variation", "$tempochanged" and the global rackspace's "$rackspace"): resolved
// from the compiled program, queued with their arguments, and kept across a
// recompile that happens while one of them is being handed over.
#include "EngineTestEnvironment.h"
#include "RackSpaceScriptFixture.h"
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "base/StatusMessages.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "scripthost/GigScript.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
    void drain()   { kvtest::drainScriptCallbacks(); }

    KVScriptManager::CompileResult compile (RackSpace& r, const juce::String& source)
    {
        return kvtest::compileRackspaceScript (r, source);
    }

    // Asks the engine for the address in the compiled program instead of reading the slot, so that
    // tests can compare the two; -1 means the program has no such callback, the same value an
    // empty slot reads.
    int addressOf (RackSpace& r, const juce::String& callbackName)
    {
        int address = -1, extraData = 0;
        return r.getScriptOwner().getRuntimeEngine().findCallbackFunction (callbackName, address, extraData) ? address : -1;
    }

    // Every callback once, in two layouts, so that each callback sits at a different
    // address in the second program. A global rackspace has "$rackspace" but neither
    // "$activate" nor "$deactivate".
    juce::String firstProgram (bool global)
    {
        return juce::String (global ? "On Rackspace(oldR : Integer, newR : Integer) End\n"
                                    : "On Activate End\nOn Deactivate End\n")
             + "On Variation(oldV : Integer, newV : Integer) End\n"
               "On TempoChanged(bpm : Double) End\n";
    }

    juce::String secondProgram (bool global)
    {
        // Pad takes space ahead of the callbacks and their order is turned round, so that
        // "$tempochanged", for instance, goes from last place to first but now sits behind Pad.
        return juce::String ("var a, b : Integer\n"
                             "Function Pad() a = 1 b = 2 a = b + 3 b = a * 4 End\n"
                             "On TempoChanged(bpm : Double) a = 3 End\n"
                             "On Variation(oldV : Integer, newV : Integer) a = oldV b = newV End\n")
             + (global ? "On Rackspace(oldR : Integer, newR : Integer) a = oldR b = newR End\n"
                       : "On Deactivate a = 4 End\nOn Activate b = 5 End\n")
             + "Initialization a = 0 End\n";
    }

    using Slot = KVScriptManager::CallbackSlot;
}

TEST (RackSpaceScriptCallbacks, ARecompileWhileACallbackIsHandedOverKeepsTheNewProgramsAddress)
{
    kvtest::EngineTestEnvironment env;
    auto& scheduler = env.scheduler;
    RackSpace rack (env.context(), "Stage");
    GlobalRackspace global (env.context());

    // The slot is given as a function because the owner is picked only when the case runs; it has
    // to return a reference, since take and restore must act on the owner's own slot and not on a
    // copy.
    struct Case
    {
        const char* callbackName;
        bool inGlobal;
        std::function<Slot& (RackSpace&)> slot;
    };

    const Case cases[] =
    {
        { "$activate",      false, [] (RackSpace& r) -> Slot& { return r.getScriptOwner().activateCallback; } },
        { "$deactivate",    false, [] (RackSpace& r) -> Slot& { return r.getScriptOwner().deactivateCallback; } },
        { "$variation",     false, [] (RackSpace& r) -> Slot& { return r.getScriptOwner().getVariationChangedCallback(); } },
        { "$tempochanged",  false, [] (RackSpace& r) -> Slot& { return r.getScriptOwner().getTempoChangedCallback(); } },
        { "$variation",     true,  [] (RackSpace& r) -> Slot& { return r.getScriptOwner().getVariationChangedCallback(); } },
        { "$tempochanged",  true,  [] (RackSpace& r) -> Slot& { return r.getScriptOwner().getTempoChangedCallback(); } },
        { "$rackspace",     true,  [] (RackSpace& r) -> Slot& { return static_cast<GlobalRackspace&> (r).rackspaceCallback; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.callbackName) + (c.inGlobal ? " (global)" : ""));
        RackSpace& owner = c.inGlobal ? global : rack;
        // The case before may have left this owner with a program that has no callbacks, so every
        // case starts by compiling the first program.
        const auto first = compile (owner, firstProgram (c.inGlobal));
        ASSERT_EQ (first.status, CompileStatus::succeeded) << first.message;
        auto& slot = c.slot (owner);
        const int oldAddress = addressOf (owner, c.callbackName);
        ASSERT_GE (oldAddress, 0);
        EXPECT_EQ ((int) slot, oldAddress);

        // A firing has parked the address when the script is recompiled.
        int taken;
        // take hands out the address together with a token and leaves the slot parked; restore
        // wants that same token back.
        std::uint64_t token;
        ASSERT_TRUE (slot.take (taken, token));
        EXPECT_EQ (taken, oldAddress);

        const auto second = compile (owner, secondProgram (c.inGlobal));
        ASSERT_EQ (second.status, CompileStatus::succeeded) << second.message;
        const int newAddress = addressOf (owner, c.callbackName);
        ASSERT_GE (newAddress, 0);
        // If both programs put the callback at the same address, the check after restore could not
        // tell the old one from the new.
        ASSERT_NE (newAddress, oldAddress);

        // The token dates from before the recompile, so restoring must not bring back the taken
        // address: if 10 was taken and the new program has the callback at 40, the slot has to
        // read 40.
        slot.restore (token);
        EXPECT_EQ ((int) slot, newAddress);

        // And the same when the new program has no such callback.
        ASSERT_TRUE (slot.take (taken, token));
        // The slot is parked with the second program's address and this program has no callback at
        // all, so the restore must leave -1.
        ASSERT_EQ (compile (owner, "var nothing : Integer\n").status, CompileStatus::succeeded);
        slot.restore (token);
        EXPECT_EQ ((int) slot, -1);
    }

    // Firing from other threads while the script is recompiled again and again: the
    // slots only ever hold the current program's address (or -1 while parked).
    std::atomic<bool> stop { false };
    std::vector<std::thread> firers;
    // Each firing parks its slot for a moment while the compiles below go on. The lambdas use stop
    // and rack by reference, so both must outlive the two threads.
    firers.emplace_back ([&] { for (int i = 0; ! stop; ++i) rack.getScriptOwner().runVariationChangedCallback (i, i + 1); });
    firers.emplace_back ([&] { while (! stop) rack.getScriptOwner().runTempoChangedCallback (120.0); });

    // Even rounds compile the first program and odd ones the second, so the addresses change in
    // every round; the last round, i = 19, leaves the second program in place.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ (compile (rack, i % 2 == 0 ? firstProgram (false) : secondProgram (false)).status, CompileStatus::succeeded);
        // Only this thread compiles, so the two addresses hold until the next round.
        const int variation = addressOf (rack, "$variation"), tempo = addressOf (rack, "$tempochanged");

        for (int k = 0; k < 50; ++k)
        {
            // Each slot is read once into an int, because a firing may change it between the check
            // and the message.
            const int v = rack.getScriptOwner().getVariationChangedCallback(), t = rack.getScriptOwner().getTempoChangedCallback();
            EXPECT_TRUE (v == variation || v == -1) << v << " " << variation;
            EXPECT_TRUE (t == tempo || t == -1) << t << " " << tempo;
        }
    }

    stop = true;

    for (auto& t : firers)
        t.join();

    // With the firers joined nothing is being handed over any more, so -1 is no longer allowed.
    EXPECT_EQ ((int) rack.getScriptOwner().getVariationChangedCallback(), addressOf (rack, "$variation"));
    EXPECT_EQ ((int) rack.getScriptOwner().getTempoChangedCallback(), addressOf (rack, "$tempochanged"));
    // Callbacks the firers queued may still be waiting, so they are run while the rackspaces
    // exist.
    drain();
    env.journal.clear();
}

TEST (RackSpaceScriptCallbacks, CallbacksRunWithTheirArgumentsAndAreHandedBack)
{
    kvtest::EngineTestEnvironment env;
    auto& scheduler = env.scheduler;
    kvtest::ScriptLogCapture log;
    GlobalRackspace global (env.context());
    RackSpace r (env.context(), "Stage");

    ASSERT_EQ (compile (r, "On Variation(oldV : Integer, newV : Integer) Print(\"variation \" + IntToString(oldV) + \" \" + IntToString(newV)) End\n"
                           "On TempoChanged(bpm : Double) Print(\"tempo \" + DoubleToString(bpm, 1)) End\n"
                           "On Activate Print(\"activate\") End\n"
                           "On Deactivate Print(\"deactivate\") End\n").status, CompileStatus::succeeded);
    ASSERT_EQ (compile (global, "On Rackspace(oldR : Integer, newR : Integer) Print(\"rackspace \" + IntToString(oldR) + \" \" + IntToString(newR)) End\n"
                                "On Variation(oldV : Integer, newV : Integer) Print(\"global variation \" + IntToString(newV)) End\n").status, CompileStatus::succeeded);
    drain();
    log.clear();

    // The global rackspace's script names its own kind in its messages.
    EXPECT_EQ (global.getScriptOwner().getMessagePrefix(), "GLOBAL RACKSPACE (GlobalRackspace) - ");
    EXPECT_EQ (r.getScriptOwner().getMessagePrefix(), "Stage (Rackspace) - ");

    // The firings mix two rackspaces, yet the expected lines keep the order of the calls: the
    // callbacks of both scripts go through one queue.
    r.activate (true);
    r.getScriptOwner().runVariationChangedCallback (0, 2);
    r.getScriptOwner().runTempoChangedCallback (132.5);
    global.runRackspaceChangedCallback (3, 1);
    global.getScriptOwner().runVariationChangedCallback (2, 0);
    r.deactivate (true, false);
    drain();

    EXPECT_EQ (log.getLines(), (juce::StringArray { "activate", "variation 0 2", "tempo 132.5", "rackspace 3 1",
                                                    "global variation 0", "deactivate" }));

    // Every address is handed back after its firing.
    EXPECT_EQ ((int) r.getScriptOwner().activateCallback, addressOf (r, "$activate"));
    EXPECT_EQ ((int) r.getScriptOwner().deactivateCallback, addressOf (r, "$deactivate"));
    EXPECT_EQ ((int) r.getScriptOwner().getVariationChangedCallback(), addressOf (r, "$variation"));
    EXPECT_EQ ((int) r.getScriptOwner().getTempoChangedCallback(), addressOf (r, "$tempochanged"));
    EXPECT_EQ ((int) global.rackspaceCallback, addressOf (global, "$rackspace"));

    // Stopping the script forgets them.
    r.getScriptOwner().stopScript (true);
    EXPECT_EQ ((int) r.getScriptOwner().getVariationChangedCallback(), -1);
    EXPECT_EQ ((int) r.getScriptOwner().getTempoChangedCallback(), -1);
}

TEST (RackSpaceScriptCallbacks, TheGigScriptHearsRackspaceAndVariationSwitchesBeforeTheGlobalRackspace)
{
    kvtest::EngineTestEnvironment env;
    auto& scheduler = env.scheduler;
    kvtest::ScriptLogCapture log;
    auto& gig = *env.gig;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);
    gig.addNewRackspace ("A", true);
    gig.addNewRackspace ("B", true);
    gig.getRackspace (1)->variations().addVariation ("Two");

    GigScript gigScript;
    gigScript.setSource ("On Rackspace(oldR : Integer, newR : Integer) Print(\"gig rackspace \" + IntToString(oldR) + \" \" + IntToString(newR)) End\n"
                         "On Variation(oldV : Integer, newV : Integer) Print(\"gig variation \" + IntToString(oldV) + \" \" + IntToString(newV)) End\n");
    KVScriptManager::CompileResult result;
    gigScript.compile (result, true);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // The global script has no variation callback, so the variation lines in the log can only come
    // from the gig script.
    ASSERT_EQ (compile (*gig.getGlobalRackspace(),
                        "On Rackspace(oldR : Integer, newR : Integer) Print(\"global rackspace \" + IntToString(newR)) End\n").status, CompileStatus::succeeded);
    // The gig script is a local that is destroyed before env, so it has to be detached again at
    // the end of the test.
    env.attachGigParts (nullptr, &gigScript);
    drain();
    log.clear();

    // The first switch starts with no rackspace active, which the scripts see as -1; passing -1 as
    // the variation brings no variation callback.
    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));
    // This one call changes both: the gig script hears variation 0 to 1, then rackspace 0 to 1,
    // and the global script follows.
    ASSERT_TRUE (gig.switchToRackspace (1, 1, true, nullptr));
    // Rackspace 1 is already active, so only the variation changes, from 1 to 0, and no rackspace
    // callback runs.
    ASSERT_TRUE (gig.switchToRackspace (1, 0, true, nullptr));
    drain();

    EXPECT_EQ (log.getLines(), (juce::StringArray { "gig rackspace -1 0", "global rackspace 0",
                                                    "gig variation 0 1", "gig rackspace 0 1", "global rackspace 1",
                                                    "gig variation 1 0" }));

    env.attachGigParts (nullptr, nullptr);
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
    gig.deleteBackgroundRackspace();
}

TEST (RackSpaceScriptCallbacks, RecompileAllCompilesEveryScriptOfTheGigAndConfirmsOnTheStatusLine)
{
    // The performer's "Recompile All Scripts" from any thread: every rackspace, the
    // global one and the gig script are compiled again, and the status line confirms it
    // once all are done. A recompile after a rig or option change (not forced) also
    // says on the status line where the details are.
    kvtest::EngineTestEnvironment env;
    kvtest::ScriptLogCapture log;
    juce::StringArray status;
    // The handler writes to a local, so it is taken out again before the test ends.
    setStatusLine ([&status] (const juce::String& text, bool) { status.add (text); });

    auto& gig = *env.gig;
    gig.recreateGlobalRackspace (-1);
    gig.addNewRackspace ("A", true);
    gig.addNewRackspace ("B", true);
    ASSERT_EQ (compile (*gig.getRackspace (0), "var a : Integer\nInitialization a = 1 End\n").status, CompileStatus::succeeded);
    ASSERT_EQ (compile (*gig.getRackspace (1), "var b : Integer\n").status, CompileStatus::succeeded);
    ASSERT_EQ (compile (*gig.getGlobalRackspace(), "var g : Integer\n").status, CompileStatus::succeeded);
    GigScript gigScript;
    // Only a source is set here; the recompile is what first compiles this script, which makes
    // four in all with the two rackspaces and the global one.
    gigScript.setSource ("var s : Integer\n");
    drain();
    log.clear();

    // Plays the message thread while the job runs elsewhere: it keeps dispatching in slices of 10
    // ms until the job ends. Just joining would block this thread, and a job that waits for a
    // message to be handled here would then never finish.
    const auto runOnAnotherThread = [] (std::function<void()> job)
    {
        std::atomic<bool> finished { false };
        std::thread other ([&] { job(); finished = true; });

        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        other.join();
        // Messages posted just before the job ended get another 20 ms to be delivered.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    runOnAnotherThread ([] { GigManager::recompileAllScripts(); });
    drain();

    const auto lines = log.getLines();
    EXPECT_TRUE (lines.contains ("Recompiling scripts"));

    int compiled = 0, done = 0;
    for (auto& line : lines)
    {
        compiled += line.startsWith ("   Compiling ") ? 1 : 0;
        // This line must match exactly, with three spaces before the word and one after it, while
        // the compile lines above are known by their start.
        done += line == "   Done " ? 1 : 0;
    }

    EXPECT_EQ (compiled, 4) << lines.joinIntoString ("|");
    EXPECT_EQ (done, 4) << lines.joinIntoString ("|");
    ASSERT_FALSE (status.isEmpty());
    EXPECT_EQ (status[status.size() - 1], juce::String (statusInfoPrefix) + "All scripts recompiled");
    EXPECT_FALSE (status.joinIntoString ("|").contains ("open the log window")) << "the performer asked for it";

    status.clear();
    runOnAnotherThread ([] { KVScriptManager::recompileScriptsOnMessageThread (false); });
    // The whole list is compared, so a recompile that is not forced must give this single line and
    // no confirmation at the end.
    EXPECT_EQ (status, (juce::StringArray { juce::String (statusInfoPrefix) + "Recompiling scripts - open the log window for details " }));

    setStatusLine (nullptr);
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
}

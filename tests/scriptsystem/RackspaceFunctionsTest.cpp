// Rackspace and variation functions on a gig of three rackspaces: names, counts and
// tempos, the switches made on the script's thread and the posted ones, and the
// refusals in setlist mode.
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "MessagePump.h"
#include "ScriptThreadWait.h"

using namespace kvtest;

namespace
{
// Compiles small gig scripts against a real gig, then checks where the gig stands and what the
// script logged. The fixture builds three rackspaces, the first with three variations, and hands
// the engine context to the script owner. run() compiles a body, waits for the script thread and
// then pumps messages, so that direct and posted switches are both done when where() is read. The
// gig lasts for a whole test, so each run starts from the position the run before it left.
struct RackspaceFunctions : ::testing::Test
{
    EngineTestEnvironment env;
    ScriptLogCapture log;
    TestScriptOwner gigScript { ScriptOwnerKind::gigScript, "Gig" };

    RackspaceFunctions()
    {
        for (auto* name : { "Piano", "Strings", "Organ" })
            env.gig->addNewRackspace (name, true);

        // A new rackspace already has one variation, so these two get the indexes 1 and 2:
        // rackspace 0 ends up with three variations, the others with one each.
        for (auto* v : { "Verse", "Chorus" })
            rack (0).variations().addVariation (v);

        env.gig->switchToRackspace (0, 0, false, nullptr);
        gigScript.useEngineContext (env.context());
        pump (20);
    }

    // Some tests turn setlist mode on and leave it on; it is put back here while the environment
    // still exists.
    ~RackspaceFunctions() override   { env.context().setSetlistMode (false); }

    RackSpace& rack (int i)   { return *env.gig->getRackspace (i); }

    /** Runs the body as the gig script's initialization, then whatever it posted. */
    juce::String run (const juce::String& body)
    {
        log.clear();
        const auto result = gigScript.compileSource ("Initialization\n" + body + "\nEnd\n");
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        // The script has to finish on its thread before the pump, or a switch it posts could
        // arrive after the log and the position have been read.
        waitForScriptThread();
        pump (50);
        return log.getLines().joinIntoString ("|");
    }

    std::pair<int, int> where()   { return { env.gig->getCurrentRackspaceIndex(), env.gig->getCurrentRackspace()->variations().getCurrentVariationIndex() }; }
};
} // namespace

TEST_F (RackspaceFunctions, NamesCountsAndIndexes)
{
    // Rackspace lookup by name minds case: Organ gives 2, organ gives -1. A variation index past
    // the end (3 of 3) silently gives an empty name, while a bad rackspace index also logs a
    // refusal. The three refusals stand before the last printed line because the arguments are
    // worked out before Print runs; the script carries on and prints []0.
    EXPECT_EQ (run ("Print(IntToString(GetRackspaceCount()) + \" \" + IntToString(GetCurrentRackspaceIndex()))\n"
                    "Print(GetRackspaceNameAtIndex(1) + \" \" + IntToString(GetRackspaceIndex(\"Organ\")) + \" \" + IntToString(GetRackspaceIndex(\"organ\")))\n"
                    "Print(IntToString(GetVariationCount()) + \" \" + IntToString(GetCurrentVariation()) + \" \" + GetVariationName(2) + \"[\" + GetVariationName(3) + \"]\")\n"
                    "Print(GetVariationNameForRackspaceAtIndex(0, 1) + \" \" + IntToString(GetVariationCountForRackspaceAtIndex(2)))\n"
                    "Print(\"[\" + GetRackspaceNameAtIndex(-1) + GetVariationNameForRackspaceAtIndex(9, 0) + \"]\" + IntToString(GetVariationCountForRackspaceAtIndex(3)))"),
               "3 0|Strings 2 -1|3 0 Chorus[]|Verse 1|"
               "GetRackspaceNameAtIndex() cannot be called at this time.|"
               "GetVariationNameForRackspaceAtIndex() cannot be called at this time.|"
               "GetVariationCountForRackspaceAtIndex() cannot be called at this time.|[]0");
}

TEST_F (RackspaceFunctions, ARackspacesOwnTempo)
{
    struct Case { double bpm; float stored; };
    // The order of the cases counts, as they all set the same rackspace. Both ends, 20 and 640,
    // are accepted. 19.99 is ignored rather than clamped to 20, so the 640 of the case before it
    // stays, and 133.3 at the end shows that a valid tempo still gets through.
    const Case cases[] = { { 20.0, 20.0f }, { 640.0, 640.0f }, { 19.99, 640.0f }, { 640.5, 640.0f }, { 133.3, 133.3f } };

    for (auto& c : cases)
    {
        log.clear();
        const auto result = compileRackspaceScript (rack (0), "Initialization UpdateRackspaceBPM(" + juce::String (c.bpm) + ")"
                                                              " Print(DoubleToString(GetRackspaceBPM(), 1) + GetRackspaceName()) End\n");
        ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
        waitForScriptThread();
        pump (20);
        EXPECT_EQ (rack (0).getSettings().bpm, c.stored) << c.bpm;
        EXPECT_EQ (log.getLines().joinIntoString ("|"), juce::String (c.stored, 1) + "Piano");
    }
}

TEST_F (RackspaceFunctions, VariationSwitchesOnTheScriptsThread)
{
    run ("SetVariation(2)");
    EXPECT_EQ (where(), std::make_pair (0, 2));
    run ("NextVariation()");
    EXPECT_EQ (where(), std::make_pair (0, 2)) << "the last variation does not move on to the next rackspace";
    // Two steps back in one script, one by each function: 2 to 1 to 0.
    run ("PreviousVariation() SwitchToPrevVariation()");
    EXPECT_EQ (where(), std::make_pair (0, 0));
    run ("PreviousVariation()");
    EXPECT_EQ (where(), std::make_pair (0, 0));
    // With three variations, index 7 is ignored and not clamped: a clamp would have ended on 2.
    run ("SetVariation(7)");
    EXPECT_EQ (where(), std::make_pair (0, 0));
}

TEST_F (RackspaceFunctions, RackspaceSwitches)
{
    run ("NextRackspace()");
    EXPECT_EQ (where(), std::make_pair (1, 0));
    run ("SwitchToRackspace(0, -1)");
    EXPECT_EQ (where(), std::make_pair (0, 0)) << "-1 keeps the target's own variation";
    run ("SwitchToRackspace(0, 1)");
    EXPECT_EQ (where(), std::make_pair (0, 1));
    run ("SwitchToRackspaceByName(\"Organ\", 0)");
    EXPECT_EQ (where(), std::make_pair (2, 0));
    // The empty log shows that neither the unknown name nor the step past the last rackspace is
    // reported.
    EXPECT_EQ (run ("SwitchToRackspaceByName(\"organ\", 0) NextRackspace()"), "");
    EXPECT_EQ (where(), std::make_pair (2, 0)) << "no such name; no rackspace after the last";
    run ("PreviousRackspace() SwitchToPrevRack()");
    EXPECT_EQ (where(), std::make_pair (0, 0));
}

TEST_F (RackspaceFunctions, SetlistModeRefusesTheSwitches)
{
    env.context().setSetlistMode (true);

    // Five calls give three lines, so two of them are turned away silently. A refusal does not end
    // the script, as lines from later calls follow the first.
    const auto out = run ("SetVariation(2)\nSwitchToRackspace(1, 0)\nSwitchToRackspaceByName(\"Organ\", 0)\nNextRackspace()\nNextVariation()");
    EXPECT_EQ (out, "Switching variations only allowed in rackspace mode: |"
                    "Rackspace switching only allowed in rackspace view: |"
                    "Rackspace switching only allowed in rackspace view: ");
    EXPECT_EQ (where(), std::make_pair (0, 0));

    run ("SwitchToPreset(2)");
    EXPECT_EQ (where(), std::make_pair (0, 2)) << "the old variation switch is not refused";
}

TEST_F (RackspaceFunctions, MovesLookupsAndStepping)
{
    EXPECT_EQ (run ("Print(IntToString(GetRackspaceIndexFromProgramChange(2, 0, 0)))"), "-1")
        << "only assigned program changes count, though rackspace 2 exists";
    // The lookup for 5, 1, 2 gives rackspace 1 and the swapped 5, 2, 1 gives -1, printed together
    // as 1-1: the last two numbers are not interchangeable.
    env.gig->assignProgramChange (1, 0, 5, 1, 2, true);
    EXPECT_EQ (run ("Print(IntToString(GetRackspaceIndexFromProgramChange(5, 1, 2)) + IntToString(GetRackspaceIndexFromProgramChange(5, 2, 1)))"), "1-1");

    run ("Next()");
    EXPECT_EQ (where(), std::make_pair (0, 1));
    run ("Previous()");
    EXPECT_EQ (where(), std::make_pair (0, 0));

    run ("MoveRackspace(0, 2)");
    EXPECT_EQ (rack (2).getRackspaceName(), "Piano");
    EXPECT_EQ (env.gig->getCurrentRackspace()->getRackspaceName(), "Piano") << "the current rackspace stays selected";

    env.context().setSetlistMode (true);
    // Read here rather than written as a fixed pair, because the move has changed the index of the
    // current rackspace from 0 to 2.
    const auto before = where();
    run ("Next()");
    EXPECT_EQ (where(), before) << "setlist mode: songs step, not variations";
}

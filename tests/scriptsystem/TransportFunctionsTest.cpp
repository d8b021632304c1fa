// Tempo, time signature, play head, transpose and metronome from a script, against the
// gig manager of a test engine with its background rackspace.
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "scriptsystem/SystemFunctionFamilies.h"

#include "MessagePump.h"

using namespace kvtest;

namespace
{
// Each test gets a fresh environment, but scripts run within one test share its gig manager, so a
// value set by one call to run is still there for the next.
struct TransportFunctions : ::testing::Test
{
    EngineTestEnvironment env;

    // Passing the environment's context makes the script act on env.gig, which the tests then
    // inspect directly. Printed lines come back joined by a bar.
    juce::String run (const juce::String& body)
    {
        return printedBy (body, {}, &env.context());
    }
};
} // namespace

TEST_F (TransportFunctions, TempoIsClampedAndReadBackAsAFloat)
{
    struct Case { const char* argument; double tempo; };
    // Tempos are held between 20 and 640. 120.1 passes through a float, so the exact comparison
    // needs the widened float, not the double 120.1.
    const Case cases[] = { { "10.0", 20.0 }, { "1000.0", 640.0 }, { "-1.0", 20.0 }, { "120.1", (double) 120.1f } };

    for (auto& c : cases)
    {
        run (juce::String ("SetBPM(") + c.argument + ")");
        EXPECT_EQ (env.gig->getCurrentTempo(), c.tempo) << c.argument;
        EXPECT_EQ (env.gig->getGigTempo(), c.tempo) << c.argument << ": the gig's own tempo changes too";
    }

    // Relies on the last case having left 120.1 in the gig; ten places show the float's rounding,
    // where a double would print 120.1000000000.
    EXPECT_EQ (run ("Print(DoubleToString(GetBPM(), 10))"), "120.0999984741");
}

TEST_F (TransportFunctions, TimeSignatureTransposeAndMetronome)
{
    // Denominator 3 and numerators 33 and 0 are ignored, not clamped, so 7/8 survives them.
    EXPECT_EQ (run ("SetTimeSignatureNumerator(7) SetTimeSignatureDenominator(8)\n"
                    "SetTimeSignatureDenominator(3) SetTimeSignatureNumerator(33)\n"
                    "Print(IntToString(GetTimeSigNumerator()) + \"/\" + IntToString(GetTimeSigDenominator()))\n"
                    "SetTimeSignatureNumerator(0)\n"
                    "Print(IntToString(GetTimeSigNumerator()))\n"
                    "SetGlobalTranspose(60)\n"
                    "Print(IntToString(GetGlobalTranspose()))\n"
                    "EnableMetronome(true) Print(BoolToString(IsMetronomeEnabled())) EnableMetronome(false)"),
               "7/8|7|60|true");
    EXPECT_EQ (GigManager::effectiveTranspose.load(), 0) << "60 semitones are stored but not applied";
    run ("SetGlobalTranspose(0)");

    struct Case { double set; int percent; };
    // The volume is limited to 0 to 1 and cut to whole percents, not rounded: 0.29 times 100 is
    // slightly under 29 in binary and gives 28.
    const Case cases[] = { { 1.5, 100 }, { 0.29, 28 }, { 0.999, 99 }, { -2.0, 0 } };

    for (auto& c : cases)
        EXPECT_EQ (TransportFunctionMath::metronomePercent (c.set), c.percent) << c.set;

    EXPECT_EQ (TransportFunctionMath::metronomeVolumeFromParameter (0.257f), 0.25);
    EXPECT_EQ (TransportFunctionMath::metronomeVolumeFromParameter (0.5f), 0.5);

    if (env.gig->getBackgroundRackspace() != nullptr)
        EXPECT_EQ (run ("SetMetronomeVolume(1.5) Print(DoubleToString(GetMetronomeVolume(), 2))"), "1.00");
}

TEST_F (TransportFunctions, ThePlayheadStartsAndStopsOnce)
{
    EXPECT_EQ (run ("Print(BoolToString(IsPlayheadEnabled())) EnablePlayhead(true) Print(BoolToString(IsPlayheadEnabled()))"), "false|true");
    // The start may still be pending when the script returns, so either state counts as started.
    EXPECT_TRUE (env.gig->playHead.isPlaying() || env.gig->playHead.isStartPending());
    // Enabling is not counted: one disable undoes repeated enables.
    EXPECT_EQ (run ("EnablePlayhead(true) EnablePlayhead(false) Print(BoolToString(IsPlayheadEnabled()))"), "false");
}

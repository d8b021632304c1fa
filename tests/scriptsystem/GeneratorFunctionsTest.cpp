// The generator functions run in scripts: the limits of each setter, the envelope's
// values as InitADSR leaves them, starting and stopping, and the owner's tick.
#include "ScriptOwnerHarness.h"
#include "script/vm/FunctionGenerator.h"
#include "script/vm/FunctionGeneratorManager.h"

using namespace kvtest;

namespace
{
    // The names matter beyond the scripts: SettersKeepTheirLimits looks the ramp up in the owner's
    // generator manager as "r".
    const char* const objects = "var r : Ramp\nvar w : SquareWave\nvar env : ADSR\n";
}

TEST (GeneratorFunctions, SettersKeepTheirLimits)
{
    // The single setters limit their values: levels go to the range 0 to 1 (1.5 becomes 1.00, -2.0
    // becomes 0.00) and negative times become 0. InitADSR stores what it is given, in the order
    // attack time, attack level, decay time, sustain level, release time, so -5, 2.0, 7, 1.5, -3
    // read back unchanged.
    const auto out = printedBy (
        "SetADSRAttackLevel(env, 1.5) SetADSRSustainLevel(env, -2.0) SetADSRAttackTime(env, -4) SetADSRDecayTime(env, 30) SetADSRReleaseTime(env, -1)\n"
        "Print(DoubleToString(GetADSRAttackLevel(env), 2) + \" \" + DoubleToString(GetADSRSustainLevel(env), 2) + \" \"\n"
        "      + IntToString(GetADSRAttackTime(env)) + \" \" + IntToString(GetADSRDecayTime(env)) + \" \" + IntToString(GetADSRReleaseTime(env)))\n"
        "InitADSR(env, -5, 2.0, 7, 1.5, -3)\n"
        "Print(DoubleToString(GetADSRAttackLevel(env), 2) + \" \" + DoubleToString(GetADSRSustainLevel(env), 2) + \" \"\n"
        "      + IntToString(GetADSRAttackTime(env)) + \" \" + IntToString(GetADSRDecayTime(env)) + \" \" + IntToString(GetADSRReleaseTime(env)))\n",
        objects);

    EXPECT_EQ (out, "1.00 0.00 0 30 0|2.00 1.50 -5 7 -3");

    // The cycle length and coarseness have no getters: read them off the owner's ramp.
    struct Case { const char* call; int length; int coarseness; bool oneShot; };
    // A ramp starts with length 1000, coarseness 5 and one-shot off. A frequency becomes 1000 / f
    // with a minimum of 10: 3.0 gives 333, while 250.0 would give 4 and is raised to 10. Frequency
    // 0 gives the fixed length 100000000 instead of a division by zero. Coarseness is held between
    // 1 and 10000. TriggerOneShotRamp accepts length 5, below the minimum of SetGeneratorLength,
    // and leaves the coarseness at 5 although 300 was passed.
    const Case cases[] =
    {
        { "SetGeneratorFrequency(r, 0.0)",      100000000, 5, false },
        { "SetGeneratorFrequency(r, 250.0)",    10, 5, false },
        { "SetGeneratorFrequency(r, 3.0)",      333, 5, false },
        { "SetGeneratorLength(r, 5)",           10, 5, false },
        { "SetGeneratorLength(r, 1234)",        1234, 5, false },
        { "SetGeneratorCoarseness(r, 0)",       1000, 1, false },
        { "SetGeneratorCoarseness(r, 20000)",   1000, 10000, false },
        { "SetGeneratorOneShot(r, true)",       1000, 5, true },
        { "TriggerOneShotRamp(r, 5, 300)",      5, 5, true },
    };

    for (auto& c : cases)
    {
        // A new owner for each case, so the values a call does not touch are the defaults and not
        // leftovers of the case before.
        TestScriptOwner owner (ScriptOwnerKind::scriptlet);
        const auto result = owner.compileSource (juce::String (objects) + "Initialization\n" + c.call + "\nEnd\n");
        ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
        auto* ramp = owner.getFunctionGeneratorManager().getGenerator ("r");
        ASSERT_NE (ramp, nullptr);
        // The fields are read as soon as compileSource returns, with no wait, so these checks rely
        // on the scriptlet's Initialization having run by then.
        EXPECT_EQ (ramp->period, c.length) << c.call;
        EXPECT_EQ (ramp->coarseness, c.coarseness) << c.call;
        EXPECT_EQ (ramp->oneShot, c.oneShot) << c.call;
    }
}

TEST (GeneratorFunctions, StartStopAndTheOwnersTick)
{
    // Enabling a generator and running the owner's timers are separate switches:
    // EnableGenerator(r, true) leaves the timers off until SetTimersRunning(true).
    // StartReleasePhase does not enable an idle envelope, while StartAttackPhase does, with
    // amplitude still 0.0 right after the call. After TriggerOneShotRamp both the ramp and the
    // timers are on, though the script had switched the timers off before. StopOneShotRamp
    // disables the ramp again.
    const auto out = printedBy (
        "Print(BoolToString(IsGeneratorEnabled(r)) + \" \" + BoolToString(GetTimersRunning()))\n"
        "EnableGenerator(r, true) Print(BoolToString(IsGeneratorEnabled(r)) + \" \" + BoolToString(GetTimersRunning()))\n"
        "SetTimersRunning(true) Print(BoolToString(GetTimersRunning()))\n"
        "SetTimersRunning(false) EnableGenerator(r, false) Print(BoolToString(IsGeneratorEnabled(r)) + \" \" + BoolToString(GetTimersRunning()))\n"
        "StartReleasePhase(env) Print(BoolToString(IsGeneratorEnabled(env)))\n"
        "StartAttackPhase(env) Print(BoolToString(IsGeneratorEnabled(env)) + \" \" + DoubleToString(GetGeneratorAmplitude(env), 1))\n"
        "TriggerOneShotRamp(r, 5, 1) Print(BoolToString(IsGeneratorEnabled(r)) + \" \" + BoolToString(GetTimersRunning()))\n"
        "StopOneShotRamp(r) Print(BoolToString(IsGeneratorEnabled(r)))\n",
        objects);

    EXPECT_EQ (out, "false false|true false|true|false false|false|true 0.0|true true|false");
}

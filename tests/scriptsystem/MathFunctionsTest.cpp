// The math functions, run in scripts: a table of expressions and what they print.
#include "ScriptOwnerHarness.h"
#include "scriptsystem/SystemFunctionFamilies.h"
#include "TestPaths.h"

using namespace kvtest;

namespace
{
    // One script expression and the exact text that printing it must give.
    struct Case { juce::String expression, expected; };

    // Joins the cases into one script with a Print per line and runs it once, so script variables
    // keep their state from case to case. The order of a table therefore matters wherever an
    // expression changes a variable.
    void expectPrinted (const std::vector<Case>& cases, const juce::String& declarations = {})
    {
        juce::String body;
        juce::StringArray expected;

        for (auto& c : cases)
        {
            body << "Print(" << c.expression << ")\n";
            expected.add (c.expected);
        }

        const auto lines = runInScriptlet (body, declarations).lines;
        // The counts must agree before lines are paired with cases by index: a script that stops
        // early or logs something extra would shift every later comparison. A failure here leaves
        // only this helper, and the calling test goes on.
        ASSERT_EQ (lines.size(), expected.size()) << lines.joinIntoString ("|");

        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (lines[i], expected[i]) << cases[(size_t) i].expression;
    }
}

TEST (MathFunctions, RoundingScalingAndElementaryFunctions)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Results outside the target range
    // are held at its ends, so ScaleRangeEx of 5.0 on 0 to 1 gives 20, not 60. The two ScaleInt
    // rows belong together: 1.5 comes out as 1 but 4.6 as 5, which neither cutting off nor
    // rounding the result alone would explain. Log is base ten and Ln is the natural logarithm.
    expectPrinted ({
        { "IntToString(Round(2.5))", "3" },
        { "IntToString(Round(-2.5))", "-3" },
        { "IntToString(Ceiling(-0.5))", "0" },
        { "IntToString(Floor(-0.5))", "-1" },
        { "IntToString(Sign(-3.0)) + IntToString(Sign(0.0)) + IntToString(Sign(2.0))", "-101" },
        { "DoubleToString(IntToFloat(7), 1)", "7.0" },
        { "IntToString(ParamToMidi(0.5))", "64" },
        { "IntToString(ParamToMidi(1.7))", "127" },
        { "DoubleToString(MidiToParam(200), 3)", "1.000" },
        { "DoubleToString(MidiToParam(-3), 3)", "0.000" },
        { "IntToString(ScaleRange(0.5, 0, 127))", "64" },
        { "IntToString(ScaleRangeEx(5.0, 0.0, 1.0, 10, 20))", "20" },
        { "IntToString(ScaleInt(5, 0, 10, 0, 3))", "1" },
        { "IntToString(ScaleInt(4.6, 0, 10, 0, 10))", "5" },
        { "DoubleToString(Scale(5.0, 0.0, 10.0, 100.0, 200.0), 2)", "150.00" },
        { "DoubleToString(MidiToParamEx(64, 0, 127, 0.2, 0.8), 6)", juce::String (0.2 + 0.6 * 64 / 127, 6) },
        { "IntToString(ParamToMidiEx(0.5, 0.0, 1.0, 0, 100))", "50" },
        { "DoubleToString(Abs(-2.25), 2)", "2.25" },
        { "DoubleToString(Min(2.0, 3.0), 1) + DoubleToString(Max(2.0, 3.0), 1)", "2.03.0" },
        { "DoubleToString(Sqrt(16.0), 1)", "4.0" },
        { "DoubleToString(Power(2.0, 10.0), 0)", "1024" },
        { "DoubleToString(Log(1000.0), 3)", "3.000" },
        { "DoubleToString(Ln(Exp(2.0)), 3)", "2.000" },
        { "DoubleToString(Sin(0.0) + Cos(0.0) + Tan(0.0) + ATan(0.0) + ASin(0.0) + ACos(1.0), 3)", "1.000" },
    });
}

TEST (MathFunctions, RandomValuesStayInTheirRanges)
{
    // low and high start beyond the opposite ends of the range, so the first draw replaces both.
    // Printing exactly 1 and 6 proves that both bounds are inclusive and that nothing falls
    // outside them; with even draws, 2000 rounds miss an end with negligible probability.
    const auto out = printedBy (
        "var i, k, low, high : Integer\nvar r : Double\nvar inRange : Boolean = true\n"
        "low = 100 high = -100\n"
        "For i := 0; i < 2000; i := i + 1 Do\n"
        "  r = Random() If r < 0.0 Or r > 1.0 Then inRange = false End\n"
        "  k = RandomRange(1, 6) If k < low Then low = k End If k > high Then high = k End\n"
        "End\n"
        "Print(BoolToString(inRange) + \" \" + IntToString(low) + \" \" + IntToString(high))");

    EXPECT_EQ (out, "true 1 6");

    for (int i = 0; i < 1000; ++i)
    {
        // Asks the generator directly, without a script, for its integer range, both ends allowed.
        const int r = SystemFunctionRandom::next();
        ASSERT_TRUE (r >= 0 && r <= 32767) << r;
    }
}

TEST (MathFunctions, ThresholdDetector)
{
    // The rows for t form one sequence: 0.2 is below the threshold, 0.6 crosses it and fires, and
    // 0.7 stays quiet because the value was already above. The detector down starts from 0.9 and
    // fires on falling to 0.4. The one called fresh is never set up, which tests the defaults.
    expectPrinted ({
        { "BoolToString(ThresholdDetector_Detect(fresh, 0.5))", "false" },
        { "BoolToString(ThresholdDetector_Detect(fresh, 1.0))", "true" },
        { "BoolToString(ThresholdDetector_Detect(t, 0.2))", "false" },
        { "BoolToString(ThresholdDetector_Detect(t, 0.6))", "true" },
        { "BoolToString(ThresholdDetector_Detect(t, 0.7))", "false" },
        { "BoolToString(ThresholdDetector_Detect(down, 0.4))", "true" },
    }, "var fresh, t, down : ThresholdDetector\n"
       "Initialization ThresholdDetector_Setup(t, 0.5, 0.0, true) ThresholdDetector_Setup(down, 0.5, 0.9, false) End\n");
}

TEST (MathFunctions, CurveComponentsAndTheirFiles)
{
    // createTempFile only picks an unused name, so the folder has to be created before anything is
    // written into it.
    const auto folder = juce::File::createTempFile ("kvcurves");
    folder.createDirectory();
    const auto curveFile = folder.getChildFile ("c.kvscale").getFullPathName();
    const auto textFile = folder.getChildFile ("c.txt").getFullPathName();
    // Well-formed XML with a foreign root element, so the extension alone cannot make the load
    // succeed.
    folder.getChildFile ("foreign.kvscale").replaceWithText ("<OTHER/>");

    const auto declarations = "var c : CurveComponent\n";
    // A new curve is the straight line, giving 0.25 for 0.25. The save must come before the load
    // that reads the same file, and the last row shows that the refused foreign file left the
    // curve unchanged.
    expectPrinted ({
        { "DoubleToString(CC_Scale(c, 1.0), 3)", "1.000" },
        { "DoubleToString(CC_Scale(c, 0.25), 3)", "0.250" },
        { (juce::String ("BoolToString(CC_SaveToFile(c, \"") + textFile + "\"))"), "false" },
        { (juce::String ("BoolToString(CC_SaveToFile(c, \"") + curveFile + "\"))"), "true" },
        { (juce::String ("BoolToString(CC_LoadFromFile(c, \"") + curveFile + "\"))"), "true" },
        { (juce::String ("BoolToString(CC_LoadFromFile(c, \"") + folder.getChildFile ("foreign.kvscale").getFullPathName() + "\"))"), "false" },
        { "DoubleToString(CC_Scale(c, 0.5), 3)", "0.500" },
    }, declarations);

    // The refused save must not leave a file behind either, which its return value alone would not
    // show.
    EXPECT_FALSE (juce::File (textFile).exists());
    EXPECT_TRUE (juce::File (curveFile).existsAsFile());

    // An index just above 1.0 ends the script with an error instead of being clamped, so the Print
    // after it is never reached.
    auto run = runInScriptlet ("var x : Double\nx = CC_Scale(c, 1.01)\nPrint(\"after\")", declarations);
    EXPECT_FALSE (run.lines.contains ("after"));
    EXPECT_TRUE (run.text().contains ("Curve index must be between 0.0 and 1.0")) << run.text();

    folder.deleteRecursively();
}

TEST (MathFunctions, CurveComponentsReadTheStoredCurveAndNameDamage)
{
    const auto data = juce::File (kvtest::sourceDir()).getChildFile ("tests/widgets/data");
    const auto load = [&] (const char* name)
    {
        return juce::String ("BoolToString(CC_LoadFromFile(c, \"") + data.getChildFile (name).getFullPathName() + "\"))";
    };

    // The first file's values fit 0.2 + 0.6 * x * x: 0.5 gives 0.35 and 0.0 gives 0.2. At 0.25
    // that formula would give 0.2375, so 0.750 shows that the second load replaced the first
    // curve.
    expectPrinted ({
        { load ("square-20-80.kvscale"), "true" },
        { "DoubleToString(CC_Scale(c, 0.5), 3)", "0.350" },
        { "DoubleToString(CC_Scale(c, 0.0), 3)", "0.200" },
        { load ("earlier-form.kvscale"), "true" },
        { "DoubleToString(CC_Scale(c, 0.25), 3)", "0.750" },
    }, "var c : CurveComponent\n");

    // This is a new script with a new c, so the curve is the straight line again and 0.3 must
    // still give 0.300 after the failed load.
    auto run = runInScriptlet ("Print(BoolToString(CC_LoadFromFile(c, \"" + data.getChildFile ("short-block.kvscale").getFullPathName()
                                   + "\")))\nPrint(DoubleToString(CC_Scale(c, 0.3), 3))",
                               "var c : CurveComponent\n");
    EXPECT_TRUE (run.lines.contains ("false")) << run.text();
    EXPECT_TRUE (run.lines.contains ("0.300")) << "the curve stays as it was: " << run.text();
    EXPECT_TRUE (run.text().contains ("point block is damaged")) << run.text();
}

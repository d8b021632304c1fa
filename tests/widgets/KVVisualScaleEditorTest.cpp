/*
 * Checks the scale curve as stored data and as a model, without showing an editor or sending it
 * mouse events. A curve is 1001 points, from index 0 at the lowest input to index 1000 at the
 * highest, held inside an output range that can be narrower than the full one. Files and XML
 * elements are read into these points and written back, and a map from output values to indices
 * answers the look-up in the other direction. Where a curve has a marker, a point of 0 means the
 * marker and is left out of clamping, fitting and smoothing.
 */
#include "widgets/KVVisualScaleEditor.h"
#include "base/XmlFileReader.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
    // Starts from the source folder, so the tests find their data whatever the working directory
    // is.
    juce::File dataFile (const juce::String& name)
    {
        return juce::File (kvtest::sourceDir()).getChildFile ("tests/widgets/data").getChildFile (name);
    }

    // Reads the raw bytes, so line ends count in a comparison just as they are on disk. The check
    // is not a fatal one because GoogleTest allows those only in functions that return void.
    juce::String fileBytes (const juce::String& name)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (dataFile (name).loadFileAsData (block)) << name;
        return block.toString();
    }

    // A file that cannot be parsed is reported here under its name and comes back as null.
    std::unique_ptr<juce::XmlElement> parseData (const juce::String& name)
    {
        auto xml = parseXmlFile (dataFile (name));
        EXPECT_NE (xml, nullptr) << name;
        return xml;
    }

    // The plain form of the curve: inputs and outputs from 0 to 100 and no marker, so index i of a
    // new curve holds i / 10.
    struct WidgetCurve : public KVVisualScaleEditor
    {
        WidgetCurve() : KVVisualScaleEditor (0.0, 100.0, 0.0, {}) {}
    };

    // The form with a marker. Its range starts at 1, which leaves 0 free to mean "BLOCK".
    struct BlockCurve : public KVVisualScaleEditor
    {
        BlockCurve() : KVVisualScaleEditor (1.0, 127.0, 0.0, "BLOCK") {}
    };
}

//==============================================================================
TEST (ScaleCurveFile, WritesTheGoldenFilesByteForByte)
{
    // Nothing is set on this curve: the file pins what a new one writes.
    WidgetCurve linear;
    EXPECT_EQ (linear.createDocumentText(), fileBytes ("linear.kvscale"));

    WidgetCurve square;
    square.setMinimum (20.0, true);
    square.setMaximum (80.0, true);
    square.setCurveFromFunction (KVVisualScaleEditor::squareShape, 20.0, 80.0, true);
    square.setCurveColour (0xff1e90ff);

    // XmlElement writes attributes in the order in which they were set, so x before y matters when
    // bytes are compared.
    juce::XmlElement list ("UserCurvePointList");
    list.createNewChildElement ("UserCurveElement")->setAttribute ("x", 0.0);
    list.getChildElement (0)->setAttribute ("y", 20.0);
    list.createNewChildElement ("UserCurveElement")->setAttribute ("x", 100.0);
    list.getChildElement (1)->setAttribute ("y", 80.0);
    square.setUserCurvePointList (list);

    EXPECT_EQ (square.createDocumentText(), fileBytes ("square-20-80.kvscale"));
}

// Both directions are checked: the file written must equal the one read, and a curve opened from
// the copy must have the same points and colour. The second round saves over the copy left by the
// first.
TEST (ScaleCurveFile, SaveAndReopenGiveTheSameBytes)
{
    kvtest::TempFolder folder;

    for (auto name : { "linear.kvscale", "square-20-80.kvscale" })
    {
        WidgetCurve curve;
        juce::String problem;
        ASSERT_TRUE (curve.loadFromFile (dataFile (name).getFullPathName(), &problem)) << problem;
        EXPECT_TRUE (problem.isEmpty()) << problem;

        const auto copy = (folder / "copy.kvscale").getFullPathName();
        ASSERT_TRUE (curve.saveToFile (copy).wasOk());

        juce::MemoryBlock written;
        ASSERT_TRUE (juce::File (copy).loadFileAsData (written));
        EXPECT_EQ (written.toString(), fileBytes (name)) << name;

        WidgetCurve reopened;
        ASSERT_TRUE (reopened.loadFromFile (copy));
        EXPECT_EQ (reopened.getPoints(), curve.getPoints());
        EXPECT_EQ (reopened.getCurveColour(), curve.getCurveColour());
    }
}

// The first load sets the output low to 20, and that value is the witness for the rest: the linear
// file would bring it back to 0 if its copy under the name curve.xml were read. The extension
// decides before the content does, but upper and lower case make no difference.
TEST (ScaleCurveFile, FileNamesAndFoldersThatAreRefused)
{
    kvtest::TempFolder folder;
    WidgetCurve curve;

    const auto upper = folder / "UP.KVSCALE";
    ASSERT_TRUE (dataFile ("square-20-80.kvscale").copyFileTo (upper));
    EXPECT_TRUE (curve.loadFromFile (upper.getFullPathName()));
    EXPECT_EQ (curve.getOutputLow(), 20.0);

    const auto xml = folder / "curve.xml";
    ASSERT_TRUE (dataFile ("linear.kvscale").copyFileTo (xml));
    juce::String problem;
    EXPECT_FALSE (curve.loadFromFile (xml.getFullPathName(), &problem));
    EXPECT_TRUE (problem.contains ("*.kvscale")) << problem;

    (folder / "other.kvscale").replaceWithText ("<OTHER/>");
    (folder / "broken.kvscale").replaceWithText ("<KVSCALE");

    for (auto path : { juce::String(), (folder / "missing.kvscale").getFullPathName(),
                       (folder / "other.kvscale").getFullPathName(), (folder / "broken.kvscale").getFullPathName() })
        EXPECT_FALSE (curve.loadFromFile (path)) << path;

    EXPECT_EQ (curve.getOutputLow(), 20.0) << "a refused file changes nothing";

    // A wrong extension is refused on saving too, and no file may be left behind. In the next step
    // a folder that does not exist is not created: the save fails with a message.
    EXPECT_FALSE (curve.saveToFile ((folder / "curve.txt").getFullPathName()).wasOk());
    EXPECT_FALSE ((folder / "curve.txt").exists());

    const auto failed = curve.saveToFile ((folder / "no-such-folder/c.kvscale").getFullPathName());
    EXPECT_TRUE (failed.failed());
    EXPECT_TRUE (failed.getErrorMessage().isNotEmpty());
}

TEST (ScaleCurveFile, DamagedFilesGiveAClearErrorAndNothingUnsafe)
{
    // A point block that is not exactly 1001 doubles keeps the curve as it was.
    for (auto name : { "short-block.kvscale", "long-block.kvscale" })
    {
        WidgetCurve curve;
        // Steps are set first so that the curve differs from a new one. Otherwise a load that fell
        // back to the default curve would look like one that changed nothing.
        curve.setSteps (4, true);
        const auto before = curve.getPoints();

        juce::String problem;
        EXPECT_FALSE (curve.loadFromFile (dataFile (name).getFullPathName(), &problem)) << name;
        EXPECT_TRUE (problem.contains ("point block is damaged")) << problem;
        EXPECT_EQ (curve.getPoints(), before) << name;
    }

    {
        WidgetCurve curve;
        juce::String problem;
        // Damage to single points does not refuse the file: the load succeeds, the text tells what
        // was repaired, and each such point becomes 0. Index 11 shows that a neighbour keeps its
        // own value of 1.1.
        EXPECT_TRUE (curve.loadFromFile (dataFile ("nan-points.kvscale").getFullPathName(), &problem));
        EXPECT_TRUE (problem.contains ("2 points that were not numbers")) << problem;
        EXPECT_EQ (curve.getPoint (10), 0.0);
        EXPECT_EQ (curve.getPoint (500), 0.0);
        EXPECT_DOUBLE_EQ (curve.getPoint (11), 1.1);

        for (auto p : curve.getPoints())
            EXPECT_FALSE (std::isnan (p));
    }

    {
        WidgetCurve curve;
        juce::String problem;
        // A low above the high is also repaired and not refused. The points are then clamped to
        // the range in its right order, which is why index 50 ends at the low of 10 and index 1000
        // at the high of 90.
        EXPECT_TRUE (curve.loadFromFile (dataFile ("inverted-range.kvscale").getFullPathName(), &problem));
        EXPECT_TRUE (problem.contains ("swapped")) << problem;
        EXPECT_EQ (curve.getOutputLow(), 10.0);
        EXPECT_EQ (curve.getOutputHigh(), 90.0);
        EXPECT_EQ (curve.getPoint (0), 0.0) << "the marker value is never clamped";
        EXPECT_EQ (curve.getPoint (50), 10.0);
        EXPECT_EQ (curve.getPoint (1000), 90.0);
    }

    {
        // Text that is not base-64 of the memory-block kind at all.
        WidgetCurve curve;
        juce::XmlElement element ("KVSCALE");
        element.setAttribute ("v", 2);
        // A memory block in JUCE's text form starts with its size and a dot, which this text
        // lacks, so decoding fails. The curve must still be the linear one, with 50 at its middle.
        element.addTextElement ("not a block");
        EXPECT_TRUE (curve.restoreFromXml (element, true).failed());
        EXPECT_EQ (curve.getPoint (500), 50.0);
    }
}

// The "v" attribute alone decides how the last point is read. The same file is used twice: without
// it, point 1000 repeats point 999, and with "v" set to 2 the stored 12.5 is kept.
TEST (ScaleCurveFile, VersionsAndTheEarlierForm)
{
    WidgetCurve first;
    ASSERT_TRUE (first.loadFromFile (dataFile ("version1.kvscale").getFullPathName()));
    EXPECT_EQ (first.getPoint (1000), first.getPoint (999)) << "without \"v\" the last point follows the one before";

    WidgetCurve second;
    auto xml = parseData ("version1.kvscale");
    xml->setAttribute ("v", 2);
    EXPECT_TRUE (second.restoreFromXml (*xml, false).wasOk());
    EXPECT_EQ (second.getPoint (1000), 12.5);

    // The earlier form is converted, never decoded as a point block.
    WidgetCurve earlier;
    juce::String problem;
    ASSERT_TRUE (earlier.loadFromFile (dataFile ("earlier-form.kvscale").getFullPathName(), &problem)) << problem;
    EXPECT_EQ (earlier.getPoint (0), 100.0);
    EXPECT_EQ (earlier.getPoint (1000), 0.0);
    EXPECT_NEAR (earlier.getPoint (250), 75.0, 1.0e-9);
    EXPECT_EQ (earlier.getCurveColour(), 0xff4a90d9u);

    // Writing always uses the present form, so a curve read from the earlier one loses its VALUES
    // element on the next save.
    const auto rewritten = earlier.createXml();
    EXPECT_EQ (rewritten->getStringAttribute ("v"), "2");
    EXPECT_EQ (rewritten->getChildByName ("VALUES"), nullptr);
}

// The stored points are not altered, only the range beside them. With a low of 20, index 150 rises
// from 15 to 20, index 300 keeps its 30, and index 50 stays at 0.
TEST (ScaleCurveFile, ReadingKeepsMarkersAndTakesTheStoredRange)
{
    WidgetCurve source;
    source.setCurvePoints (0.0, 10.0, 0.0);
    auto xml = source.createXml();
    xml->setAttribute ("min", 20.0);

    WidgetCurve target;
    ASSERT_TRUE (target.restoreFromXml (*xml, false).wasOk());
    EXPECT_EQ (target.getPoint (50), 0.0) << "the marker value is never clamped";
    EXPECT_EQ (target.getPoint (300), 30.0);
    EXPECT_EQ (target.getPoint (150), 20.0);

    WidgetCurve above;
    // The new range of 60 to 80 lies wholly above the present 0 to 50. Setting the low first would
    // stop it at the old high, as setMinimum does, so the two ends have to be taken together.
    above.setMaximum (50.0, true);
    xml->setAttribute ("min", 60.0);
    xml->setAttribute ("max", 80.0);
    ASSERT_TRUE (above.restoreFromXml (*xml, false).wasOk());
    EXPECT_EQ (above.getOutputLow(), 60.0);
    EXPECT_EQ (above.getOutputHigh(), 80.0);

    // Another tag changes nothing.
    WidgetCurve untouched;
    // Restoring from a foreign tag counts as success, unlike opening a file with one, which
    // loadFromFile refuses.
    EXPECT_TRUE (untouched.restoreFromXml (juce::XmlElement ("OTHER"), true).wasOk());
    EXPECT_EQ (untouched.getPoint (300), 30.0);
}

//==============================================================================
TEST (ScaleCurveModel, Shapes)
{
    WidgetCurve curve;

    // Six steps take 1000 / 6 = 166 points each and rise by 100 / 5 = 20, so index 165 is still 0
    // and 166 is 20. From 996 on a seventh step would begin at 120, and those points stay at 100.
    ASSERT_TRUE (curve.setSteps (6, true));
    for (auto [index, expected] : std::vector<std::pair<int, double>> { { 0, 0.0 }, { 165, 0.0 }, { 166, 20.0 }, { 331, 20.0 },
                                                                         { 830, 100.0 }, { 995, 100.0 }, { 996, 100.0 }, { 1000, 100.0 } })
        EXPECT_EQ (curve.getPoint (index), expected) << index;

    const auto steps = curve.getPoints();
    // At least two steps are needed to have two levels, and a ramp needs two different ends inside
    // the curve.
    EXPECT_FALSE (curve.setSteps (1, true));
    EXPECT_FALSE (curve.setSteps (1001, true));
    EXPECT_FALSE (curve.setRangedRamp (300, 300, true));
    EXPECT_FALSE (curve.setRangedRamp (-1, 300, true));
    EXPECT_EQ (curve.getPoints(), steps) << "refused shapes change nothing";

    // Index 0 has no logarithm and must give exactly 0. Index 1 gives 0 as well, since log 1 = 0.
    curve.setCurveFromFunction (KVVisualScaleEditor::logShape, -1, -1, true);
    EXPECT_EQ (curve.getPoint (0), 0.0);
    EXPECT_NEAR (curve.getPoint (1), 0.0, 1.0e-12);
    EXPECT_EQ (curve.getPoint (1000), 100.0);

    curve.setCurveFromFunction (KVVisualScaleEditor::sineShape, -1, -1, true);
    // The sine is half a wave with its peak at 500. Its end is computed as the sine of pi, which
    // in doubles is only nearly 0, hence the tolerance.
    EXPECT_NEAR (curve.getPoint (1000), 0.0, 1.0e-9);
    EXPECT_EQ (curve.getPoint (500), 100.0);

    BlockCurve block;
    // Both ends of the ramp belong to it, from 1 at index 200 to 127 at index 400. The points
    // outside are marker points.
    ASSERT_TRUE (block.setRangedRamp (200, 400, true));
    EXPECT_EQ (block.getPoint (100), 0.0);
    EXPECT_EQ (block.getPoint (200), 1.0);
    EXPECT_EQ (block.getPoint (400), 127.0);
    EXPECT_EQ (block.getPoint (401), 0.0);
}

TEST (ScaleCurveModel, LookUpsBothWays)
{
    WidgetCurve curve;
    EXPECT_EQ (curve.lookUpOutput (25.0), 25.0);
    EXPECT_EQ (curve.lookUpOutput (25.04), 25.0) << "no interpolation";
    EXPECT_EQ (curve.lookUpOutput (150.0), 150.0) << "beyond the last index the input comes back";
    EXPECT_EQ (curve.lookUpOutput (-3.0), -3.0);

    EXPECT_EQ (curve.lookUpInputIndex (25.0), 250);
    EXPECT_EQ (curve.lookUpInputIndex (25.05), 251) << "the smallest stored output not below";

    // Two outputs under one key: the higher index wins.
    curve.setCurvePoints (40.0, 40.0, 50.0004);
    curve.setCurvePoints (60.0, 60.0, 50.0009);
    EXPECT_EQ (curve.getValueIndexMap().at (50000), 600);

    // A target above every stored output finds nothing.
    curve.setMaximum (100.0, true);
    curve.setCurveFromFunction (KVVisualScaleEditor::linearShape, 0.0, 50.0, true);
    EXPECT_FALSE (curve.lookUpInputIndex (70.0).has_value());
}

TEST (ScaleCurveModel, ThePointIndexRoundsAsStdRoundAndRefusesWhatLiesOutside)
{
    // The look-up's rounding is its own (no call): it must give std::round's index at
    // every half and at both ends, and refuse exactly what std::round puts outside.
    auto expected = [] (double x)
    {
        // std::round takes halves away from zero, so -0.5 becomes -1 and is refused, while
        // anything between it and 0 becomes -0.0, which passes the test for >= 0 and gives index
        // 0. NaN fails both comparisons and gives -1.
        const auto r = std::round (x);
        return r >= 0.0 && r <= (double) KVVisualScaleEditor::lastIndex ? (int) r : -1;
    };

    // Just below 0.5 is the trap for adding a half and cutting off: the sum rounds up to 1.0 in
    // doubles and would give index 1, where std::round gives 0.
    const double below (std::nextafter (0.5, 0.0)), justUnderLast (std::nextafter (1000.5, 0.0));
    const double edges[] = { -0.5, std::nextafter (-0.5, 0.0), -0.0, 0.0, below, 0.5, 1.5, 2.5, 499.5,
                             std::nextafter (499.5, 0.0), 999.5, 1000.0, justUnderLast, 1000.5, 1001.0,
                             -1.0, 1.0e300, -1.0e300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    for (const auto x : edges)
        EXPECT_EQ (KVVisualScaleEditor::pointIndexFor (x), expected (x)) << x;

    // The fixed seed makes a failure repeatable. The numbers run from -1.5 to 1001.5, so both
    // refused ends are covered too.
    juce::Random random (76);
    for (int i = 0; i < 100000; ++i)
    {
        const auto x = random.nextDouble() * 1003.0 - 1.5;
        ASSERT_EQ (KVVisualScaleEditor::pointIndexFor (x), expected (x)) << x;
    }

    // The look-up of a curve goes through it: the point at the rounded index, else the input.
    WidgetCurve curve;
    // On the linear curve the output equals the input, so a point read could not be told from an
    // input handed back. Reversed, index 0 gives 100 and an input of -0.05 that falls outside
    // comes back as itself.
    curve.reverseCurve();
    EXPECT_EQ (curve.lookUpOutput (0.05), curve.getPoint (1)) << "a half rounds up";
    EXPECT_EQ (curve.lookUpOutput (-0.04), curve.getPoint (0));
    EXPECT_EQ (curve.lookUpOutput (-0.05), -0.05);
    EXPECT_EQ (curve.lookUpOutput (100.04), curve.getPoint (1000));
    EXPECT_EQ (curve.lookUpOutput (100.06), 100.06);
}

TEST (ScaleCurveModel, PointRangesInvertReverseSmooth)
{
    WidgetCurve curve;
    int changes = 0;
    curve.onChange = [&] { ++changes; };

    // The start of -50 is moved to 0 and the range includes both ends, so indices 0 to 50 are set
    // and 51 keeps its 5.1. Each call announces one change, however many points it sets.
    curve.setCurvePoints (-50.0, 5.0, 70.0);
    EXPECT_EQ (curve.getPoint (0), 70.0);
    EXPECT_EQ (curve.getPoint (50), 70.0);
    EXPECT_DOUBLE_EQ (curve.getPoint (51), 5.1);
    curve.setCurvePoints (95.0, 400.0, 250.0);
    EXPECT_EQ (curve.getPoint (1000), 100.0) << "inputs and value are kept inside the range";
    EXPECT_EQ (changes, 2);

    WidgetCurve inverted;
    inverted.setMinimum (60.0, true);
    inverted.setMaximum (90.0, true);
    inverted.resetToLinear (true);
    // Inverting mirrors about the full range, v to 100 - v, and the output range goes with the
    // points: 60 to 90 becomes 10 to 40.
    inverted.invertCurve();
    EXPECT_EQ (inverted.getOutputLow(), 10.0);
    EXPECT_EQ (inverted.getOutputHigh(), 40.0);
    EXPECT_EQ (inverted.getPoint (0), 40.0);
    EXPECT_EQ (inverted.getPoint (1000), 10.0);

    WidgetCurve reversed;
    reversed.reverseCurve();
    EXPECT_EQ (reversed.getPoint (0), 100.0);
    EXPECT_EQ (reversed.lookUpInputIndex (100.0), 0);

    WidgetCurve smoothed;
    // Two steps put the jump between 499 and 500. Both sides of it must move towards each other
    // while the end points stay as they are.
    smoothed.setSteps (2, true);
    smoothed.smoothCurve();
    EXPECT_EQ (smoothed.getPoint (0), 0.0);
    EXPECT_EQ (smoothed.getPoint (1000), 100.0);
    EXPECT_GT (smoothed.getPoint (499), 0.0);
    EXPECT_LT (smoothed.getPoint (501), 100.0);

    // With the marker enabled, smoothing stops beside marker points.
    BlockCurve block;
    // The jump here is from marker to curve. Averaging across it would turn index 499 into an
    // output value and pull 500 below the lowest output of 1.
    block.setRangedRamp (500, 1000, true);
    block.smoothCurve();
    EXPECT_EQ (block.getPoint (499), 0.0);
    EXPECT_EQ (block.getPoint (500), 1.0);
}

TEST (ScaleCurveModel, OutputRangeAdjustment)
{
    WidgetCurve zeros;
    zeros.setCurvePoints (0.0, 100.0, 0.0);
    // With false the points are fitted to the new range. Zeros below the low are lifted to 20, and
    // a flat curve at 30, already inside 20 to 80, is not stretched.
    zeros.setMinimum (20.0, false);
    zeros.setMaximum (80.0, false);
    EXPECT_EQ (zeros.getPoint (0), 20.0);
    EXPECT_EQ (zeros.getPoint (1000), 20.0);

    WidgetCurve thirty;
    thirty.setCurvePoints (0.0, 100.0, 30.0);
    thirty.setMinimum (20.0, false);
    thirty.setMaximum (80.0, false);
    EXPECT_EQ (thirty.getPoint (500), 30.0);

    WidgetCurve linear;
    // A curve that reaches above the new high is scaled and not cut off: 100 becomes 50, and the
    // middle goes from 50 to 25.
    linear.setMaximum (50.0, false);
    EXPECT_EQ (linear.getPoint (1000), 50.0);
    EXPECT_EQ (linear.getPoint (500), 25.0);

    linear.setMinimum (70.0, true);
    EXPECT_EQ (linear.getOutputLow(), 50.0) << "a low above the high stops at the high";

    WidgetCurve allZero;
    allZero.setCurvePoints (0.0, 100.0, 0.0);
    // The smallest positive normal double, std::numeric_limits<double>::min(), is reported as the
    // top of an all-zero curve, not 0.
    EXPECT_EQ (allZero.getCurveValueRange().second, 2.2250738585072014e-308);

    BlockCurve block;
    block.setRangedRamp (0, 500, true);
    block.setMaximum (100.0, false);
    EXPECT_EQ (block.getPoint (500), 100.0);
    EXPECT_EQ (block.getPoint (700), 0.0) << "marker points stay";
}

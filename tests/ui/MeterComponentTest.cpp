/*
 * Checks the level meter in three steps: the numbers it keeps, the colour ramp it prepares and the
 * picture it paints. Levels go in through setLevel, which skews them, lets them rise at once and
 * makes them fall with a growing decay while the peak is held back. rebuildImages draws the ramp
 * for the current size, border and segments, so the tests call it after changing any of these.
 * Painting then shows part of that ramp and, on vertical meters, a peak line.
 */
#include "ui/MeterComponent.h"

#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Fully saturated colours let a pixel be judged by channel: from low to mid just red rises, while
// green stays at 255.
const juce::Colour low (0xff00ff00), mid (0xffffff00), hot (0xffff0000), background (0xff000000);

juce::Image paintMeter (MeterComponent& meter)
{
    return kvtest::render (meter.getWidth(), meter.getHeight(), [&] (juce::Graphics& g) { meter.paintEntireComponent (g, false); });
}
} // namespace

TEST (MeterComponent, LevelsRiseAtOnceAndFallFasterAndFaster)
{
    // A first argument of 0 makes a vertical meter, 1 a horizontal one.
    MeterComponent meter (0, low, mid, hot, background, 0.8f);
    EXPECT_FLOAT_EQ (meter.skew, std::exp (1.0f));
    // The marks are skewed like the levels: -3 dB is 0.7079, and 0.7079 to the power 1/e is
    // 0.8807. For -30 dB, 0.0316 becomes 0.2807.
    EXPECT_NEAR (MeterComponent::getMinus3dBPoint(), 0.8806799f, 1e-6f);
    EXPECT_NEAR (MeterComponent::getMinus30dBPoint(), 0.2806602f, 1e-6f);

    meter.setLevel (1.0f);
    EXPECT_FLOAT_EQ (meter.level, 1.0f);
    EXPECT_FLOAT_EQ (meter.peak, 1.0f);

    float expectedLevel = 1.0f, decay = 0.98f;
    float expectedPeak = 1.0f, peakDecay = 0.999f;
    for (int call = 1; call <= 30; ++call)
    {
        meter.setLevel (0.0f);
        expectedLevel *= decay;
        // The decay is squared after each falling call: 0.98, 0.9604, 0.9224. The level therefore
        // goes 0.98, 0.9412, 0.8681.
        decay *= decay;
        // The peak stands still for the first 11 falling calls and starts to sink with the 12th,
        // with a decay of its own that is squared in the same way.
        if (call >= 12)
        {
            expectedPeak *= peakDecay;
            peakDecay *= peakDecay;
            // The level may have a slower moment than the peak, so the peak is held at or above
            // it.
            expectedPeak = std::max (expectedPeak, expectedLevel);
        }
        ASSERT_FLOAT_EQ (meter.level, expectedLevel) << call;
        ASSERT_FLOAT_EQ (meter.peak, expectedPeak) << call;
        ASSERT_GE (meter.peak, meter.level) << call;
    }

    // A new rise resets the fall.
    meter.setLevel (0.5f);
    EXPECT_NEAR (meter.level, std::pow (0.5f, 1.0f / std::exp (1.0f)), 1e-6f);
    EXPECT_NEAR (meter.level, 0.775f, 0.001f);
    EXPECT_FLOAT_EQ (meter.decay, 0.98f);

    // Out of range values are clamped; a value that is not a number changes nothing.
    MeterComponent other (0, low, mid, hot, background, 0.8f);
    other.setLevel (2.0f);
    EXPECT_FLOAT_EQ (other.level, 1.0f);
    // Not even the decay may move: treating this value as a fall would have squared 0.98.
    other.setLevel (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (other.level, 1.0f);
    EXPECT_FLOAT_EQ (other.decay, 0.98f);
    MeterComponent quiet (0, low, mid, hot, background, 0.8f);
    // Limiting has to come before the skew, as a negative number raised to 1/e is not a number.
    quiet.setLevel (-0.5f);
    EXPECT_FLOAT_EQ (quiet.level, 0.0f);
    EXPECT_FLOAT_EQ (quiet.peak, 0.0f);
}

TEST (MeterComponent, TheColourRampAndItsSegments)
{
    MeterComponent meter (1, low, mid, hot, background, 0.8f);
    // At 100 pixels wide, x reads as a percentage of the skewed level.
    meter.setSize (100, 10);
    meter.rebuildImages();
    ASSERT_EQ (meter.image.getBounds(), juce::Rectangle<int> (100, 10));
    EXPECT_EQ (meter.image.getPixelAt (10, 5), low) << "plain low colour up to -30 dB (x 28)";
    EXPECT_EQ (meter.image.getPixelAt (90, 5), hot) << "hot from 80";
    const auto between = meter.image.getPixelAt (60, 5);
    EXPECT_GT (between.getRed(), 100);
    EXPECT_EQ (between.getGreen(), 255);

    // Gaps lie 100 / 4 = 25 pixels apart from x 0. A fifth would fall on x 100, one past the last
    // column. Segments also leave the top and bottom rows in the background colour.
    meter.segments = 4;
    meter.rebuildImages();
    for (int x : { 0, 25, 50, 75 })
        EXPECT_EQ (meter.image.getPixelAt (x, 5), background) << x;
    EXPECT_EQ (meter.image.getPixelAt (99, 5), hot) << "the fifth gap lies outside";
    EXPECT_EQ (meter.image.getPixelAt (40, 0), background);
    EXPECT_EQ (meter.image.getPixelAt (40, 9), background);
    EXPECT_NE (meter.image.getPixelAt (40, 5), background);

    meter.segments = 60;   // 2 x 60 is not below 100
    meter.rebuildImages();
    EXPECT_EQ (meter.image.getPixelAt (40, 0), meter.image.getPixelAt (40, 5)) << "no gaps at all";
    EXPECT_NE (meter.image.getPixelAt (50, 5), background);

    // A meter smaller than its border builds a 10 x 10 ramp.
    MeterComponent tiny (0, low, mid, hot, background, 0.8f);
    // Two borders take 10 from a side of 8, leaving -2, which cannot be an image size.
    tiny.border = 5;
    tiny.setSize (8, 8);
    tiny.rebuildImages();
    EXPECT_EQ (tiny.image.getBounds(), juce::Rectangle<int> (10, 10));

    // Vertical: low at the bottom, hot at the top.
    MeterComponent vertical (0, low, mid, hot, background, 0.8f);
    vertical.setSize (10, 100);
    vertical.rebuildImages();
    EXPECT_EQ (vertical.image.getPixelAt (5, 95), low);
    EXPECT_EQ (vertical.image.getPixelAt (5, 5), hot);
}

TEST (MeterComponent, PaintShowsTheLitPartAndThePeakLine)
{
    MeterComponent vertical (0, low, mid, hot, background, 0.8f);
    // A skew of 1 leaves levels as they are, so 0.5 lights exactly half of the height.
    vertical.skew = 1.0f;
    vertical.setSize (10, 100);
    vertical.rebuildImages();
    // Level and peak are set directly because setLevel would tie them together. The lit half is y
    // 50 to 99, so y 45 shows the background.
    vertical.level = 0.5f;
    vertical.peak = 0.99f;

    auto image = paintMeter (vertical);
    EXPECT_EQ (image.getPixelAt (5, 98), low);
    EXPECT_EQ (image.getPixelAt (5, 45), background);
    EXPECT_EQ (image.getPixelAt (5, 1), hot) << "a peak above -3 dB is hot, at h - trunc (h x peak)";
    EXPECT_EQ (image.getPixelAt (5, 0), background);

    // A low peak takes the low colour's hue with its brightness from the peak.
    MeterComponent softly (0, low, mid, hot, background, 0.8f);
    softly.skew = 1.0f;
    softly.setSize (10, 100);
    softly.rebuildImages();
    softly.setLevel (0.4f);
    image = paintMeter (softly);
    // The line for peak 0.4 lies at 100 - 40 = 60.
    const auto line = image.getPixelAt (5, 60);
    EXPECT_EQ (line.getRed(), 0);
    // Brightness is 0.4 + 1 - 0.8807 = 0.5193, so green is about 132; the tolerance allows for
    // rounding in the colour conversion.
    EXPECT_NEAR (line.getGreen(), juce::roundToInt ((0.4f + 1.0f - MeterComponent::getMinus3dBPoint()) * 255.0f), 2);

    // Horizontal meters fill from the left and never show a peak line.
    MeterComponent horizontal (1, low, mid, hot, background, 0.8f);
    horizontal.skew = 1.0f;
    // A border of 2 on each side leaves a ramp of 100 x 10, of which a level of 0.25 lights the
    // first 25 columns.
    horizontal.border = 2;
    horizontal.setSize (104, 14);
    horizontal.rebuildImages();
    horizontal.level = 0.25f;
    horizontal.peak = 0.9f;
    image = paintMeter (horizontal);
    EXPECT_EQ (image.getPixelAt (4, 7), low);
    EXPECT_EQ (image.getPixelAt (90, 7), background) << "no peak line at the end";
    EXPECT_TRUE (horizontal.isOpaque());
}

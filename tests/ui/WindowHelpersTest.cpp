// Window placement, drawing and colour helpers: the rules on a fake screen area, and a
// real window kept on the Xvfb screen.
#include "ui/ColourHelpers.h"
#include "ui/DrawingHelpers.h"
#include "ui/OscTargetStatus.h"
#include "ui/UIToolkitServices.h"
#include "ui/WindowPlacement.h"

#include "MessagePump.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using R = juce::Rectangle<int>;

TEST (WindowHelpers, AreaInsideFrameCountsTheTopAndLeftBordersTwice)
{
    const R screen (0, 0, 1920, 1040);

    EXPECT_EQ (shrinkAreaByFrame (screen, {}), screen);
    // top 30, left 4, bottom 6, right 5: height 1040 - 2 * 30 - 6, width 1920 - 2 * 4 - 5.
    EXPECT_EQ (shrinkAreaByFrame (screen, { 30, 4, 6, 5 }), R (4, 30, 1907, 974));
    // Both sizes would be 20 - 2 * 30 - 30 = -70, so they stop at 0, while the corner still moves
    // by the full left and top borders.
    EXPECT_EQ (shrinkAreaByFrame (R (100, 50, 20, 20), { 30, 30, 30, 30 }), R (130, 80, 0, 0)) << "never below 0";
}

TEST (WindowHelpers, BoundsArePlacedInsideTheArea)
{
    const R area (0, 0, 1000, 800);

    struct Case { R bounds; bool keepSize; R expected; const char* what; };
    // Without keepSize the size is cut to the area before the position is corrected. With it an
    // oversized window cannot fit, so its left or top edge goes to the edge of the area and the
    // rest hangs over on the far side.
    const Case cases[] = {
        { { 100, 100, 400, 300 },  false, { 100, 100, 400, 300 }, "inside: unchanged" },
        { { 800, 100, 400, 300 },  false, { 600, 100, 400, 300 }, "half off the right edge: moved left" },
        { { -50, -20, 400, 300 },  false, { 0, 0, 400, 300 },     "off the top-left corner" },
        { { 100, 700, 400, 300 },  false, { 100, 500, 400, 300 }, "off the bottom" },
        { { 50, 50, 1400, 900 },   false, { 0, 0, 1000, 800 },    "larger than the area: shrunk to it" },
        { { 50, 50, 1400, 900 },   true,  { 0, 0, 1400, 900 },    "keepSize: the corner of the area, own size" },
        { { -10, 100, 1200, 300 }, true,  { 0, 100, 1200, 300 },  "keepSize, too wide" },
    };

    for (auto& c : cases)
        EXPECT_EQ (placeBoundsInsideArea (c.bounds, area, c.keepSize), c.expected) << c.what;

    // An area that does not start at the origin.
    EXPECT_EQ (placeBoundsInsideArea ({ 1900, 10, 200, 100 }, R (1920, 30, 1280, 1000), false), R (1920, 30, 200, 100));
}

TEST (WindowHelpers, PopupPositionMovesAwayFromTheMiddle)
{
    const R area (0, 0, 1000, 800);
    EXPECT_EQ (popupPositionAwayFromMiddle ({ 600, 500 }, area), juce::Point<int> (601, 501));
    EXPECT_EQ (popupPositionAwayFromMiddle ({ 100, 100 }, area), juce::Point<int> (99, 99));
    // A tie counts as the upper left half: only a point strictly past the middle, such as 600
    // against 500, moves right and down.
    EXPECT_EQ (popupPositionAwayFromMiddle ({ 500, 400 }, area), juce::Point<int> (499, 399)) << "the middle itself goes up-left";
}

TEST (WindowHelpers, ColourFromRgba)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Colour channels and alpha are scaled differently. Green 0.5 x 255 = 127.5 is rounded to 128
    // (0x80), but alpha 0.5 is truncated to 127 (0x7f). Using one formula for both would break one
    // of these rows.
    struct Case { double r, g, b, a; juce::uint32 expected; };
    const Case cases[] = {
        { 1.0, 0.5, 0.0, 1.0,    0xffff8000 },
        { 2.0, -1.0, 0.0, 1.0,   0xffff0000 },   // clamped
        { 0.0, 0.0, 0.0, 0.0,    0x00000000 },
        { 0.0, 0.0, 0.0, 0.5,    0x7f000000 },   // 0.5 x 255.996 = 127.998, truncated
        { 0.0, 0.0, 0.0, 0.999,  0xff000000 },
        { 0.5 / 255.0, 0.0, 0.0, 1.0, 0xff010000 }, // a half rounds away from zero
        { nan, nan, nan, nan,    0x00000000 },   // NaN counts as 0
        { 1.0, nan, 1.0, 1.0,    0xffff00ff },
    };

    for (auto& c : cases)
        EXPECT_EQ (makeColourFromRgba (c.r, c.g, c.b, c.a), c.expected)
            << c.r << " " << c.g << " " << c.b << " " << c.a;

    // Infinity is clamped to the top of the range like 2.0 above, unlike NaN, which becomes 0.
    EXPECT_EQ (makeColourFromRgba (std::numeric_limits<double>::infinity(), 0, 0, 1), 0xffff0000u);
}

TEST (WindowHelpers, RandomColours)
{
    // These prove that the draws spread over the range. Each covers 15 of the 255 possible values,
    // so 6000 evenly spread channel values would hit each about 350 times.
    bool sawLow = false, sawHigh = false;

    for (int i = 0; i < 2000; ++i)
    {
        const auto c = makeRandomColour (1, 256);
        EXPECT_EQ (c.getAlpha(), 255);

        for (auto v : { c.getRed(), c.getGreen(), c.getBlue() })
        {
            // ASSERT leaves the test at the first bad value, where EXPECT could report thousands
            // of them. The upper limit 256 is exclusive, so 255 is the largest channel.
            ASSERT_GE (v, 1);
            ASSERT_LE (v, 255);
            sawLow = sawLow || v < 16;
            sawHigh = sawHigh || v > 240;
        }
    }

    EXPECT_TRUE (sawLow && sawHigh);
    EXPECT_EQ (makeRandomColour (40, 40), juce::Colour (40, 40, 40));
    EXPECT_EQ (makeRandomColour (90, 10), juce::Colour (90, 90, 90)) << "an empty range gives the minimum";
}

TEST (WindowHelpers, RoundedBoxWithShadowAndMouseButtons)
{
    // The image is cleared to transparent, so a non-zero alpha below shows that something was
    // drawn at that pixel.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        // The inner block ends the graphics context before the pixels are read, so no drawing is
        // still pending.
        juce::Graphics g (image);
        drawRoundedBoxWithShadow (g, 5, 5, 30, 20, 2);
    }

    EXPECT_EQ (image.getPixelAt (20, 15), juce::Colour (0xff1c1c1c)) << "the box";

    const auto outline = image.getPixelAt (20, 4);   // half of the 1-pixel line above the top edge
    EXPECT_GT (outline.getAlpha(), 0);
    EXPECT_EQ (outline.getRed(), 0) << "the black outline";

    // The box covers rows 5 to 24, so row 26 lies outside it.
    const auto shadow = image.getPixelAt (20, 26);   // the outline two pixels lower shows below the box
    EXPECT_GT (shadow.getAlpha(), 0);
    // The image stores colours multiplied by alpha, and reading a partly transparent pixel back
    // loses a little precision, hence the tolerance.
    EXPECT_NEAR (shadow.getRed(), 0x48, 2) << "the shadow";
    EXPECT_TRUE (image.getPixelAt (2, 2).isTransparent());

    using M = juce::ModifierKeys;
    // Keys such as shift do not count. Only a middle or right button makes the answer false, even
    // when the left one is held too.
    EXPECT_TRUE (isLeftButtonOnlyOrNoButton (M()));
    EXPECT_TRUE (isLeftButtonOnlyOrNoButton (M (M::leftButtonModifier | M::shiftModifier)));
    EXPECT_FALSE (isLeftButtonOnlyOrNoButton (M (M::rightButtonModifier)));
    EXPECT_FALSE (isLeftButtonOnlyOrNoButton (M (M::leftButtonModifier | M::middleButtonModifier)));
}

TEST (WindowHelpers, OscTargetStatusInLabel)
{
    juce::StringArray targets { "Tablet" };
    // The lambda reads the local list by reference, so changing the list later changes what the
    // label code is told without installing the hook again.
    UIToolkitServices::get().oscTargetExists = [&] (const juce::String& name) { return targets.contains (name); };

    juce::Label label;
    // Taken from the look and feel and not from the label, so it stays the reference after the
    // label has been given a red text colour.
    const auto normal = label.getLookAndFeel().findColour (juce::Label::textColourId);

    showOscTargetStatusInLabel ("Tablet", &label);
    EXPECT_EQ (label.getText(), "Tablet");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), normal);
    EXPECT_EQ (label.getTooltip(), "Current OSC target name");

    targets.clear();   // the target was deleted
    showOscTargetStatusInLabel ("Tablet", &label);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (label.getTooltip(), "This target is not defined");

    // The list is still empty here, so an empty name is treated as no target chosen and not as a
    // missing one: the red from the previous call must go.
    showOscTargetStatusInLabel ({}, &label);
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), normal);
    EXPECT_EQ (label.getTooltip(), "");

    // The hook outlives this test while the list it refers to does not, so it must be cleared
    // before returning.
    UIToolkitServices::get().oscTargetExists = nullptr;
}

TEST (WindowHelpers, AWindowHalfOffTheScreenIsBroughtBack)
{
    juce::DocumentWindow window ("Side window", juce::Colours::darkgrey, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setSize (400, 300);
    window.addToDesktop();

    // The positions below are computed from this area and would mean nothing if it were empty, so
    // the test stops here in that case.
    const auto area = getScreenAreaInsideFrame (&window);
    ASSERT_FALSE (area.isEmpty());

    // The window is 400 wide and starts 200 before the right edge, so half of it hangs off.
    // Bringing it back should move it just far enough for the right edges to meet.
    window.setTopLeftPosition (area.getRight() - 200, area.getY() + 50);
    keepWindowOnScreen (&window, false);
    EXPECT_TRUE (area.contains (window.getScreenBounds())) << window.getScreenBounds().toString();
    EXPECT_EQ (window.getScreenBounds().getRight(), area.getRight());

    // The window is 300 wider than the area, so it cannot fit at its own size. Only its left edge
    // can be lined up.
    window.setBounds (area.getX() + 10, area.getY() + 10, area.getWidth() + 300, 200);
    keepWindowOnScreen (&window, true);
    EXPECT_EQ (window.getWidth(), area.getWidth() + 300) << "keepSize leaves the size alone";
    EXPECT_EQ (window.getX(), area.getX());

    keepWindowOnScreen (nullptr, false);   // ignored
}

/*
 * Draws widgets into images without a window and checks single pixels or whole pictures, along
 * with the number helpers behind the drawing. Widgets are drawn either as components through
 * paint(), or by calling a drawing method with a WidgetLook inside render().
 * catalogueLookAndFeel() supplies the shared look-and-feel that owns the pictures; a
 * DefaultLookAndFeel made locally after it has none and shows only what is drawn as shapes. Many
 * tests keep one WidgetLook, change a field and draw again, so the order of their steps matters.
 */
#include "base/OptionKeys.h"
#include "ui/DefaultLookAndFeel.h"

#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using kvtest::FakeButtonWidget;
using kvtest::FakeSliderWidget;
using kvtest::FakeWidget;
using kvtest::render;

namespace
{
std::string hex (juce::Colour c)   { return c.toDisplayString (true).toStdString(); }

// Compares each channel on its own, alpha included. The tolerance allows for rounding when colours
// are blended.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

struct TestSettings : public LookAndFeelSettings
{
    bool getBoolOption (const char* key) const override
    {
        // A value set by the test wins. Otherwise the option's default text is read as a number,
        // so "1" is true and "0" or an empty text is false. The result of findInfo is used
        // unchecked, so the key must be a known option.
        auto found = options.find (key);
        if (found != options.end())
            return found->second;
        return juce::String (OptionKeys::findInfo (key)->defaultValue).getIntValue() != 0;
    }
    bool isPanelEditMode() const override   { return editMode; }

    std::map<std::string, bool> options;
    bool editMode = false;
};

struct ScopedSettings
{
    // Hands over the address of s, so the settings must outlive this object. Changes made to them
    // in between are seen by the next drawing.
    ScopedSettings (VantorLookAndFeel& lf_, const LookAndFeelSettings& s) : lf (lf_)   { lf.setSettings (&s); }
    ~ScopedSettings()   { lf.setSettings (nullptr); }
    VantorLookAndFeel& lf;
};

juce::Image paint (juce::Component& c)
{
    // Draws the child components as well, which is how the slider or button inside a fake widget
    // gets into the picture. The image takes the component's size, so the size must be set before.
    return render (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

// The point at a distance from the centre along a direction (clockwise from twelve o'clock).
juce::Point<int> along (float cx, float cy, float angle, float radius)
{
    // The y axis points down, hence the minus. Around (40, 40) with radius 30.4, angle 0 gives
    // (40, 10), and a quarter turn gives (70, 40).
    return { juce::roundToInt (cx + std::sin (angle) * radius), juce::roundToInt (cy - std::cos (angle) * radius) };
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (WidgetDrawing, FrameIndexesStayInsideTheStrip)
{
    struct Case { double proportion; int frames, frame; };
    // The index is the proportion times (frames - 1), rounded up and kept inside the strip. With
    // 101 frames 0.001 gives 0.1 and so frame 1, which means that only the exact minimum shows
    // frame 0. With 111 frames 1.0 gives 110. Not-a-number counts as 0, infinity ends at the last
    // frame, and a strip of one or no frames gives 0.
    const Case cases[] = { { 0.0, 101, 0 }, { 1.0, 101, 100 }, { 1.0, 111, 110 }, { 1.0, 31, 30 }, { 0.5, 101, 50 },
                           { 0.001, 101, 1 }, { -0.5, 101, 0 }, { 2.0, 101, 100 }, { notANumber, 101, 0 },
                           { std::numeric_limits<double>::infinity(), 101, 100 }, { 0.7, 1, 0 }, { 0.7, 0, 0 } };
    for (auto& c : cases)
        EXPECT_EQ (DefaultLookAndFeel::knobFrameForProportion (c.proportion, c.frames), c.frame) << c.proportion << " of " << c.frames;

    struct Range { double value, minimum, maximum, proportion; };
    // A range without width gives 0 instead of a division by zero, and so does not-a-number as
    // value or maximum. A reversed range works: 2 in 4..0 is (2 - 4) / (0 - 4) = 0.5.
    const Range ranges[] = { { 5, 0, 10, 0.5 }, { 3, 3, 3, 0.0 }, { 20, 0, 10, 1.0 }, { -1, 0, 10, 0.0 },
                             { notANumber, 0, 1, 0.0 }, { 0.5, 0, notANumber, 0.0 }, { 2, 4, 0, 0.5 } };
    for (auto& r : ranges)
        EXPECT_DOUBLE_EQ (DefaultLookAndFeel::proportionOfRange (r.value, r.minimum, r.maximum), r.proportion)
            << r.value << " in " << r.minimum << ".." << r.maximum;

    // The mapped value through a scale curve, and without one.
    WidgetLook look;
    EXPECT_FLOAT_EQ (look.getMappedValue (0.25), 0.25f);
    EXPECT_FLOAT_EQ (look.getMappedValue (notANumber), 0.0f);
    // The curve holds percentages at steps of a thousandth. For 0.25 the entry is number 250,
    // which holds 100 - 25 = 75, so the mapped value is 0.75.
    std::vector<float> curve (1001);
    for (int k = 0; k <= 1000; ++k)
        curve[(size_t) k] = 100.0f - (float) k / 10.0f;   // reversed
    // The look keeps a bare pointer, so the vector must neither grow nor go away while mapped
    // values are read.
    look.curvePoints = curve.data();
    EXPECT_FLOAT_EQ (look.getMappedValue (0.25), 0.75f);
    EXPECT_FLOAT_EQ (look.getMappedValue (0.0), 1.0f);
}

TEST (WidgetDrawing, KnobsShowTheirFramesAtBothEnds)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    struct Case { int style, lastFrame; };
    for (auto c : { Case { 0, 100 }, Case { 8, 110 }, Case { 19, 100 } })
    {
        // The frames lie one below the other, each as high as the strip is wide. A widget of the
        // same side shows a frame at its own size, so pixels can be compared one to one.
        const int side = lf.knobImages.getStripSize (c.style).x;
        const auto& strip = lf.knobImages.get (c.style);
        FakeSliderWidget knob (WidgetLook::knob, c.style);
        knob.setSize (side, side);

        for (auto [value, frame] : { std::pair<double, int> { 0.0, 0 }, { 1.0, c.lastFrame } })
        {
            knob.slider.setValue (value, juce::dontSendNotification);
            const auto image = paint (knob);
            int differing = 0;
            // Every fourth pixel in both directions is enough to tell frames apart and keeps the
            // test short. Frame n starts at row n * side of the strip.
            for (int y = 0; y < side; y += 4)
                for (int x = 0; x < side; x += 4)
                    differing += near (image.getPixelAt (x, y), strip.getPixelAt (x, frame * side + y), 3) ? 0 : 1;
            EXPECT_EQ (differing, 0) << "style " << c.style << " frame " << frame;
        }
    }

    // Drawbars: frame 100 - ceil (B x 100), as wide as the widget, 5 pixels down.
    const auto& drawbar = lf.knobImages.get (10);
    FakeSliderWidget bar (WidgetLook::knob, 10);
    // As wide as the strip, so the picture is not scaled, and a little higher than a frame of 512,
    // so that the shift of 5 pixels still fits.
    bar.setSize (92, 520);
    bar.slider.setValue (1.0, juce::dontSendNotification);
    const auto pulled = paint (bar);
    for (int y : { 0, 200, 480 })
        EXPECT_TRUE (near (pulled.getPixelAt (46, y + 5), drawbar.getPixelAt (46, y), 3)) << y;
    bar.slider.setValue (0.0, juce::dontSendNotification);
    // At 0 the frame is number 100, which starts at row 100 * 512 = 51200 of the strip. Row 305 of
    // the widget is row 300 of that frame because of the 5 pixel shift.
    EXPECT_TRUE (near (paint (bar).getPixelAt (46, 305), drawbar.getPixelAt (46, 100 * 512 + 300), 3));
}

TEST (WidgetDrawing, RingArcsFollowTheCentreAndTheRange)
{
    // The catalogue has one owner in the process. This call settles who that is before the local
    // look-and-feel exists.
    kvtest::catalogueLookAndFeel();
    DefaultLookAndFeel rings;   // a second look-and-feel: no pictures, only the rings
    const float pi = juce::MathConstants<float>::pi;

    WidgetLook look;
    look.kind = WidgetLook::knob;
    look.styleIndex = 5;
    look.width = look.height = 80;
    look.displayRange = 2;
    look.ring.colour = juce::Colour (0xffff0000);
    look.ring.colourBelowCentre = juce::Colour (0xff0000ff);
    look.ring.alpha = 0.5f;
    look.ring.startAngle = -0.75f * pi;
    look.ring.endAngle = 0.75f * pi;
    // The distance from the centre at which the arcs are sampled: 30.4 pixels.
    const float radius = 40.0f * 0.76f;
    // Turns a proportion of the ring into a pixel on it: 0 is 135 degrees left of the top, 0.5 the
    // top at (40, 10), 1 is 135 degrees right.
    auto at = [&] (float proportion) { return along (40.0f, 40.0f, -0.75f * pi + 1.5f * pi * proportion, radius); };

    // Reads look by reference, so each call shows the fields as they are at that moment. The same
    // number serves as the value and as the mapped value.
    auto draw = [&] (double value)
    {
        return render (80, 80, [&] (juce::Graphics& g) { rings.drawKnob (g, 0, 0, 80, 80, value, value, look); });
    };

    // Centred ring: nothing at the centre value, one side or the other around it.
    look.ring.centre = 0.5f;
    // Looks at every pixel, so even a faint track or a dot at the centre value would fail.
    const auto atCentre = draw (0.5);
    int lit = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            lit += atCentre.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (lit, 0);

    // With the centre at 0.5 the value 0.8 lights the arc from 0.5 to 0.8. The point at 0.65 is
    // its middle, and 0.35 lies on the other side. Full colour at ring alpha 0.5 gives an alpha of
    // about 0x7f.
    const auto above = draw (0.8);
    EXPECT_TRUE (near (above.getPixelAt (at (0.65f).x, at (0.65f).y), juce::Colour (0x7fff0000), 3)) << hex (above.getPixelAt (at (0.65f).x, at (0.65f).y));
    EXPECT_EQ (above.getPixelAt (at (0.35f).x, at (0.35f).y).getAlpha(), 0);
    // The mirror image: 0.2 lights 0.2 to 0.5, now in the colour for values below the centre.
    const auto below = draw (0.2);
    EXPECT_TRUE (near (below.getPixelAt (at (0.35f).x, at (0.35f).y), juce::Colour (0x7f0000ff), 3));
    EXPECT_EQ (below.getPixelAt (at (0.65f).x, at (0.65f).y).getAlpha(), 0);

    // One-sided ring: the range at the ring alpha, the value over it at twice that.
    look.ring.centre = 0.0f;
    look.rangeMinimumPercent = 10.0f;
    look.rangeMaximumPercent = 90.0f;
    // The point at 0.3 lies in the range of 10 to 90 percent and below the value, so it has both
    // layers; twice 0.5 makes the upper one opaque. The point at 0.7 is in the range but beyond
    // the value, and 0.05 and 0.95 are outside it.
    const auto ranged = draw (0.5);
    EXPECT_EQ (ranged.getPixelAt (at (0.05f).x, at (0.05f).y).getAlpha(), 0) << "below the range minimum";
    EXPECT_TRUE (near (ranged.getPixelAt (at (0.3f).x, at (0.3f).y), juce::Colour (0x7fff0000).overlaidWith (juce::Colour (0xffff0000)), 3));
    EXPECT_TRUE (near (ranged.getPixelAt (at (0.7f).x, at (0.7f).y), juce::Colour (0x7fff0000), 3));
    EXPECT_EQ (ranged.getPixelAt (at (0.95f).x, at (0.95f).y).getAlpha(), 0) << "above the range maximum";

    // Display range 1: no ring at all.
    look.displayRange = 1;
    EXPECT_EQ (draw (0.5).getPixelAt (at (0.3f).x, at (0.3f).y).getAlpha(), 0);

    // The expression pedal shows dashed bars instead, from the bottom up.
    look.displayRange = 2;
    look.styleIndex = WidgetLook::expressionPedalStyle;
    look.rangeMinimumPercent = 0.0f;
    look.rangeMaximumPercent = 100.0f;
    const auto pedal = draw (0.5);
    // The bars are dashed, so a single pixel could fall into a gap. The strongest alpha over 16
    // rows of the middle column is used instead.
    auto strongest = [&] (int from, int to)
    {
        int best = 0;
        for (int y = from; y < to; ++y)
            best = juce::jmax (best, (int) pedal.getPixelAt (40, y).getAlpha());
        return best;
    };
    // At 0.5 the value bar covers the lower half of the 80 rows. Rows 60 to 75 therefore carry
    // value and range, rows 10 to 25 only the range.
    EXPECT_GT (strongest (60, 76), strongest (10, 26)) << "the value bar reaches half way";
    EXPECT_GT (strongest (10, 26), 0) << "the range bar the whole way";
    EXPECT_EQ (pedal.getPixelAt (5, 40).getAlpha(), 0);
}

// Knobs, drawbars and slider caps are copied from pictures composed on their first
// repaint: every change of what a widget shows must still show, and a widget drawn at
// another position must look the same there.
TEST (WidgetDrawing, RepaintsFromComposedPicturesFollowEveryChange)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    struct Case
    {
        const char* what;
        // Gets a fresh look and value each time, so the cases do not build on each other. The
        // first case changes nothing and is the one the others are compared with; the moved
        // drawings later use it and number 9, the first back plate.
        std::function<void (WidgetLook&, double& value)> change;
    };
    const Case cases[] = {
        { "as it was", [] (WidgetLook&, double&) {} },
        { "another value", [] (WidgetLook&, double& value) { value = 0.8; } },
        { "a value a frame apart", [] (WidgetLook&, double& value) { value = 0.31; } },
        { "ring colour", [] (WidgetLook& look, double&) { look.ring.colour = juce::Colour (0xff00ff00); } },
        { "ring alpha", [] (WidgetLook& look, double&) { look.ring.alpha = 0.3f; } },
        { "ring thickness", [] (WidgetLook& look, double&) { look.ring.thickness = 12.0f; } },
        { "ring centred", [] (WidgetLook& look, double&) { look.ring.centre = 0.5f; } },
        { "range", [] (WidgetLook& look, double&) { look.rangeMaximumPercent = 60.0f; } },
        { "no ring", [] (WidgetLook& look, double&) { look.displayRange = 1; } },
        { "back plate", [] (WidgetLook& look, double&) { look.backPlateVisible = true; look.backPlate = 2; } },
        { "another back plate", [] (WidgetLook& look, double&) { look.backPlateVisible = true; look.backPlate = 3; } },
        { "another style", [] (WidgetLook& look, double&) { look.styleIndex = 6; } },
    };

    auto draw = [&] (const Case& c, int x, int y, int size)
    {
        WidgetLook look;
        look.kind = WidgetLook::knob;
        look.styleIndex = 5;
        look.width = look.height = size;
        look.displayRange = 2;
        double value = 0.3;
        c.change (look, value);
        // The image is 20 pixels larger than the widget, which leaves room for the shift by (7,
        // 13). The opaque ground makes translucent parts count in the comparison too.
        return render (size + 20, size + 20, [&] (juce::Graphics& g)
        {
            lf.drawKnob (g, x, y, size, size, value, look.getMappedValue (value), look);
        }, juce::Colour (0xff203040));
    };
    // Compares exactly, with no tolerance, pixel (x + dx, y + dy) of a with pixel (x, y) of b.
    // Only the area that both images cover is looked at, so what lies left of or above the shift
    // is not checked.
    auto same = [] (const juce::Image& a, const juce::Image& b, int dx = 0, int dy = 0)
    {
        for (int y = 0; y + dy < a.getHeight() && y < b.getHeight(); ++y)
            for (int x = 0; x + dx < a.getWidth() && x < b.getWidth(); ++x)
                if (a.getPixelAt (x + dx, y + dy) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Sizes with an odd width put the centre between pixels.
    for (int size : { 64, 71 })
    {
        // Keeps the picture of each case from the first round. The second round runs backwards, so
        // each case then follows different neighbours; a composed picture found under the wrong
        // key would show as a difference.
        std::vector<juce::Image> first;
        for (auto& c : cases)
            first.push_back (draw (c, 0, 0, size));

        // Two equal pictures here would mean that a composed picture was used again although
        // something it shows had changed.
        for (size_t i = 1; i < first.size(); ++i)
            EXPECT_FALSE (same (first[i], first[0])) << cases[i].what << " at " << size << " must show";

        // Again in the opposite order, after all of them were drawn: the same pictures.
        for (size_t i = first.size(); i-- > 0;)
            EXPECT_TRUE (same (draw (cases[i], 0, 0, size), first[i])) << cases[i].what << " at " << size;

        // Moved by whole pixels, the same picture moved.
        for (size_t i : { (size_t) 0, (size_t) 9 })
            EXPECT_TRUE (same (draw (cases[i], 7, 13, size), first[i], 7, 13)) << cases[i].what << " moved, at " << size;
    }

    // Drawbars and slider caps of two sizes and positions, drawn twice: the same.
    for (int width : { 24, 40 })
    {
        FakeSliderWidget bar (WidgetLook::knob, 11);
        bar.setSize (width, 240);
        bar.slider.setValue (0.4, juce::dontSendNotification);
        const auto once = paint (bar);
        bar.slider.setValue (0.9, juce::dontSendNotification);
        const auto moved = paint (bar);
        EXPECT_FALSE (same (once, moved)) << "a drawbar pulled out further, " << width;
        // Going back to an earlier value after another one was drawn must bring back the very same
        // pixels, whether they are composed again or copied.
        bar.slider.setValue (0.4, juce::dontSendNotification);
        EXPECT_TRUE (same (paint (bar), once)) << "drawbar " << width;
    }
    for (double value : { 0.0, 0.37, 1.0 })
    {
        FakeSliderWidget slider (WidgetLook::slider, 4);
        slider.setSize (60, 241);
        slider.slider.setValue (value, juce::dontSendNotification);
        const auto once = paint (slider);
        // 0.5 is none of the values in the loop, so the cap must stand elsewhere in this picture.
        slider.slider.setValue (0.5, juce::dontSendNotification);
        const auto middle = paint (slider);
        slider.slider.setValue (value, juce::dontSendNotification);
        EXPECT_TRUE (same (paint (slider), once)) << value;
        EXPECT_FALSE (same (once, middle)) << "the cap moves from " << value;
    }
}

TEST (WidgetDrawing, SliderTracksIndicatorsAndCaps)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    DefaultLookAndFeel bare;   // no caps: only tracks and indicators

    // Adds up the alpha along row 30, away from the thumb at 100. A half covered edge pixel counts
    // as half, so the sum is the width of the track in pixels.
    auto trackWidth = [&] (int width)
    {
        WidgetLook look;
        look.kind = WidgetLook::slider;
        look.styleIndex = 1;
        const auto image = render (width, 200, [&] (juce::Graphics& g) { bare.drawSliderWidget (g, 0, 0, width, 200, 100.0f, 0.5, 18.0f, look); });
        float covered = 0.0f;
        for (int x = 0; x < width; ++x)
            covered += (float) image.getPixelAt (x, 30).getAlpha() / 255.0f;
        return covered;
    };
    // The width of the track changes in one step: a widget 20 wide has a track of 3 pixels, one
    // pixel more gives 6.
    EXPECT_NEAR (trackWidth (20), 3.0f, 0.1f);
    EXPECT_NEAR (trackWidth (21), 6.0f, 0.1f);

    // Horizontal styles lay the same out across.
    WidgetLook across;
    across.kind = WidgetLook::slider;
    across.styleIndex = 2;
    across.displayRange = 2;
    across.rangeColour = juce::Colour (0xff00ff00);
    // The value 0.75 of a width of 200 ends at x = 150. Pixel 100 is therefore before the value,
    // 170 beyond it, and the tick is looked for at 151.
    const auto horizontal = render (200, 40, [&] (juce::Graphics& g) { bare.drawSliderWidget (g, 0, 0, 200, 40, 100.0f, 0.75, 38.0f, across); });
    EXPECT_TRUE (near (horizontal.getPixelAt (100, 20), juce::Colour (0x9900ff00).overlaidWith (juce::Colour (0x4c00ff00)).overlaidWith (juce::Colour (0xff555555)), 3) ||
                 near (horizontal.getPixelAt (100, 20), juce::Colour (0xff555555).overlaidWith (juce::Colour (0x4c00ff00)).overlaidWith (juce::Colour (0x9900ff00)), 3))
        << hex (horizontal.getPixelAt (100, 20));
    EXPECT_TRUE (near (horizontal.getPixelAt (170, 20), juce::Colour (0xff555555).overlaidWith (juce::Colour (0x4c00ff00)), 3))
        << "beyond the value only the range";
    EXPECT_GT (horizontal.getPixelAt (151, 0).getAlpha(), 0) << "the value tick above the track";

    // A slider widget draws its cap picture around the thumb position.
    FakeSliderWidget slider (WidgetLook::slider, 4);
    slider.setSize (60, 240);
    slider.slider.setValue (0.5, juce::dontSendNotification);
    const auto image = paint (slider);
    EXPECT_FALSE (near (image.getPixelAt (30, 120), juce::Colour (0xff555555), 10)) << "the cap covers the middle";
    EXPECT_EQ (lf.getSliderThumbRadius (slider.slider), 20) << "min (40, 60 - 2) / 2";
}

TEST (WidgetDrawing, BackPlates)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    // The drawing call takes no size of its own and reads it from the look, so the look and the
    // image must get the same width and height.
    auto frame = [&] (int plate, bool visible, int w = 100, int h = 60)
    {
        WidgetLook look;
        look.kind = WidgetLook::label;
        look.width = w;
        look.height = h;
        look.backPlate = plate;
        look.backPlateVisible = visible;
        look.backgroundColour = juce::Colour (0xff102030);
        look.outlineColour = juce::Colour (0xffa0b0c0);
        look.outlineThickness = 4;
        return render (w, h, [&] (juce::Graphics& g) { lf.drawWidgetFrame (g, look); });
    };
    // True when no pixel has any alpha, which is stricter than comparing a few points.
    auto empty = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    };

    for (int plate : { 0, 1, 2, 3, 4, 6, 7, 11 })
        EXPECT_TRUE (empty (frame (plate, true))) << "the frame draws only plates 5, 8, 9 and 10: " << plate;
    for (int plate : { 5, 8, 9, 10 })
        EXPECT_TRUE (empty (frame (plate, false))) << "nothing while hidden: " << plate;

    // Plate 5 has its own colours: the look asks for 0xff102030 and 0xffa0b0c0, yet the middle is
    // 0xff3c3c3c and the edge 0xff808080. Plate 10 further down uses the colours of the look.
    EXPECT_EQ (hex (frame (5, true).getPixelAt (50, 30)), hex (juce::Colour (0xff3c3c3c)));
    EXPECT_EQ (hex (frame (5, true).getPixelAt (2, 30)), hex (juce::Colour (0xff808080)));

    const auto tape = frame (8, true, 300, 40);
    // The tape is translucent with alpha 0xaf, so a smaller alpha means that the tape is thinner
    // or missing at that pixel.
    const juce::Colour tapeColour (0xaffff0c6);
    EXPECT_TRUE (near (tape.getPixelAt (150, 20), tapeColour, 3));
    EXPECT_TRUE (near (tape.getPixelAt (12, 20), tapeColour, 3)) << "the torn end stays within 10 pixels";
    EXPECT_TRUE (near (tape.getPixelAt (287, 39), tapeColour, 3));
    // The torn edge is uneven, and a given pixel may well be covered. One thinner pixel among the
    // four samples at the two sides is enough.
    EXPECT_EQ (tape.getPixelAt (299, 20).getAlpha() < 0xaf || tape.getPixelAt (0, 20).getAlpha() < 0xaf
                   || tape.getPixelAt (299, 5).getAlpha() < 0xaf || tape.getPixelAt (0, 5).getAlpha() < 0xaf, true)
        << "torn ends leave gaps at the sides";
    // The same tape turned upright: the torn ends are now at the top and bottom, and the long edge
    // is checked at column 39.
    const auto down = frame (9, true, 40, 300);
    EXPECT_TRUE (near (down.getPixelAt (20, 150), tapeColour, 3));
    EXPECT_TRUE (near (down.getPixelAt (39, 288), tapeColour, 3));

    const auto box = frame (10, true);
    EXPECT_EQ (hex (box.getPixelAt (50, 30)), hex (juce::Colour (0xff102030)));
    // An outline 4 thick covers columns 0 to 3, so this is its last one.
    EXPECT_EQ (hex (box.getPixelAt (3, 30)), hex (juce::Colour (0xffa0b0c0)));

    // Knobs draw back plates 0 to 5 as pictures under the knob; 7 draws nothing.
    DefaultLookAndFeel bare;
    WidgetLook knob;
    knob.kind = WidgetLook::knob;
    // The size of the plate pictures, so that they are drawn without scaling.
    knob.width = knob.height = 228;
    knob.backPlateVisible = true;
    knob.backPlate = 7;
    EXPECT_TRUE (empty (render (228, 228, [&] (juce::Graphics& g) { bare.drawKnob (g, 0, 0, 228, 228, 0.0, 0.0, knob); })));
    knob.backPlate = 0;
    EXPECT_TRUE (empty (render (228, 228, [&] (juce::Graphics& g) { bare.drawKnob (g, 0, 0, 228, 228, 0.0, 0.0, knob); })))
        << "a look-and-feel without the catalogue draws no pictures";
    const auto plated = render (228, 228, [&] (juce::Graphics& g) { lf.drawKnob (g, 0, 0, 228, 228, 0.0, 0.0, knob); });
    int matching = 0, opaque = 0;
    // Only the left 40 columns are compared, since the knob lies over the middle, and only pixels
    // where the plate itself is opaque.
    for (int y = 0; y < 228; y += 2)
        for (int x = 0; x < 40; x += 2)
            if (lf.backPlateImages[0].getPixelAt (x, y).getAlpha() == 255)
            {
                ++opaque;
                matching += near (plated.getPixelAt (x, y), lf.backPlateImages[0].getPixelAt (x, y), 3) ? 1 : 0;
            }
    // Without this the next check would also pass with nothing compared, as 0 equals 0.
    EXPECT_GT (opaque, 0);
    EXPECT_EQ (matching, opaque) << "the scale's dots beside the knob";

    // Buttons draw plates 0 to 5 and 11 under their picture, 7 none.
    FakeButtonWidget button (lf, 0);
    button.setSize (160, 160);
    button.look.backPlateVisible = true;
    button.look.backPlate = 11;
    const auto textured = paint (button);
    EXPECT_TRUE (near (textured.getPixelAt (3, 3), lf.extraBackPlateImage.getPixelAt (3, 3), 3));
    // The same pixel is empty without a plate, which shows that the colour found before came from
    // the plate and not from the button's picture.
    button.look.backPlate = 7;
    EXPECT_EQ (paint (button).getPixelAt (3, 3).getAlpha(), 0);
}

TEST (WidgetDrawing, StatusMarks)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    TestSettings settings;
    // Declared after settings and so destroyed before them, which takes the pointer off the shared
    // look-and-feel in time.
    ScopedSettings scoped (lf, settings);

    WidgetLook look;
    look.kind = WidgetLook::label;
    look.width = 100;
    look.height = 60;
    look.imageOffset = { 20, 4 };   // the marks start at (8, 4)
    look.inRackspace = true;
    // Reads look and, through the look-and-feel, settings at each call. The steps below change one
    // field at a time and rely on what earlier steps left behind.
    auto marks = [&] { return render (100, 60, [&] (juce::Graphics& g) { lf.drawWidgetStatusMarks (g, look); }); };

    look.groupName = "B";
    EXPECT_EQ (marks().getPixelAt (9, 5).getAlpha(), 0) << "outside edit mode no group mark";
    // The option and the edit mode each show the group mark alone. The option is switched off
    // again before edit mode goes on, so that the two are tested apart.
    settings.options[OptionKeys::alwaysShowWidgetGroup] = true;
    EXPECT_EQ (hex (marks().getPixelAt (9, 5)), hex (juce::Colour (0xffff0000)));
    settings.options[OptionKeys::alwaysShowWidgetGroup] = false;
    settings.editMode = true;

    struct Group { const char* name; juce::uint32 square; };
    for (auto g : { Group { "A", 0xffffffff }, Group { "B", 0xffff0000 }, Group { "C", 0xff008000 }, Group { "D", 0xff0000ff } })
    {
        look.groupName = g.name;
        EXPECT_EQ (hex (marks().getPixelAt (9, 5)), hex (juce::Colour (g.square))) << g.name;
    }

    // Any other name: a colour that depends on its last character only, in every run.
    look.groupName = "E";
    const auto e = DefaultLookAndFeel::groupMarkColour ("E");
    EXPECT_EQ (e, DefaultLookAndFeel::groupMarkColour ("Verse E"));
    EXPECT_NE (e, DefaultLookAndFeel::groupMarkColour ("F"));
    EXPECT_EQ (e.getAlpha(), 255);
    EXPECT_EQ (hex (marks().getPixelAt (9, 5)), hex (e));
    // Takes the first number after a seed, seeds again, draws, and takes a number again. If the
    // drawing used rand() or srand(), the second number would come from another place in the
    // sequence.
    std::srand (1234);
    const int expected = std::rand();
    std::srand (1234);
    marks();
    EXPECT_EQ (std::rand(), expected) << "the C library's generator is left alone";

    // The radio-group mark, when there is no group.
    look.groupName = {};
    look.kind = WidgetLook::button;
    look.radioGroup = 3;
    const auto radio = marks();
    EXPECT_EQ (hex (radio.getPixelAt (18, 14)), hex (juce::Colours::black));
    bool wheat = false;
    // Which pixels of the 10 by 10 square are bright is left open; a single one with red above 150
    // is enough.
    for (int y = 5; y < 15; ++y)
        for (int x = 9; x < 19; ++x)
            wheat = wheat || radio.getPixelAt (x, y).getRed() > 150;
    EXPECT_TRUE (wheat);
    look.inRackspace = false;
    EXPECT_EQ (marks().getPixelAt (18, 14).getAlpha(), 0) << "only for widgets of a rackspace";
    look.inRackspace = true;
    look.radioGroup = 0;

    // The padlock: a locked widget of a rackspace, in edit mode or with the option.
    look.ignoresMouse = true;
    // Counts the clearly visible pixels in the 18 by 18 square below the group mark. More than 40
    // of the 324 means a padlock is there, without fixing its exact shape.
    auto padlockPixels = [&]
    {
        const auto image = marks();
        int lit = 0;
        for (int y = 17; y < 35; ++y)
            for (int x = 9; x < 27; ++x)
                lit += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return lit;
    };
    EXPECT_GT (padlockPixels(), 40);
    look.kind = WidgetLook::label;
    EXPECT_EQ (padlockPixels(), 0) << "labels are left out by default";
    // The option was absent until now, so its default applied, which leaves labels out. Setting it
    // to false brings the lock back on labels.
    settings.options[OptionKeys::excludeLabelWidgetsFromLockIndication] = false;
    EXPECT_GT (padlockPixels(), 40);
    look.kind = WidgetLook::meter;
    EXPECT_EQ (padlockPixels(), 0) << "meters show no lock";
    look.kind = WidgetLook::knob;
    // Outside edit mode the lock disappears even on a knob, until the option in the next step
    // shows it again.
    settings.editMode = false;
    EXPECT_EQ (padlockPixels(), 0);
    settings.options[OptionKeys::alwaysShowLockedWidgets] = true;
    EXPECT_GT (padlockPixels(), 40);

    // The anchor never leaves the widget.
    look.imageOffset = { -1, -1 };
    // With an offset of 20 the marks start at 8, so an offset of -1 would put them left of the
    // widget. A lit pixel at (5, 20) shows that they were moved back inside.
    const auto clamped = marks();
    EXPECT_GT (clamped.getPixelAt (5, 20).getAlpha(), 0);
}

TEST (WidgetDrawing, AnEmptyCatalogueDrawsNoPicturesAndNeverFails)
{
    // Must come before the local look-and-feel, so that the catalogue already belongs to another
    // one and the local one stays without pictures.
    kvtest::catalogueLookAndFeel();
    DefaultLookAndFeel empty;

    FakeSliderWidget knob (WidgetLook::knob, 3);
    knob.setLookAndFeel (&empty);
    knob.slider.setLookAndFeel (&empty);
    knob.setSize (80, 80);
    FakeSliderWidget slider (WidgetLook::slider, 5);
    slider.slider.setLookAndFeel (&empty);
    slider.setSize (40, 160);
    FakeButtonWidget button (empty, 2);
    button.button.setLookAndFeel (&empty);
    button.look.backPlateVisible = true;
    button.look.backPlate = 4;
    button.setSize (60, 60);

    for (juce::Component* c : { (juce::Component*) &knob, (juce::Component*) &slider, (juce::Component*) &button })
    {
        const auto image = paint (*c);
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        // A track is at most 6 pixels wide, and 7 leaves one for soft edges. For the slider of 40
        // by 160 that allows 1120 lit pixels out of 6400, far fewer than a picture would fill.
        EXPECT_LE (lit, juce::jmax (image.getWidth(), image.getHeight()) * 7) << "at most a track: " << c->getWidth();
    }

    RackUnitLook panel;
    panel.width = 200;
    panel.height = 80;
    panel.style = 3;
    const auto image = render (200, 80, [&] (juce::Graphics& g) { empty.drawRackUnit (g, panel); });
    // Without a texture only black with alpha 0x59 remains over the transparent ground.
    EXPECT_EQ (hex (image.getPixelAt (100, 40)), hex (juce::Colour (0x59000000))) << "only the overlay and the outline";

    // JUCE asserts when a look-and-feel is deleted while a component still refers to it, so every
    // pointer set above is taken back.
    knob.setLookAndFeel (nullptr);
    knob.slider.setLookAndFeel (nullptr);
    slider.slider.setLookAndFeel (nullptr);
    button.button.setLookAndFeel (nullptr);
}

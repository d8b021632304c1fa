/*
 * Pins the look-and-feel's colours, metrics, fonts, images and drawing routines by calling them
 * directly and reading single pixels back from small off-screen images. Expected colours are
 * either fixed values or are blended again in the test, and the near helper absorbs rounding where
 * layers are mixed. The tests share the one look-and-feel that kvtest::catalogueLookAndFeel
 * returns, so anything attached to it has to be detached again before a test ends. Where a test
 * gives render no background colour, it relies on the image starting transparent, so that an alpha
 * of 0 means nothing was drawn there.
 */
#include "base/OptionKeys.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/KVButton.h"
#include "ui/KVColoredCheckbox.h"
#include "ui/KVEditableLabel.h"
#include "ui/KVToggleSwitch.h"
#include "ui/VantorLookAndFeel_DocumentWindowButton.h"

#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

using kvtest::render;

namespace
{
// Options and edit mode as a test wants them.
struct TestSettings : public LookAndFeelSettings
{
    // An option the test has not set falls back to the default text of its OptionKeys entry, read
    // as an integer: "1" gives true, while "0" or text without a leading number gives false.
    bool getBoolOption (const char* key) const override
    {
        auto found = options.find (key);
        if (found != options.end())
            return found->second;
        return juce::String (OptionKeys::findInfo (key)->defaultValue).getIntValue() != 0;
    }

    bool isPanelEditMode() const override   { return editMode; }

    // Keyed by std::string so that a lookup compares the text of the key, not the address of the
    // pointer passed in.
    std::map<std::string, bool> options;
    bool editMode = false;
};

// Attaches settings to the shared look-and-feel for one scope. The look-and-feel is handed a bare
// pointer, so the settings object must outlive this one: declare it first. The destructor sets
// null and does not bring back earlier settings, so two of these must not be nested on the same
// look-and-feel.
struct ScopedSettings
{
    ScopedSettings (VantorLookAndFeel& lf_, const LookAndFeelSettings& s) : lf (lf_)   { lf.setSettings (&s); }
    ~ScopedSettings()   { lf.setSettings (nullptr); }
    VantorLookAndFeel& lf;
};

// Compares channel by channel, alpha included. The channels are bytes but are promoted to int
// before the subtraction, so 3 - 5 gives -2 and not a wrapped 254.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Includes the alpha, so equal strings mean equal colours, and a failing check prints readable hex
// digits.
std::string hex (juce::Colour c)   { return c.toDisplayString (true).toStdString(); }
} // namespace

TEST (VantorLookAndFeel, ColourSchemeAndArithmetic)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    EXPECT_EQ (VantorLookAndFeel::getDefault(), &lf);

    // darker and brighter truncate per byte.
    EXPECT_EQ (juce::Colour (0xfff5f5f5).darker (0.4f), juce::Colour (0xffafafaf));
    // 0x55 is 85, and 85 / 1.75 = 48.57, which is cut to 48, or 0x30. Rounding to nearest would
    // give 0x31.
    EXPECT_EQ (juce::Colour (0xff555555).darker (0.75f), juce::Colour (0xff303030));
    EXPECT_EQ (juce::Colour (0xffff4500).darker (0.85f), juce::Colour (0xff892500));
    EXPECT_EQ (juce::Colour (0xff4682b4).darker (0.4f), juce::Colour (0xff325c80));
    // Brightening shrinks the distance to 255: for red, 255 - (255 - 70) / 1.4 = 122.86, cut to
    // 122, or 0x7a.
    EXPECT_EQ (juce::Colour (0xff4682b4).brighter (0.4f), juce::Colour (0xff7aa5c9));
    EXPECT_EQ (juce::Colour (0xff555555).darker (0.4f), juce::Colour (0xff3c3c3c));
    // The cut happens at each step: 85 goes to 60 and then to 42, or 0x2a. One division by 1.96
    // would give 43, so two calls cannot be merged into one.
    EXPECT_EQ (juce::Colour (0xff555555).darker (0.4f).darker (0.4f), juce::Colour (0xff2a2a2a));

    // The what text is only streamed into the failure message, to tell which row of the table went
    // wrong.
    struct Row { int id; juce::uint32 argb; const char* what; };
    // Several rows equal results checked above, so a change to one base colour or to the
    // arithmetic shows up in many rows at once. The scroll bar thumb is 0xfff5f5f5 darkened by
    // 0.4, the progress foreground is 0xffff4500 darkened by 0.85, and the hyperlink is 0xff4682b4
    // brightened by 0.4. The "drawable button on" row is that same hyperlink colour at alpha 0xbf,
    // three quarters of 255.
    const Row rows[] = {
        { juce::ListBox::backgroundColourId, 0x00000000, "list background" },
        { juce::ListBox::textColourId, 0xfff5f5f5, "list text" },
        { juce::ScrollBar::thumbColourId, 0xffafafaf, "scroll bar thumb" },
        { juce::TextEditor::backgroundColourId, 0xff555555, "editor background" },
        { juce::TextEditor::textColourId, 0xfff5f5f5, "editor text" },
        { juce::TextEditor::highlightColourId, 0xff4682b4, "editor highlight" },
        { juce::TextEditor::highlightedTextColourId, 0xfff5f5f5, "editor highlighted text" },
        { juce::TextEditor::outlineColourId, 0xff808080, "editor outline" },
        { juce::TextEditor::focusedOutlineColourId, 0xff808080, "editor focused outline" },
        { juce::CaretComponent::caretColourId, 0xfff5f5f5, "caret" },
        { juce::Label::textColourId, 0xffe6e6fa, "label text" },
        { juce::Label::textWhenEditingColourId, 0xfff5f5f5, "label editing" },
        { juce::TabbedComponent::backgroundColourId, 0xff555555, "tabs" },
        { juce::TextButton::buttonColourId, 0xff555555, "button" },
        { juce::TextButton::buttonOnColourId, 0xff4682b4, "button on" },
        { juce::TextButton::textColourOffId, 0xffe6e6fa, "button text" },
        { juce::AlertWindow::backgroundColourId, 0xff303030, "alert background" },
        { juce::AlertWindow::textColourId, 0xffe6e6fa, "alert text" },
        { juce::ProgressBar::foregroundColourId, 0xff892500, "progress foreground" },
        { juce::ProgressBar::backgroundColourId, 0xffc0c0c0, "progress background" },
        { juce::ResizableWindow::backgroundColourId, 0xff303030, "window background" },
        { juce::TooltipWindow::backgroundColourId, 0xffffffff, "tooltip background" },
        { juce::TooltipWindow::textColourId, 0xff325c80, "tooltip text" },
        { juce::BubbleComponent::backgroundColourId, 0xffffffff, "bubble background" },
        { juce::BubbleComponent::outlineColourId, 0xff325c80, "bubble outline" },
        { juce::HyperlinkButton::textColourId, 0xff7aa5c9, "hyperlink" },
        { juce::ToggleButton::textColourId, 0xffe6e6fa, "toggle text" },
        { juce::GroupComponent::textColourId, 0xffe6e6fa, "group text" },
        { juce::GroupComponent::outlineColourId, 0xff555555, "group outline" },
        { juce::ComboBox::backgroundColourId, 0xff555555, "combo background" },
        { juce::ComboBox::textColourId, 0xffe6e6fa, "combo text" },
        { juce::ComboBox::arrowColourId, 0xffe6e6fa, "combo arrow" },
        { juce::PopupMenu::backgroundColourId, 0xff303030, "menu background" },
        { juce::PopupMenu::textColourId, 0xfff5f5f5, "menu text" },
        { juce::PopupMenu::headerTextColourId, 0xfff5f5f5, "menu header" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff4682b4, "menu highlight" },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff, "menu highlighted text" },
        { juce::DrawableButton::backgroundOnColourId, 0xbf7aa5c9, "drawable button on" },
        { juce::DrawableButton::textColourId, 0xfff5f5f5, "drawable button text" },
        { juce::DrawableButton::textColourOnId, 0xffffffff, "drawable button text on" },
        { juce::Slider::textBoxBackgroundColourId, 0xff555555, "slider box background" },
        { juce::Slider::textBoxTextColourId, 0xfff5f5f5, "slider box text" },
        { juce::Slider::textBoxOutlineColourId, 0x00000000, "slider box outline" },
        { juce::Slider::textBoxHighlightColourId, 0xff4682b4, "slider box highlight" },
        { juce::Slider::backgroundColourId, 0xff303030, "slider background" },
        { juce::Slider::thumbColourId, 0xff808080, "slider thumb" },
        { juce::FileSearchPathListComponent::backgroundColourId, 0xff555555, "search path list" },
    };

    for (auto& row : rows)
        EXPECT_EQ (hex (lf.findColour (row.id)), hex (juce::Colour (row.argb))) << row.what;

    EXPECT_EQ (lf.audioColour, juce::Colour (0xff4682b4));
    EXPECT_EQ (lf.midiColour, juce::Colour (0xffc1521d));
    EXPECT_EQ (lf.pinSize, 13);
    EXPECT_EQ (lf.connectorThickness, 2.0f);
    EXPECT_EQ (lf.panelSideMargin, 45);
    EXPECT_EQ (lf.panelTopMargin, 4);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 6);
    EXPECT_EQ (lf.blockNameFont.getHeight(), 13.0f);
    EXPECT_TRUE (lf.blockNameFont.isBold());
    EXPECT_EQ (lf.smallFont.getHeight(), 11.0f);

    // Every default sans-serif font is the embedded UI typeface.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f))->getName(), juce::String ("Open Sans"));
    // The style is read from the typeface that was found, not from the font asked for, so this
    // fails if bold text falls back to the regular face.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold))->getStyle(), juce::String ("Bold"));
    EXPECT_EQ (lf.handwritingFont.getTypefaceName(), juce::String ("Humor Sans"));
    EXPECT_EQ (lf.globalText.getText(), juce::String ("G L O B A L"));
    EXPECT_EQ (lf.globalText.getFont().getHeight(), 27.0f);
}

TEST (VantorLookAndFeel, IconsImagesAndResizers)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    // Compares pointers, not pictures: these categories must return the very drawable of category
    // 0. That includes -1, which gets the shared icon and not null.
    for (int shared : { 4, 7, 0, 9, -1 })
        EXPECT_EQ (lf.getIconDrawable (shared), lf.getIconDrawable (0)) << shared;
    // Holds plain pointers and owns nothing. A drawable that turns up twice is added once, so a
    // size of 7 after seven categories proves that no two of them share an icon.
    juce::Array<juce::Drawable*> distinct;
    for (int category : { 0, 1, 2, 3, 5, 6, 8 })
    {
        ASSERT_NE (lf.getIconDrawable (category), nullptr) << category;
        distinct.addIfNotAlreadyThere (lf.getIconDrawable (category));
    }
    EXPECT_EQ (distinct.size(), 7);

    EXPECT_EQ (lf.oscMarkImage.getBounds(), juce::Rectangle<int> (16, 16));
    EXPECT_EQ (lf.scriptMarkImage.getBounds(), juce::Rectangle<int> (16, 16));
    EXPECT_EQ (lf.plateImage.getBounds(), juce::Rectangle<int> (150, 60));
    EXPECT_EQ (lf.stripImage.getBounds(), juce::Rectangle<int> (430, 24));
    EXPECT_EQ (lf.alertLogoImage.getBounds(), juce::Rectangle<int> (128, 128));

    // Reads the middle pixel of a 10 by 10 bar. With no background given, a translucent fill comes
    // back with its own alpha instead of blended.
    auto bar = [&] (bool over, bool dragging)
    {
        return render (10, 10, [&] (juce::Graphics& g) { lf.drawStretchableLayoutResizerBar (g, 10, 10, true, over, dragging); })
                   .getPixelAt (5, 5);
    };
    EXPECT_EQ (hex (bar (false, false)), hex (juce::Colour (0xff555555)));
    // Alpha 0x66 is 102, or 40 percent of 255. Hovering and dragging must look the same, so the
    // next check expects the same value.
    EXPECT_EQ (hex (bar (true, false)), hex (juce::Colour (0x664682b4)));
    EXPECT_EQ (hex (bar (false, true)), hex (juce::Colour (0x664682b4)));

    // The resize frame: a line inset by half the border and eight squares of the border's side.
    const auto frame = render (40, 30, [&] (juce::Graphics& g) { lf.drawResizableFrame (g, 40, 30, juce::BorderSize<int> (6)); });
    // With a border of 6 in a 40 by 30 frame the squares start at x 0, 17 and 34 and at y 0, 12
    // and 24. Each point falls inside one of the eight squares; the ninth position, the centre, is
    // checked separately below.
    for (auto p : { juce::Point<int> (2, 2), juce::Point<int> (19, 2), juce::Point<int> (37, 2), juce::Point<int> (2, 14),
                    juce::Point<int> (37, 14), juce::Point<int> (2, 27), juce::Point<int> (19, 27), juce::Point<int> (37, 27) })
        EXPECT_EQ (hex (frame.getPixelAt (p.x, p.y)), hex (juce::Colour (0xfff5f5f5))) << p.toString();
    // x 10 lies between the left square, which ends at 6, and the middle one, which starts at 17,
    // so only the line at y 3 can colour this pixel.
    EXPECT_EQ (frame.getPixelAt (10, 3).getAlpha(), 255) << "the line at half the border";
    EXPECT_EQ (frame.getPixelAt (19, 14).getAlpha(), 0) << "inside is left alone";
}

TEST (VantorLookAndFeel, ButtonsAreFlatAndTickBoxesFollowTheirKind)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    juce::TextButton button ("b");
    button.setSize (60, 24);
    const auto flat = render (60, 24, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colour (0xff4682b4), false, false); },
                              juce::Colours::black);
    // Samples at a quarter and three quarters of the height, where a vertical gradient would give
    // two different colours.
    EXPECT_EQ (flat.getPixelAt (30, 6), flat.getPixelAt (30, 18)) << "a flat fill, no gradient";
    // Repeats the blend by hand: the colour passed in, with saturation and alpha both scaled by
    // 0.9, laid over the black that render starts from.
    const auto expected = juce::Colours::black.overlaidWith (juce::Colour (0xff4682b4).withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f));
    EXPECT_TRUE (near (flat.getPixelAt (30, 12), expected)) << hex (flat.getPixelAt (30, 12));

    const auto down = render (60, 24, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colour (0xff4682b4), false, true); },
                              juce::Colours::black);
    EXPECT_NE (down.getPixelAt (30, 12), flat.getPixelAt (30, 12));

    // A coloured tick box: its own colour, faint while unticked, a tick while ticked.
    KVColoredCheckbox box ("box");
    box.setSize (100, 20);
    EXPECT_EQ (box.tickColour, juce::Colour (0xff4682b4));
    box.tickColour = juce::Colour (0xff20c040);

    // Retraces the tick box layout for a height of 20: tick is 16.5, boxSize 11.55 and boxY 1.75 +
    // 2.475 = 4.225. These factors have to follow the drawing code, or the sample points below
    // drift off the box.
    const float tick = 15.0f * 1.1f, boxSize = tick * 0.7f;
    const float boxX = 4.0f, boxY = (20.0f - tick) * 0.5f + (tick - boxSize) * 0.5f;
    // A point 80 percent across and down the box, here (13, 13), which shows the fill clear of the
    // tick's stroke.
    const int sx = juce::roundToInt (boxX + boxSize * 0.8f), sy = juce::roundToInt (boxY + boxSize * 0.8f);

    // Sets the state without notifying listeners, then draws on black so that a faint fill has a
    // known colour beneath it.
    auto drawBox = [&] (bool ticked)
    {
        box.setToggleState (ticked, juce::dontSendNotification);
        return render (100, 20, [&] (juce::Graphics& g) { lf.drawToggleButton (g, box, false, false); }, juce::Colours::black);
    };
    const auto ticked = drawBox (true);
    const auto unticked = drawBox (false);
    EXPECT_TRUE (near (ticked.getPixelAt (sx, sy), juce::Colour (0xff20c040))) << hex (ticked.getPixelAt (sx, sy));
    // Alpha 0x3f is about a quarter, so over black the green 0xc0 drops from 192 to about 47.
    EXPECT_TRUE (near (unticked.getPixelAt (sx, sy), juce::Colours::black.overlaidWith (juce::Colour (0x3f20c040))))
        << hex (unticked.getPixelAt (sx, sy));

    // The tick crosses the box's middle only when ticked.
    const int tx = juce::roundToInt (boxX + 4.0f * tick / 9.0f), ty = juce::roundToInt (boxY - (tick - boxSize) * 0.5f + 3.0f * tick / 9.0f);
    // Here the sample point is (11, 7), in the upper middle of the box.
    EXPECT_NE (ticked.getPixelAt (tx, ty), unticked.getPixelAt (tx, ty).withAlpha (1.0f));

    // Hippy mode: a random colour instead of the tick colour.
    TestSettings hippy;
    hippy.options[OptionKeys::hippyMode] = true;
    // Declared after hippy, and so destroyed before it: the look-and-feel drops its pointer while
    // the settings are still alive.
    ScopedSettings scoped (lf, hippy);
    int differing = 0;
    for (int i = 0; i < 4; ++i)
        differing += near (drawBox (true).getPixelAt (sx, sy), juce::Colour (0xff20c040)) ? 0 : 1;
    // Allows one miss in four, because a random colour may happen to land within the tolerance of
    // the tick colour.
    EXPECT_GE (differing, 3);
}

TEST (VantorLookAndFeel, AlertBadges)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    // The inside point must hit the badge's fill and not the symbol drawn on it, so it depends on
    // the shape of each badge.
    struct Case { juce::MessageBoxIconType type; juce::Point<int> inside; juce::uint32 colour; };
    // 90-pixel icon area: the badge (side 27) starts at x 63, y 4.
    const Case cases[] = { { juce::MessageBoxIconType::WarningIcon, { 68, 28 }, 0xffff471a },
                           { juce::MessageBoxIconType::InfoIcon, { 66, 18 }, 0xffc3c817 },
                           { juce::MessageBoxIconType::QuestionIcon, { 66, 18 }, 0xff1092bc } };

    for (auto& c : cases)
    {
        juce::AlertWindow alert ("Title", "Something happened", c.type);
        // Fixes the size after construction, so the sample points do not depend on how the window
        // lays itself out around its text.
        alert.setSize (400, 150);
        const auto image = render (400, 150, [&] (juce::Graphics& g) { alert.paintEntireComponent (g, false); });
        // The badge covers x 63 to 90 and y 4 to 31. The warning's point (68, 28) is 5 across and
        // 24 down, low in the badge; the other two sit near the left edge at about half height.
        EXPECT_TRUE (near (image.getPixelAt (c.inside.x, c.inside.y), juce::Colour (c.colour), 6))
            << hex (image.getPixelAt (c.inside.x, c.inside.y));
        // Compares the centre of the 90-pixel icon area with the centre of the 128-pixel logo. The
        // wide tolerance of 40 leaves room for the smoothing that comes with scaling.
        EXPECT_TRUE (near (image.getPixelAt (45, 45), lf.alertLogoImage.getPixelAt (64, 64), 40)) << "the logo at the top left";
        EXPECT_EQ (hex (image.getPixelAt (200, 140)), hex (juce::Colour (0xff303030)));
    }

    juce::AlertWindow plain ("Title", "No icon", juce::MessageBoxIconType::NoIcon);
    plain.setSize (400, 150);
    const auto image = render (400, 150, [&] (juce::Graphics& g) { plain.paintEntireComponent (g, false); });
    // The point lies where a badge would be, so seeing the plain window background proves that
    // none was drawn.
    EXPECT_EQ (hex (image.getPixelAt (68, 18)), hex (juce::Colour (0xff303030))) << "no badge without an icon";
}

TEST (VantorLookAndFeel, ProgressBarsAndLevelMeters)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    // The bar keeps a reference to this variable, so it has to be declared first. It stays at 0.0
    // throughout, since the value to draw is passed to drawProgressBar directly.
    double progress = 0.0;
    juce::ProgressBar bar (progress);

    auto draw = [&] (int w, int h, double value)
    {
        bar.setSize (w, h);
        return render (w, h, [&] (juce::Graphics& g) { lf.drawProgressBar (g, bar, w, h, value, {}); });
    };

    // As wide as high: the circular bar, which leaves the corners alone.
    EXPECT_EQ (draw (40, 40, 0.5).getPixelAt (1, 1).getAlpha(), 0);
    // One pixel wider: a flat linear bar over the background.
    const auto linear = draw (41, 40, 0.5);
    // At 0.5 the fill of a 41-pixel bar ends near x 20, so x 1 is filled and x 39 is still
    // background. The filled pixel near the corner also shows that the corners are now painted.
    EXPECT_EQ (hex (linear.getPixelAt (1, 1)), hex (juce::Colour (0xff892500)));
    EXPECT_EQ (hex (linear.getPixelAt (39, 20)), hex (juce::Colour (0xffc0c0c0)));

    const auto full = draw (100, 10, 1.0);
    // x 99 is the last column, so a fill that stops one pixel short would fail here.
    EXPECT_EQ (hex (full.getPixelAt (99, 5)), hex (juce::Colour (0xff892500))) << "1.0 fills the whole bar";

    // Outside 0..1: moving stripes at 0.85 over the background.
    for (double value : { -1.0, 1.5 })
    {
        const auto stripes = draw (200, 10, value);
        // Counts pixels of each colour along one row instead of checking positions, because the
        // stripes move and their offset at the time of drawing is not known.
        int fore = 0, back = 0;
        for (int x = 0; x < 200; ++x)
        {
            const auto c = stripes.getPixelAt (x, 5);
            // The stripe is the background moved 85 percent of the way to the foreground. Its red
            // is 192 - 0.85 * 55, or about 145.
            fore += near (c, juce::Colour (0xffc0c0c0).interpolatedWith (juce::Colour (0xff892500), 0.85f), 4) ? 1 : 0;
            // Needs an exact match, so the blended pixels at the stripe edges count as neither
            // colour.
            back += c == juce::Colour (0xffc0c0c0) ? 1 : 0;
        }
        EXPECT_GT (fore, 40) << value;
        EXPECT_GT (back, 40) << value;
    }

    // Level meter: 100 segments of 10 pixels in a 1006-pixel meter.
    auto segment = [&] (float level, int i)
    {
        // The segments fill 1000 of the 1006 pixels, leaving 3 at each side. Segment i starts at 3
        // + 10 * i and is read 5 pixels in: segment 0 at x 8, segment 99 at x 998.
        return render (1006, 20, [&] (juce::Graphics& g) { lf.drawLevelMeter (g, 1006, 20, level); }, juce::Colours::black)
                   .getPixelAt (3 + 10 * i + 5, 10);
    };
    EXPECT_EQ (hex (segment (0.995f, 0)), hex (juce::Colour (0xff4682b4)));
    EXPECT_EQ (hex (segment (0.995f, 98)), hex (juce::Colour (0xff4682b4)));
    // A level of 0.995 is already enough to light the last segment, which is red while the one
    // before it is still blue.
    EXPECT_EQ (hex (segment (0.995f, 99)), hex (juce::Colour (0xffff0000)));
    // Two translucent greys over black: 85 at 70 percent gives about 60, then 128 at 60 percent
    // over that gives about 101.
    const auto unlit = juce::Colours::black.overlaidWith (juce::Colour (0xb3555555)).overlaidWith (juce::Colour (0x99808080));
    for (int i : { 0, 50, 99 })
        EXPECT_TRUE (near (segment (0.004f, i), unlit)) << i << " " << hex (segment (0.004f, i));
    // Half level lights exactly 50 segments, 0 to 49, so the change falls between these two
    // checks.
    EXPECT_EQ (hex (segment (0.5f, 49)), hex (juce::Colour (0xff4682b4)));
    EXPECT_TRUE (near (segment (0.5f, 50), unlit));
}

TEST (VantorLookAndFeel, WindowButtonsShowTheirShapeOnlyUnderTheMouse)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    struct Case { int type; const char* name; juce::uint32 colour; };
    const Case cases[] = { { juce::DocumentWindow::closeButton, "close", 0xfffd5f5a },
                           { juce::DocumentWindow::minimiseButton, "minimise", 0xffaa8811 },
                           { juce::DocumentWindow::maximiseButton, "maximise", 0xff119911 } };

    for (auto& c : cases)
    {
        // The factory returns a raw pointer that the caller owns. Taking it at once means a
        // failing assertion below cannot leak the button.
        std::unique_ptr<juce::Button> made (lf.createDocumentWindowButton (c.type));
        auto* button = dynamic_cast<VantorLookAndFeel_DocumentWindowButton*> (made.get());
        ASSERT_NE (button, nullptr) << c.name;
        EXPECT_EQ (button->getName(), juce::String (c.name));
        button->setSize (40, 40);

        // Calls paintButton with the hover flag given directly, so no mouse event or window on
        // screen is needed.
        const auto rest = render (40, 40, [&] (juce::Graphics& g) { button->paintButton (g, false, false); });
        const auto over = render (40, 40, [&] (juce::Graphics& g) { button->paintButton (g, true, false); });
        EXPECT_EQ (hex (rest.getPixelAt (20, 20)), hex (juce::Colour (c.colour))) << c.name;
        // Under the mouse the shape covers the centre in the button's colour darkened twice. For
        // the close button, red goes 253 to 180 to 128, giving 0xff802f2d.
        EXPECT_EQ (hex (over.getPixelAt (20, 20)), hex (juce::Colour (c.colour).darker (0.4f).darker (0.4f))) << c.name;
        // In a 40-pixel button the disc is 20 wide and spans 10 to 30. y 8 is therefore outside
        // it, and y 10 falls on the outline at its top edge.
        EXPECT_EQ (rest.getPixelAt (20, 8).getAlpha(), 0) << "a disc of half the button's side";
        EXPECT_TRUE (near (rest.getPixelAt (20, 10), juce::Colour (c.colour).darker (0.4f), 3)) << "outlined";
    }

    // 3 is the minimise and maximise flags combined, which names no single button, so the factory
    // returns null.
    EXPECT_EQ (std::unique_ptr<juce::Button> (lf.createDocumentWindowButton (3)), nullptr);
}

TEST (VantorLookAndFeel, DisabledLabelsFadeExceptWidgetCaptions)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    // Draws white text on black and returns the strongest red found, which measures the opacity of
    // the text. The large bold font gives strokes wide enough to cover whole pixels; with thin
    // ones, smoothing alone would lower the result.
    auto brightest = [&] (juce::Label& label)
    {
        label.setSize (60, 30);
        label.setFont (juce::Font (28.0f, juce::Font::bold));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setEnabled (false);
        const auto image = render (60, 30, [&] (juce::Graphics& g) { lf.drawLabel (g, label); }, juce::Colours::black);
        int best = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 2; x < 58; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    };

    juce::Label plain ("plain", "MW");
    juce::Label caption ("caption", "MW");
    // The exemption is a property set on the component, so a label needs no special class to keep
    // its opacity.
    caption.getProperties().set (VantorLookAndFeel::keepsFullOpacityWhenDisabled, true);
    // Half of 255 is about 128, so the faded text may reach roughly half opacity, while the
    // caption has to stay almost white.
    EXPECT_LE (brightest (plain), 130);
    EXPECT_GE (brightest (caption), 250);
}

TEST (VantorLookAndFeel, TheToolkitsOwnControlsAreRecognised)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    // A switch draws its track in its own colours; a plain toggle button gets a tick box.
    KVToggleSwitch toggle ("switch");
    toggle.setSize (60, 24);
    // A colour set only for this test, so matching pixels can only come from the switch's own
    // field.
    toggle.onColour = juce::Colour (0xff20c040);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = render (60, 24, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, false, false); }, juce::Colours::black);
    int trackPixels = 0;
    for (int x = 0; x < 60; ++x)
        trackPixels += near (on.getPixelAt (x, 12), toggle.onColour, 8) ? 1 : 0;
    // Asks for just a few matching pixels along the middle row, which leaves the exact size of the
    // track and the place of its knob free to change.
    EXPECT_GT (trackPixels, 5) << "the switch's track in its on colour";

    juce::ToggleButton plain ("plain");
    plain.setSize (60, 24);
    plain.setToggleState (true, juce::dontSendNotification);
    const auto ticked = render (60, 24, [&] (juce::Graphics& g) { lf.drawToggleButton (g, plain, false, false); }, juce::Colours::black);
    EXPECT_NE (ticked.getPixelAt (12, 12), on.getPixelAt (12, 12));

    // A button's picture is drawn on its face; the picture for "on" while on.
    KVButton button ("key");
    button.setSize (48, 48);
    // Makes a 10 by 10 picture at the origin and gives up ownership of it, so the receiver has to
    // take charge of the raw pointer, as the reset of imageWhenOn does.
    auto square = [] (juce::Colour c)
    {
        auto d = std::make_unique<juce::DrawableRectangle>();
        d->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
        d->setFill (c);
        return d.release();
    };
    button.setImage (square (juce::Colour (0xffff0000)));
    button.imageWhenOn.reset (square (juce::Colour (0xff0000ff)));
    // Draws afresh on each call, so it follows the toggle state of the moment. The centre at (24,
    // 24) lies outside the picture's own 10 by 10 area, so the checks also show that it is fitted
    // to the face.
    auto face = [&] { return render (48, 48, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); }, juce::Colours::black); };
    EXPECT_TRUE (near (face().getPixelAt (24, 24), juce::Colour (0xffff0000))) << hex (face().getPixelAt (24, 24));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (face().getPixelAt (24, 24), juce::Colour (0xff0000ff))) << hex (face().getPixelAt (24, 24));

    // An editable label lights up while the mouse is over it.
    KVEditableLabel label ("label", "Verse");
    label.setSize (80, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    auto drawLabel = [&] { return render (80, 20, [&] (juce::Graphics& g) { lf.drawLabel (g, label); }, juce::Colours::black); };
    const auto away = drawLabel();
    // Sets the flag the drawing code reads, with no real mouse movement. The label is otherwise
    // unchanged, so any difference between the two images comes from the hover state.
    label.mouseOver = true;
    EXPECT_NE (drawLabel().getPixelAt (40, 4), away.getPixelAt (40, 4)) << "the hover highlight";
}

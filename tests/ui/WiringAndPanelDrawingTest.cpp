/*
 * Renders pins, connectors, plugin blocks and rack panels into off-screen images and checks chosen
 * pixels. Each test fills a look structure, and a local draw lambda passes it to the look and feel
 * inside kvtest::render. Solid fills are mostly compared exactly through hex, blended or scaled
 * pixels with a tolerance through near. The look and feel also supplies the textures, screws and
 * margins from which expected values are computed. Several structures are changed and drawn again
 * within a test, so the order of those steps matters.
 */
#include "ui/DefaultLookAndFeel.h"

#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

using kvtest::render;

namespace
{
// Includes alpha, so opaque steel blue gives "ff4682b4" and a failed comparison prints readable
// colours.
std::string hex (juce::Colour c)   { return c.toDisplayString (true).toStdString(); }

// Alpha is compared as well, so a faint pixel does not match an opaque one of the same colour. The
// channels are promoted to int before subtracting, so a negative difference does not wrap. The
// default of 2 absorbs rounding in blends.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

PinLook pin (int channel, bool input, bool isVirtual = false)
{
    PinLook look;
    look.width = look.height = 13;
    look.channel = channel;
    look.isInput = input;
    look.isVirtualChannel = isVirtual;
    return look;
}
} // namespace

TEST (WiringDrawing, PinsByKindAndHover)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    auto draw = [&] (const PinLook& look, bool over)
    {
        return render (13, 13, [&] (juce::Graphics& g) { lf.drawPin (g, look, over); });
    };

    // At rest: a half disc, the lower half for an input, the upper for an output.
    const auto input = draw (pin (0, true), false);
    EXPECT_EQ (hex (input.getPixelAt (6, 7)), hex (juce::Colour (0xff4682b4)));
    EXPECT_EQ (input.getPixelAt (6, 2).getAlpha(), 0);
    const auto output = draw (pin (0, false), false);
    EXPECT_EQ (hex (output.getPixelAt (6, 4)), hex (juce::Colour (0xff4682b4)));
    EXPECT_EQ (output.getPixelAt (6, 11).getAlpha(), 0);

    // Under the mouse: the whole disc, brighter, with a darker outline.
    const auto midiOver = draw (pin (PinLook::midiChannel, true), true);
    // The hover colour equals the resting 0xffc1521d with each channel's distance to 255 divided
    // by 1.6: red 193 becomes 255 - 62 / 1.6 = 216 (0xd8).
    EXPECT_EQ (hex (midiOver.getPixelAt (6, 6)), hex (juce::Colour (0xffd89271)));
    EXPECT_EQ (hex (midiOver.getPixelAt (6, 1)), hex (juce::Colour (0xffd89271).darker (0.6f)));
    EXPECT_EQ (hex (draw (pin (PinLook::midiChannel, false), false).getPixelAt (6, 4)), hex (juce::Colour (0xffc1521d)));

    // Virtual output channels are light sky blue, hovered or not.
    EXPECT_EQ (hex (draw (pin (3, true, true), false).getPixelAt (6, 7)), hex (juce::Colour (0xff87cefa)));
    EXPECT_EQ (hex (draw (pin (3, true, true), true).getPixelAt (6, 6)), hex (juce::Colour (0xff87cefa)));
}

TEST (WiringDrawing, ConnectionsAreMidiWhenEitherEndIs)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    // A filled square takes the place of a cable, so that pixel 10, 10 is well inside the path and
    // free of edge smoothing.
    juce::Path curve;
    curve.addRectangle (0.0f, 0.0f, 20.0f, 20.0f);

    struct Case { int source, destination; bool highlighted; juce::uint32 colour; };
    // A MIDI channel at either end gives the MIDI colour, and highlighting gives a paler shade of
    // whichever colour applies.
    const Case cases[] = { { 0, 1, false, 0xff4682b4 }, { 0, 1, true, 0xffa0bed8 },
                           { PinLook::midiChannel, 0, false, 0xffc1521d }, { 2, PinLook::midiChannel, false, 0xffc1521d },
                           { PinLook::midiChannel, PinLook::midiChannel, true, 0xffdea68b } };
    for (auto& c : cases)
    {
        ConnectorLook look { c.source, c.destination, &curve };
        const auto image = render (20, 20, [&] (juce::Graphics& g) { lf.drawConnector (g, look, c.highlighted); });
        EXPECT_EQ (hex (image.getPixelAt (10, 10)), hex (juce::Colour (c.colour))) << c.source << " -> " << c.destination;
    }

    // A look with no ends or curve filled in must still be drawable.
    ConnectorLook none;
    EXPECT_NO_THROW (render (20, 20, [&] (juce::Graphics& g) { lf.drawConnector (g, none, false); }));
}

TEST (WiringDrawing, BlocksPerCategoryAndState)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    auto block = [] (int category)
    {
        PluginBlockLook look;
        look.width = 160;
        look.height = 80;
        look.category = category;
        // Without a caption no text can cover the sampled pixels.
        look.caption = "";
        return look;
    };
    auto draw = [&] (const PluginBlockLook& look)
    {
        return render (look.width, look.height, [&] (juce::Graphics& g) { lf.drawPluginComponent (g, look); });
    };

    // Body fill by category (the body runs from y = 8 to 72), outline in light silver.
    struct Case { int category; juce::uint32 fill; };
    // Categories 0 and 42 get the same dark grey as 4, so a number without a colour of its own is
    // still drawn.
    const Case cases[] = { { 1, 0xff00649a }, { 2, 0xff267f00 }, { 3, 0xffc1521d }, { 4, 0xff333333 },
                           { 7, 0xff616360 }, { 8, 0xffa0a000 }, { 0, 0xff333333 }, { 42, 0xff333333 } };
    for (auto& c : cases)
    {
        const auto image = draw (block (c.category));
        EXPECT_EQ (hex (image.getPixelAt (30, 60)), hex (juce::Colour (c.fill))) << c.category;
        if (c.category == 8)
            EXPECT_EQ (hex (image.getPixelAt (5, 40)), hex (juce::Colour (c.fill))) << "a comment has no visible outline";
        else
            EXPECT_EQ (hex (image.getPixelAt (4, 40)), hex (juce::Colour (0xffdcdcdc))) << c.category;
    }

    auto special = block (1);
    // The placeholder flag wins over the category, which would otherwise give 0xff00649a.
    special.isPlaceholder = true;
    EXPECT_EQ (hex (draw (special).getPixelAt (30, 60)), hex (juce::Colour (0xff630000)));
    // Starting from a new block drops the placeholder flag, which would otherwise carry over into
    // this check.
    special = block (5);
    special.isAudioInputNode = true;
    EXPECT_EQ (hex (draw (special).getPixelAt (30, 60)), hex (juce::Colour (0xffac3000)));
    special = block (6);
    // This block is kept as an audio output for the bypass check further down.
    special.isAudioOutputNode = true;
    EXPECT_EQ (hex (draw (special).getPixelAt (30, 60)), hex (juce::Colour (0xff865f00)));

    // Bypassed and muted: the band, and no badge.
    auto gain = block (4);
    // The badge is sampled in the top right corner at y 4, above the body that starts at 8, so
    // without a badge the pixel is fully transparent.
    gain.isMutedGainBlock = true;
    const auto muted = draw (gain);
    EXPECT_TRUE (near (muted.getPixelAt (155, 4), juce::Colour (0xbfff0000), 3)) << "the M badge";
    // The mute flag stays set, so this shows that bypassing hides the badge by itself.
    gain.isBypassed = true;
    const auto bypassed = draw (gain);
    EXPECT_EQ (bypassed.getPixelAt (155, 4).getAlpha(), 0) << "no badge on a bypassed block";
    // The band starts at 80 / 2 - 10 = 30, so row 35 is inside it. Half-transparent red over the
    // grey 0x33 gives red of about 153 and green of about 26.
    EXPECT_TRUE (near (bypassed.getPixelAt (30, 35), juce::Colour (0xff333333).overlaidWith (juce::Colour (0x7fff0000))))
        << "the band at h/2 - 10";
    // The audio blocks show no bypass band.
    special.isBypassed = true;
    // Row 35 would lie in the band on other blocks, yet here it must be exactly the plain fill.
    EXPECT_EQ (hex (draw (special).getPixelAt (30, 35)), hex (juce::Colour (0xff865f00)));

    // The MIDI channel constrainer: no box, an ellipse or a bar.
    auto constrainer = block (3);
    constrainer.isMidiChannelConstrainer = true;
    const auto open = draw (constrainer);
    EXPECT_EQ (hex (open.getPixelAt (80, 40)), hex (juce::Colour (0xffc1521d)));
    EXPECT_EQ (open.getPixelAt (3, 8).getAlpha(), 0);
    // The bar is flat: it covers the centre row 40 but leaves row 30 clear.
    constrainer.blocksAllChannels = true;
    const auto closed = draw (constrainer);
    EXPECT_EQ (hex (closed.getPixelAt (80, 40)), hex (juce::Colour (0xffc1521d)));
    EXPECT_EQ (closed.getPixelAt (80, 30).getAlpha(), 0);

    // Selected: steel blue over everything and a dashed frame.
    auto selected = block (1);
    selected.isSelected = true;
    const auto image = draw (selected);
    EXPECT_TRUE (near (image.getPixelAt (30, 60), juce::Colour (0xff00649a).overlaidWith (juce::Colour (0x3f4682b4))));
    // Row 0 lies above the body, where the frame runs. The wide tolerance leaves room for a dash
    // that covers the pixel only partly.
    EXPECT_TRUE (near (image.getPixelAt (2, 0), juce::Colour (0xfff5f5f5), 40));

    // A handle: the name in small letters and the marks of OSC and script access.
    auto handled = block (1);
    handled.handleName = "lead";
    handled.oscEnabled = true;
    const auto withHandle = draw (handled);
    // The mark has its corner at x 160 - 16 - 15 = 129 and y 15, so pixel 137, 23 shows pixel 8, 8
    // of the picture blended over the body colour.
    EXPECT_TRUE (near (withHandle.getPixelAt (160 - 16 - 15 + 8, 15 + 8), juce::Colour (0xff00649a).overlaidWith (lf.oscMarkImage.getPixelAt (8, 8)), 3));
    // OSC stays enabled, so the missing handle alone must remove the mark.
    handled.handleName = {};
    EXPECT_EQ (hex (draw (handled).getPixelAt (160 - 16 - 15 + 8, 15 + 8)), hex (juce::Colour (0xff00649a)))
        << "no marks without a handle";
}

TEST (PanelDrawing, RackUnitsByStyle)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    auto draw = [&] (const RackUnitLook& look)
    {
        return render (look.width, look.height, [&] (juce::Graphics& g) { lf.drawRackUnit (g, look); });
    };

    RackUnitLook custom;
    custom.width = 400;
    custom.height = 120;
    custom.style = RackUnitLook::customColourStyle;
    custom.customColour = juce::Colour (0xff2060a0);
    const auto coloured = draw (custom);
    // The overlay is black at 0x59 / 255, about 35 percent, so blue falls from 160 to about 104 in
    // the margin.
    const auto darkened = juce::Colour (0xff2060a0).overlaidWith (juce::Colour (0x59000000));
    EXPECT_TRUE (near (coloured.getPixelAt (20, 60), darkened, 1)) << "the margin, under the black overlay";
    EXPECT_EQ (hex (coloured.getPixelAt (200, 60)), hex (juce::Colour (0xff2060a0))) << "the inner face";
    // A custom colour has no screws of its own. The screw is drawn reduced, with pixel 14 showing
    // roughly pixel 32 of the picture, and scaling mixes neighbouring pixels, hence the tolerance
    // of 40.
    EXPECT_TRUE (near (coloured.getPixelAt (7 + 14, 7 + 14), darkened.overlaidWith (lf.panelStyles[0].screw.getPixelAt (32, 32)), 40))
        << "style 0's screws";

    // Textured styles tile their texture from the top left; every screw corner is at 7.
    for (int style : { 0, 6, 11 })
    {
        RackUnitLook panel;
        panel.width = 300;
        panel.height = 90;
        panel.style = style;
        const auto image = draw (panel);
        const auto& texture = lf.panelStyles[style].texture;
        // Tiling repeats from 0, 0, so the panel position modulo the texture size gives the source
        // pixel. In a texture 64 wide, x 100 would show column 36.
        EXPECT_EQ (hex (image.getPixelAt (100, 45)), hex (texture.getPixelAt (100 % texture.getWidth(), 45 % texture.getHeight())))
            << style;
        EXPECT_TRUE (near (image.getPixelAt (2, 45), texture.getPixelAt (2, 45 % texture.getHeight()).overlaidWith (juce::Colour (0x59000000)), 1))
            << style;
        // A screw of 28 pixels set in by 7 starts 35 from the far edges, and adding 14 reaches its
        // middle. The second pixel is in the same column at half height, where no screw is drawn.
        EXPECT_NE (image.getPixelAt (300 - 35 + 14, 90 - 35 + 14), image.getPixelAt (300 - 35 + 14, 45)) << "a screw in the corner";
    }

    // An opaque fill is laid once and only the margins are dimmed: the pixels must be
    // those of dimming everything and filling the face again, its anti-aliased corners
    // included. A translucent custom colour takes the long way.
    for (int style : { 0, 6, (int) RackUnitLook::customColourStyle, -2 })
    {
        RackUnitLook panel;
        panel.width = 333;
        panel.height = 101;
        // -2 is a marker local to this loop for the custom style with a translucent colour. It is
        // never used as a texture index, because the reference below looks up a texture only for
        // other styles.
        panel.style = style == -2 ? RackUnitLook::customColourStyle : style;
        panel.customColour = style == -2 ? juce::Colour (0x802060a0) : juce::Colour (0xff2060a0);
        const auto image = draw (panel);

        const float m = (float) lf.panelSideMargin, t = (float) lf.panelTopMargin;
        const auto face = juce::Rectangle<float> (m, t, 333.0f - 2.0f * m, 101.0f - 2.0f * t);
        const auto reference = render (panel.width, panel.height, [&] (juce::Graphics& g)
        {
            // Only selects the colour or texture for the next shape. It has to be called again
            // before the face is filled, since the dimming step replaces the selection.
            auto fill = [&]
            {
                if (panel.style == RackUnitLook::customColourStyle)
                    g.setColour (panel.customColour);
                else
                    g.setTiledImageFill (lf.panelStyles[style].texture, 0, 0, 1.0f);
            };
            fill();
            g.fillRect (0, 0, panel.width, panel.height);
            g.setColour (juce::Colour (0x59000000));
            g.fillRect (0, 0, panel.width, panel.height);
            fill();
            // With a translucent colour this second coat lies over the dimmed first one and lets
            // it show through, so the result differs from a single coat. The radius of the corners
            // is the top margin.
            g.fillRoundedRectangle (face, t);
            g.setColour (juce::Colour (0x7ff5f5f5));
            g.drawRoundedRectangle (face, t, (float) lf.panelOutlineThickness);
        });

        // Counting gives one result per style, where a check for each of the 333 x 101 pixels
        // could flood the output.
        int differing = 0;
        for (int y = 0; y < panel.height; ++y)
            for (int x = 0; x < panel.width; ++x)
            {
                // The reference has no screws, so their corners are left out: 7 + 28 = 35 pixels,
                // and one more for smoothed edges. A pixel is skipped only if both its column and
                // its row are in range.
                const bool screwColumn = x < 36 || x >= panel.width - 36;
                const bool screwRow = y < 36 || y >= panel.height - 36;
                if (! (screwColumn && screwRow) && ! near (image.getPixelAt (x, y), reference.getPixelAt (x, y), 2))
                    ++differing;
            }
        EXPECT_EQ (differing, 0) << "style " << style;
    }

    // The outline of the inner face doubles while highlighted.
    RackUnitLook plain;
    plain.width = 300;
    plain.height = 90;
    plain.style = RackUnitLook::customColourStyle;
    // On black, the red channel shows only what the light outline adds.
    plain.customColour = juce::Colours::black;
    const auto single = draw (plain);
    plain.highlighted = true;
    const auto doubled = draw (plain);
    int singleLit = 0, doubledLit = 0;
    // Summing across the left edge of the face measures the whole outline, however its thickness
    // is spread over neighbouring columns.
    for (int x = 40; x < 52; ++x)
    {
        singleLit += single.getPixelAt (x, 45).getRed();
        doubledLit += doubled.getPixelAt (x, 45).getRed();
    }
    EXPECT_GT (doubledLit, singleLit * 3 / 2);

    // A global panel writes "G L O B A L" upwards in its left margin.
    plain.highlighted = false;
    plain.isGlobal = true;
    const auto global = draw (plain);
    // Between the screws, so that only text can be silver there (small on this short
    // panel).
    int silver = 0;
    for (int y = 36; y < 54; ++y)
        for (int x = 0; x < 44; ++x)
            silver += global.getPixelAt (x, y).getRed() > 60 ? 1 : 0;
    EXPECT_GT (silver, 10);
    // The same rows in the right margin must have no lit pixel at all, which shows that the count
    // on the left comes from the caption.
    int silverRight = 0;
    for (int y = 36; y < 54; ++y)
        for (int x = 257; x < 300; ++x)
            silverRight += global.getPixelAt (x, y).getRed() > 60 ? 1 : 0;
    EXPECT_EQ (silverRight, 0);

    // The caption stays off the screws: drawn smaller on a short panel, at its full
    // size on a tall one, and always centred in the margin.
    for (int height : { 120, 160, 270, 600 })
    {
        RackUnitLook bare;
        bare.width = 300;
        bare.height = height;
        bare.style = 0;
        // Copied before the caption is switched on, so the two panels differ in that flag alone
        // and any differing pixel belongs to the caption.
        RackUnitLook captioned = bare;
        captioned.isGlobal = true;
        const auto without = draw (bare), with = draw (captioned);

        // The start values lie outside the panel, so the first caption pixel replaces both. Here
        // lowest is the smallest y, the top of the caption.
        int screwsTouched = 0, captionPixels = 0, lowest = height, highest = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < lf.panelSideMargin; ++x)
            {
                if (with.getPixelAt (x, y) == without.getPixelAt (x, y))
                    continue;
                const bool onScrew = y < lf.screwInset + lf.screwSize || y >= height - lf.screwInset - lf.screwSize;
                screwsTouched += onScrew ? 1 : 0;
                ++captionPixels;
                lowest = juce::jmin (lowest, y);
                highest = juce::jmax (highest, y);
            }
        EXPECT_EQ (screwsTouched, 0) << height;
        // Guards the check above, which would also pass if no caption were drawn.
        EXPECT_GT (captionPixels, 100) << height;
        // For a centred caption the first and last rows add up to height - 1: rows 40 to 79 on a
        // panel of 120 give 119. A difference of 4 in the sum is a shift of 2 pixels.
        EXPECT_NEAR (lowest + highest, height - 1, 4) << height << ": centred";
        // Shorter panels are left out because their caption may shrink to fit between the screws.
        if (height >= 270)
            EXPECT_GT (highest - lowest, 90) << height << ": full size";
    }
}

/*
 * Paints the application's widgets on top of JUCE's look-and-feel classes. The constructor
 * prepares fonts, shared pictures and icon drawables; the draw methods then work from the widget's
 * current state, its colours and the settings object. Buttons, switches and labels of the toolkit
 * are recognised by dynamic_cast in the small query methods at the end of the file, two of which
 * return plain look structs, so most drawing code needs no knowledge of those classes. Animated
 * parts take their phase from the millisecond counter, so they move just as often as the widget is
 * repainted.
 */
#include "ui/VantorLookAndFeel.h"

#include "base/XmlFileReader.h"
#include "ui/KVButton.h"
#include "ui/KVEditableLabel.h"
#include "ui/KVToggleSwitch.h"

#include "base/OptionKeys.h"
#include "ui/EmbeddedFonts.h"
#include "ui/KVColoredCheckbox.h"
#include "ui/VantorLookAndFeel_DocumentWindowButton.h"
#include "ui/WidgetArtwork.h"

namespace
{
// The options store and no edit mode: what drawing sees before the application
// installs its settings, and in tools and tests.
const LookAndFeelSettings storeSettings {};

// Saturation x 1.3 (capped) with the focus, else x 0.9; contrasting while pressed or
// under the mouse: the colour of the system's buttons, boxes and thumbs.
juce::Colour interactionColour (juce::Colour c, bool hasFocus, bool isOver, bool isDown)
{
    c = c.withMultipliedSaturation (hasFocus ? 1.3f : 0.9f);
    // Tested before the hover state, because a pressed widget is normally also under the mouse and
    // the stronger contrast has to win.
    if (isDown)
        return c.contrasting (0.2f);
    if (isOver)
        return c.contrasting (0.1f);
    return c;
}

// Turns each line into a thin quadrilateral, so the result is an outline to fill. The thickness is
// in the units of the lines: 0.35 on a 1 x 1 cross is about a third of its width.
juce::Path strokedLines (std::initializer_list<juce::Line<float>> lines, float thickness)
{
    juce::Path p;
    for (auto& line : lines)
        p.addLineSegment (line, thickness);
    return p;
}
} // namespace

//==============================================================================
VantorLookAndFeel::VantorLookAndFeel()
    : settings (&storeSettings)
{
    blockNameFont = juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 13.0f);
    smallFont = juce::Font (11.0f, juce::Font::plain);
    handwritingFont = EmbeddedFonts::handwriting (20.0f);

    loadSharedImages();
    stripImage = WidgetArtwork::getShared ("strip", [] { return WidgetArtwork::makeStripImage(); });
    alertLogoImage = WidgetArtwork::getShared ("alertlogo", [] { return WidgetArtwork::makeAlertLogo(); });

    for (int i = 0; i < WidgetArtwork::numIcons; ++i)
    {
        std::unique_ptr<juce::Drawable> icon;
        if (auto svg = parseXmlText (WidgetArtwork::getIconSvg (i)))
            icon = juce::Drawable::createFromSVG (*svg);
        // A failed parse still adds an entry, a null one. Skipping it would move the later icons
        // down by one place, and getIconDrawable, which picks by fixed position, would return the
        // wrong pictures. Its callers therefore have to expect null.
        icons.add (icon.release());
    }
}

VantorLookAndFeel::~VantorLookAndFeel() = default;

void VantorLookAndFeel::fillWithBackgroundTile (juce::Graphics& g, juce::Component& c, juce::Colour fallback)
{
    // The look-and-feel in force for the component decides: if it is of another class, the empty
    // image leads to the plain fallback colour. Either branch just sets the current fill, which
    // the fillAll below then uses. The tiling starts at the origin of the graphics context.
    auto* look = dynamic_cast<VantorLookAndFeel*> (&c.getLookAndFeel());
    const auto tile = look != nullptr ? look->getBackgroundImage() : juce::Image();

    if (tile.isValid())
        g.setTiledImageFill (tile, 0, 0, 1.0f);
    else
        g.setColour (fallback);

    g.fillAll();
}

void VantorLookAndFeel::loadSharedImages()
{
    plateImage = WidgetArtwork::getShared ("plate", [] { return WidgetArtwork::makePlateImage(); });
    oscMarkImage = WidgetArtwork::getShared ("oscmark", [] { return WidgetArtwork::makeOscMark(); });
    scriptMarkImage = WidgetArtwork::getShared ("scriptmark", [] { return WidgetArtwork::makeScriptMark(); });
}

VantorLookAndFeel* VantorLookAndFeel::getDefault()
{
    // Gives null when the default look-and-feel is of another class, so the result needs a check
    // before use.
    return dynamic_cast<VantorLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

void VantorLookAndFeel::setSettings (const LookAndFeelSettings* newSettings) noexcept
{
    // Null selects the built-in storeSettings, which keeps the pointer valid for the drawing code
    // that dereferences it without a check. Just the address is stored, so the object passed in
    // must stay alive until another one is set or drawing has ended.
    settings = newSettings != nullptr ? newSettings : &storeSettings;
}

juce::Colour VantorLookAndFeel::makeHippyColour()
{
    auto& random = juce::Random::getSystemRandom();
    // nextInt (255) gives 0 to 254, so a component lies between 1 and 255 and is never zero. The
    // declaration below draws red, green and blue in that order; as arguments of a single call
    // their order would be left to the compiler.
    auto component = [&random] { return (juce::uint8) (1 + random.nextInt (255)); };
    const auto red = component(), green = component(), blue = component();
    return juce::Colour (red, green, blue);
}

juce::Drawable* VantorLookAndFeel::getIconDrawable (int category) const
{
    // The categories are not array positions: up to 6 the position is one less, but 8 goes to
    // position 6. Numbers without a case, such as 0, 4 or 7, share the picture at position 3. The
    // array keeps the drawable, so the caller must not delete it.
    switch (category)
    {
        case 1:  return icons[0];
        case 2:  return icons[1];
        case 3:  return icons[2];
        case 5:  return icons[4];
        case 6:  return icons[5];
        case 8:  return icons[6];
        default: return icons[3];
    }
}

juce::Typeface::Ptr VantorLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Redirects just the generic sans-serif name to the embedded faces, by bold and italic. A font
    // asked for by another name, or a style for which no embedded face comes back, goes on to
    // JUCE's own lookup.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto typeface = EmbeddedFonts::getSansTypeface (font.isBold(), font.isItalic()))
            return typeface;

    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

//==============================================================================
void VantorLookAndFeel::drawPin (juce::Graphics& g, const PinLook& pin, bool)
{
    const float w = (float) pin.width, h = (float) pin.height;
    juce::Path p;
    // A circle of half the pin's size sits in the middle, and a stub joins it to the bottom edge
    // for an input or to the top edge for an output. On a 16 x 16 pin the circle is 8 wide and
    // starts at 4, and the stub is 3.2 wide and starts at 6.4.
    p.addEllipse (w * 0.25f, h * 0.25f, w * 0.5f, h * 0.5f);
    p.addRectangle (w * 0.4f, pin.isInput ? h * 0.5f : 0.0f, w * 0.2f, h * 0.5f);

    g.setColour (pin.channel == PinLook::midiChannel ? midiColour : audioColour);
    g.fillPath (p);
}

void VantorLookAndFeel::drawConnector (juce::Graphics& g, const ConnectorLook& connection, bool)
{
    if (connection.path == nullptr)
        return;

    // A MIDI channel at either end is enough to colour the connection as MIDI. The path is filled,
    // not stroked, so it has to be the outline of the cable rather than its centre line.
    const bool midi = connection.sourceChannel == PinLook::midiChannel || connection.destinationChannel == PinLook::midiChannel;
    g.setColour (midi ? midiColour : audioColour);
    g.fillPath (*connection.path);
}

void VantorLookAndFeel::drawMoreChannelsButton (juce::Graphics& g, const juce::Component& button, bool isMouseOver)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const juce::Colour steelBlue (0xff4682b4);
    g.setColour (isMouseOver ? steelBlue.brighter (0.4f) : steelBlue);

    juce::Path p;
    // The offsets count pixels from the bottom and right edges, so the shape keeps to the lower
    // part of a tall button. The first control point equals the start, which makes the curve set
    // off straight towards the second one; closing the path adds the straight edge back.
    p.startNewSubPath (2.0f, h - 7.0f);
    p.cubicTo (2.0f, h - 7.0f, w - 3.0f, h - 3.0f, w - 4.0f, h - 17.0f);
    p.closeSubPath();
    g.fillPath (p);
}

//==============================================================================
int VantorLookAndFeel::getDefaultScrollbarWidth()
{
    return 6;
}

// The empty body replaces the inherited drawing, so resizable windows show no grip in the corner.
void VantorLookAndFeel::drawCornerResizer (juce::Graphics&, int, int, bool, bool)
{
}

void VantorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool isMouseOver, bool isButtonDown)
{
    // The same focus, pressed and hover factors as in interactionColour, but with the opacity
    // lowered as well: 0.9 when enabled, 0.5 when disabled. The focus also counts when a child of
    // the button holds it.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    if (isButtonDown)
        base = base.contrasting (0.2f);
    else if (isMouseOver)
        base = base.contrasting (0.1f);

    // One pixel less than the button, together with the start at 0.5, centres the one-pixel
    // outline on the pixel grid and keeps it inside the bounds. The early return for a button
    // without usable size also keeps the division by height further down from meeting zero.
    const float width = (float) button.getWidth() - 1.0f;
    const float height = (float) button.getHeight() - 1.0f;
    if (width <= 0.0f || height <= 0.0f)
        return;

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // A corner is rounded just when neither of its two edges is joined to a neighbour. A button
    // connected on the right gets two square corners there and two round ones on the left, so a
    // row of buttons reads as one bar.
    outline.addRoundedRectangle (0.5f, 0.5f, width, height, 4.0f, 4.0f,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setColour (base);
    g.fillPath (outline);

    const float alpha = base.getFloatAlpha(), brightness = base.getBrightness();
    // The highlight fades with the square of the brightness, so dark buttons get hardly any:
    // opacity 0.9 and brightness 0.5 give 0.4 x 0.9 x 0.25 = 0.09. The transform pulls it inside
    // the black outline drawn afterwards; at height 20 the top moves from 0.5 to 1.38 and the
    // bottom from 20.5 to 19.78.
    g.setColour (juce::Colours::white.withAlpha (0.4f * alpha * brightness * brightness));
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (height - 1.6f) / height));
    g.setColour (juce::Colours::black.withAlpha (0.4f * alpha));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void VantorLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const int width = button.getWidth(), height = button.getHeight();
    int yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.3f));
    const int half = juce::jmin (width, height) / 2;
    const int fontIndent = juce::roundToInt (font.getHeight() * 0.6f);
    // The side insets grow with the button up to 0.6 of the font height, and a side joined to a
    // neighbour gets less. For an 80 x 24 button with a 15 pixel font, half is 12 and fontIndent
    // 9: a free side gets min (9, 2 + 6) = 8, a joined one 2 + 3 = 5.
    int left = juce::jmin (fontIndent, 2 + half / (button.isConnectedOnLeft() ? 4 : 2));
    const int right = juce::jmin (fontIndent, 2 + half / (button.isConnectedOnRight() ? 4 : 2));
    juce::Justification justification (juce::Justification::centred);

    const auto buttonLook = describeButtonText (button);

    if (buttonLook.picture != nullptr)
    {
        const bool hasText = button.getButtonText().isNotEmpty();
        // The picture is a square a little smaller than the text line, with the same margin b
        // above, below and towards the edge. With height 24, a 15 pixel font and no reduction, s
        // is 13 and b is 5, so a picture on the left moves the text start by 18. Without text, s
        // is 15 and the square is centred.
        const int s = (int) (hasText ? font.getHeight() - 2.0f : font.getHeight()) - buttonLook.pictureSizeReduction;
        const int b = (height - s) / 2;
        if (! buttonLook.pictureOnRight)
            left += s + b;

        const int x = hasText ? (buttonLook.pictureOnRight ? width - b - s : b) : width / 2 - s / 2;
        buttonLook.picture->drawWithin (g, juce::Rectangle<int> (x, b, s, s).toFloat(),
                                        juce::RectanglePlacement::fillDestination, 1.0f);
        justification = juce::Justification::centredLeft;
    }
    else
    {
        justification = buttonLook.justification;
        if (buttonLook.topAligned)
            yIndent = 2;
    }

    // On a narrow button the insets can use up the width, and the text is then left out. Otherwise
    // it may wrap to two lines.
    const int textWidth = width - left - right;
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), left, yIndent, textWidth, height - yIndent * 2, justification, 2);
}

void VantorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    const float fontSize = juce::jmin ((float) button.getHeight() * 0.75f, 15.0f);
    const float tick = fontSize * 1.1f;

    // A switch gets the full button area, since drawToggleSwitch sizes itself by the component.
    // Other buttons get a square box centred vertically: at height 24 the font is capped at 15,
    // the box is 16.5 wide and starts at y = 3.75.
    if (isToggleSwitch (button))
        drawTickBox (g, button, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                     button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);
    else
        drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tick) * 0.5f, tick, tick,
                     button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);
    // setOpacity alters the fill that is current at that moment, so it has to come after
    // setColour, which would replace it.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<float> (tick + 5.0f, 0.0f, (float) button.getWidth() - tick - 7.0f, (float) button.getHeight()).toNearestInt(),
                      juce::Justification::centredLeft, 10);
}

void VantorLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                     bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown)
{
    const float boxSize = w * 0.7f;
    auto colour = component.findColour (ticked ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId)
                           .withMultipliedAlpha (isEnabled ? 1.0f : 0.5f);
    // The focus argument is fixed to true, so the box has the stronger saturation whether or not
    // the component holds the focus. This colour is used just for the glass box; the other two
    // looks bring their own.
    colour = interactionColour (colour, true, isMouseOver, isButtonDown);
    const float thickness = ! isEnabled ? 0.3f : ((isButtonDown || isMouseOver) ? 1.0f : 0.5f);

    // Read at each paint, so a change of the option shows at the next repaint. While it is on,
    // makeHippyColour supplies new random colours with each paint.
    const bool hippy = settings->getBoolOption (OptionKeys::hippyMode);
    const auto switchLook = describeToggleSwitch (component);

    if (auto* checkbox = dynamic_cast<KVColoredCheckbox*> (&component))
    {
        auto tickColour = hippy ? makeHippyColour() : checkbox->tickColour;
        // An unticked box shows its own colour at about a quarter of full opacity (0x3f of 255).
        // The alpha is replaced, not multiplied, so the opacity of the given colour has no
        // influence here.
        if (! ticked)
            tickColour = tickColour.withAlpha ((juce::uint8) 0x3f);

        if (boxSize > thickness)
        {
            const juce::Rectangle<float> box (x, y + (h - boxSize) * 0.5f, boxSize, boxSize);
            g.setColour (tickColour);
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (juce::Colours::white.withAlpha (tickColour.getFloatAlpha() * 0.5f));
            g.drawRoundedRectangle (box, 3.0f, thickness);
        }
    }
    else if (switchLook.isSwitch)
    {
        // The switch shows its state by the thumb's position, so it returns before the tick mark
        // below, which the coloured and the glass box share.
        drawToggleSwitch (g, component, switchLook, x, y, ticked, isEnabled, hippy);
        return;
    }
    else
    {
        drawGlassBox (g, x, y + (h - boxSize) * 0.5f, boxSize, colour, thickness);
    }

    if (ticked)
    {
        juce::Path tick;
        // The tick is designed on a 9 x 9 grid and scaled to the area. At 16.5 pixels the factor
        // is 1.83, so the lowest point (3, 5.5) lands at (5.5, 10.1) from the corner. The
        // transform is applied to the points before stroking, so the line stays 2 pixels thick at
        // any size.
        tick.startNewSubPath (2.0f, 3.0f);
        tick.lineTo (3.0f, 5.5f);
        tick.lineTo (5.5f, 0.5f);
        g.setColour (juce::Colour (isEnabled ? 0xff3c3c3c : 0xff808080));
        g.strokePath (tick, juce::PathStrokeType (2.0f), juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));
    }
}

void VantorLookAndFeel::drawToggleSwitch (juce::Graphics& g, juce::Component& component, const ToggleSwitchLook& look,
                                          float x, float y, bool ticked, bool isEnabled, bool hippy)
{
    const float width = (float) component.getWidth(), height = (float) component.getHeight();
    // Gives the caller back its font, colour and clip on return. drawToggleButton sets its own
    // colour and font afterwards in any case, but other callers may rely on theirs.
    juce::Graphics::ScopedSaveState state (g);

    auto track = ticked ? look.onColour : look.offColour;
    if (ticked && hippy)
        track = makeHippyColour();
    auto thumb = hippy ? makeHippyColour() : look.thumbColour;

    // Half the track's height as corner radius gives the track fully round ends. The track is one
    // pixel lower than the thumb at the top and one pixel higher at the bottom, so the thumb
    // stands out over it.
    const float corner = (height - 2.0f) * 0.5f;
    const juce::Rectangle<float> trackArea (x, y + 1.0f, width, height - 2.0f);
    g.setColour (track.withMultipliedAlpha (isEnabled ? 1.0f : 0.5f));
    g.fillRoundedRectangle (trackArea, corner);

    const auto shadeAlpha = (juce::uint8) (isEnabled ? 0x26 : 0x3f);
    const juce::Colour silver (0xffc0c0c0);
    // Draws the same outline twice, clipped to the lower and then to the upper half, with a colour
    // for each. The inner saved states matter: without them the second clip would be intersected
    // with the first and leave next to nothing. Clips are rounded outwards, so at an odd height
    // both halves touch the middle row. The track and the thumb pass their colours in opposite
    // order, which gives them opposite shading.
    auto strokeHalves = [&] (auto&& drawOutline, juce::Colour lowerColour, juce::Colour upperColour)
    {
        {
            juce::Graphics::ScopedSaveState half (g);
            g.reduceClipRegion (juce::Rectangle<float> (x, y + height * 0.5f, width, height * 0.5f).getSmallestIntegerContainer());
            g.setColour (lowerColour.withAlpha (shadeAlpha));
            drawOutline();
        }
        {
            juce::Graphics::ScopedSaveState half (g);
            g.reduceClipRegion (juce::Rectangle<float> (x, y, width, height * 0.5f).getSmallestIntegerContainer());
            g.setColour (upperColour.withAlpha (shadeAlpha));
            drawOutline();
        }
    };

    if (look.shaded)
        strokeHalves ([&] { g.drawRoundedRectangle (trackArea, corner, 1.0f); }, juce::Colours::black, silver);

    // The thumb is a circle as wide as the component is high. On a 48 x 24 switch it starts at x
    // when off and at x + 24 when on, flush with the right end.
    const float thumbX = ticked ? width - height + x : x;
    const juce::Rectangle<float> thumbArea (thumbX, y, height, height);
    g.setColour (thumb.withMultipliedAlpha (isEnabled ? 1.0f : 0.5f));
    g.fillEllipse (thumbArea);

    if (look.shaded)
        strokeHalves ([&] { g.drawEllipse (thumbArea, 1.0f); }, silver, juce::Colours::black);

    // Narrower switches have no room for a caption beside the thumb. On a 48 x 24 switch "ON"
    // starts 6 pixels in, left of the thumb, and "OFF" at 27, just after it; the baseline is at
    // 0.7 of the height.
    if (width >= 48.0f)
    {
        g.setColour (look.textColour.withMultipliedAlpha (isEnabled ? 1.0f : 0.5f));
        g.setFont (g.getCurrentFont().withHeight (height * 0.5f));
        const juce::String text (ticked ? "ON" : "OFF");
        const float textX = ticked ? x + height * 0.25f : x + height + 3.0f;
        g.drawSingleLineText (text, juce::roundToInt (textX), juce::roundToInt (y + height * 0.7f), juce::Justification::left);
    }
}

void VantorLookAndFeel::drawGlassBox (juce::Graphics& g, float x, float y, float d, juce::Colour colour, float thickness)
{
    // A box no larger than its own line thickness has no inside to paint.
    if (d <= thickness)
        return;

    const float alpha = colour.getFloatAlpha();
    {
        // Three layers follow, and their order counts. First the body: pale at the top and bottom,
        // strongest at 40 percent of the height. Overlaying the colour on white keeps the body
        // opaque even when a disabled component passes a half-transparent colour.
        juce::ColourGradient fill (juce::Colours::white.overlaidWith (colour.withMultipliedAlpha (0.3f)), 0.0f, y,
                                   juce::Colours::white.overlaidWith (colour.withMultipliedAlpha (0.3f)), 0.0f, y + d, false);
        fill.addColour (0.4, juce::Colours::white.overlaidWith (colour));
        g.setGradientFill (fill);
        g.fillRect (x, y, d, d);
    }

    // Second, a white reflection near the top. It has faded out at 30 percent of the height, so
    // the lower part of the rectangle adds nothing.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, y + d * 0.06f,
                                             juce::Colours::transparentWhite, 0.0f, y + d * 0.3f, false));
    g.fillRect (x + d * 0.2f, y + d * 0.05f, d * 0.6f, d * 0.4f);

    {
        // Third, a radial shade from the centre to the middle of the left edge. It stays clear up
        // to 70 percent of the radius and then darkens; with thickness 0.5 and full opacity it
        // reaches 0.05 at 80 percent and 0.25 at the rim. Beyond the radius the last colour
        // continues, so the corners are dark too.
        juce::ColourGradient shade (juce::Colours::transparentBlack, x + d * 0.5f, y + d * 0.5f,
                                    juce::Colours::black.withAlpha (0.5f * thickness * alpha), x, y + d * 0.5f, true);
        shade.addColour (0.7, juce::Colours::transparentBlack);
        shade.addColour (0.8, juce::Colours::black.withAlpha (0.1f * thickness));
        g.setGradientFill (shade);
        g.fillRect (x, y, d, d);
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f * alpha));
    g.drawRect (x, y, d, d, thickness);
}

void VantorLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& layout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    int iconSize = juce::jmin (alert.getHeight(), 80);
    // With extra components or more than two buttons the space below the text is needed, so the
    // icon shrinks to the height of the text area.
    if ((alert.containsAnyExtraComponents() || alert.getNumButtons() > 2) && textArea.getHeight() < iconSize)
        iconSize = textArea.getHeight();

    int shift = 0;
    const auto iconType = alert.getAlertType();

    if (iconType != juce::MessageBoxIconType::NoIcon)
    {
        if (alertLogoImage.isValid())
            g.drawImageWithin (alertLogoImage, 10, 10, iconSize - 10, iconSize - 10,
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

        // The badge overlaps the logo's top right corner. For an icon size of 80 the logo spans 10
        // to 80; the size then becomes 90, f is 27 and the badge runs from 63 to 90. The enlarged
        // size is also the distance by which the text moves right. Without an icon that shift
        // stays 0.
        iconSize += 10;
        const float f = (float) iconSize * 0.3f;
        const float bx = (float) iconSize - f;

        juce::Path badge;
        juce::Colour badgeColour;
        juce::String character;
        float characterTop = 4.0f;

        if (iconType == juce::MessageBoxIconType::WarningIcon)
        {
            badge.addTriangle (bx + f * 0.5f, 4.0f, bx + f, f + 4.0f, bx, f + 4.0f);
            badge = badge.createPathWithRoundedCorners (5.0f);
            character = "!";
            badgeColour = juce::Colour (0xffff471a);
            characterTop = 6.0f;
        }
        else
        {
            badge.addEllipse (bx, 4.0f, f, f);
            const bool info = iconType == juce::MessageBoxIconType::InfoIcon;
            character = info ? "i" : "?";
            badgeColour = juce::Colour (info ? 0xffc3c817 : 0xff1092bc);
        }

        // The order makes the character appear in white. The plain badge is filled white first,
        // then the glyph outline is added to the same path. With non-zero winding off, the glyph
        // becomes a hole in the coloured fill, through which the white shows.
        g.setColour (juce::Colours::white);
        g.fillPath (badge);

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", f * 0.9f), character,
                              bx, characterTop, f, f, juce::Justification::centred, 1);
        glyphs.createPath (badge);
        badge.setUsingNonZeroWinding (false);
        g.setColour (badgeColour);
        g.fillPath (badge);

        shift = iconSize;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    layout.draw (g, juce::Rectangle<int> (textArea.getX() + shift, textArea.getY(),
                                          textArea.getWidth() - shift, textArea.getHeight()).toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

void VantorLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (isLabelUnderMouse (label))
    {
        const float height = (float) label.getHeight();
        // A sixth of the height, but 2 as soon as that falls below 3: a 24 pixel label gets 4, a
        // 17 pixel label gets 2.
        const float corner = height / 6.0f < 3.0f ? 2.0f : juce::jmax (2.0f, height / 6.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
        g.fillRoundedRectangle (2.0f, 2.0f, (float) label.getWidth() - 4.0f, height - 4.0f, corner);
    }

    // During editing the label's text editor shows the text, so drawing it here too would put it
    // there twice.
    if (! label.isBeingEdited())
    {
        // A label can opt out of being dimmed by setting this property on itself. Both the text
        // and the outline then keep their full opacity while it is disabled.
        const bool keepsOpacity = (bool) label.getProperties().getWithDefault (keepsFullOpacityWhenDisabled, false);
        const float alpha = (label.isEnabled() || keepsOpacity) ? 1.0f : 0.5f;
        const juce::Font font (getLabelFont (label));

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // As many lines as fit the text area, but at least one: 40 pixels with a 15 pixel font
        // allow two.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void VantorLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Just the two single-value linear styles get the square thumb; the rest, such as two-value
    // sliders, use JUCE's own drawing.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const float r = (float) (getSliderThumbRadius (slider) - 2);
    const bool enabled = slider.isEnabled();
    // Each state is combined with enabled, so a disabled slider shows no reaction to focus, hover
    // or clicks.
    const auto colour = interactionColour (slider.findColour (juce::Slider::thumbColourId),
                                           slider.hasKeyboardFocus (false) && enabled,
                                           slider.isMouseOverOrDragging() && enabled,
                                           slider.isMouseButtonDown() && enabled);

    // sliderPos is a coordinate along the track, so it replaces x or y according to the direction,
    // and the thumb is centred across the other axis. With a thumb radius of 10, r is 8 and the
    // square is 14 wide.
    const float cx = style == juce::Slider::LinearHorizontal ? sliderPos : (float) x + (float) width * 0.5f;
    const float cy = style == juce::Slider::LinearHorizontal ? (float) y + (float) height * 0.5f : sliderPos;
    const float side = 2.0f * (r - 1.0f);
    const juce::Rectangle<float> thumb (cx - side * 0.5f, cy - side * 0.5f, side, side);

    g.setColour (colour);
    g.fillRoundedRectangle (thumb, 4.0f);
    g.setColour (colour.darker (0.4f));
    g.drawRoundedRectangle (thumb, 4.0f, 1.0f);
}

// Returns a new button that the caller has to own, or null for an unknown type. The shapes are
// given for the normal and the toggled state; the close and minimise buttons use one shape for
// both.
juce::Button* VantorLookAndFeel::createDocumentWindowButton (int buttonType)
{
    switch (buttonType)
    {
        case juce::DocumentWindow::closeButton:
        {
            auto shape = strokedLines ({ { 0.0f, 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f } }, 0.35f);
            return new VantorLookAndFeel_DocumentWindowButton ("close", juce::Colour (0xfffd5f5a), shape, shape);
        }
        case juce::DocumentWindow::minimiseButton:
        {
            auto shape = strokedLines ({ { 0.0f, 0.5f, 1.0f, 0.5f } }, 0.25f);
            return new VantorLookAndFeel_DocumentWindowButton ("minimise", juce::Colour (0xffaa8811), shape, shape);
        }
        case juce::DocumentWindow::maximiseButton:
        {
            auto shape = strokedLines ({ { 0.5f, 0.0f, 0.5f, 1.0f }, { 0.0f, 0.5f, 1.0f, 0.5f } }, 0.25f);
            juce::Path outline;
            // The toggled shape shows two overlapping squares, on a scale of 100 instead of 1. The
            // rear one stays open where the front one, from 45 to 145 both ways, covers it.
            // Stroking with 30 units turns the lines into an outline, close in weight to the 0.25
            // of the plus sign.
            outline.startNewSubPath (45.0f, 100.0f);
            outline.lineTo (0.0f, 100.0f);
            outline.lineTo (0.0f, 0.0f);
            outline.lineTo (100.0f, 0.0f);
            outline.lineTo (100.0f, 45.0f);
            outline.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
            juce::Path toggled;
            juce::PathStrokeType (30.0f).createStrokedPath (toggled, outline);
            return new VantorLookAndFeel_DocumentWindowButton ("maximise", juce::Colour (0xff119911), shape, toggled);
        }
        default:
            return nullptr;
    }
}

void VantorLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& text)
{
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    // A square bar becomes a ring, which gets no progress value: it shows activity, not an amount.
    if (width == height)
    {
        drawCircularProgressBar (g, bar, text);
        return;
    }

    g.setColour (background);
    g.fillRect (0, 0, width, height);

    // A value outside 0 to 1 stands for unknown progress and gets the moving stripes instead.
    // Inside the range the fill is proportional: 0.25 of a 200 pixel bar is 50 pixels.
    if (progress >= 0.0 && progress <= 1.0)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, width, height);
        g.setColour (foreground);
        g.fillRect (0.0f, 0.0f, (float) (progress * width), (float) height);
    }
    else
    {
        // The minimum of 1 keeps the modulo below from dividing by zero. The offset grows by a
        // pixel every 15 ms and wraps after one stripe period, which looks continuous because the
        // pattern repeats there. At height 20 the period is 40 pixels, or 600 ms.
        const int stripe = juce::jmax (1, 2 * height);
        const int offset = (int) ((juce::Time::getMillisecondCounter() / 15) % (juce::uint32) stripe);

        juce::Path stripes;
        // The slanted bars fill half of each period and reach half a period further left at the
        // bottom. Running one period past the right edge therefore leaves no gap in the lower
        // right corner.
        for (float x = (float) -offset; x < (float) (width + stripe); x += (float) stripe)
            stripes.addQuadrilateral (x, 0.0f, x + (float) stripe * 0.5f, 0.0f,
                                      x, (float) height, x - (float) stripe * 0.5f, (float) height);

        juce::Image fill (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        {
            juce::Graphics fg (fill);
            fg.setColour (foreground);
            fg.fillAll();
        }
        g.setTiledImageFill (fill, 0, 0, 0.85f);
        g.fillPath (stripes);
    }

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void VantorLookAndFeel::drawCircularProgressBar (juce::Graphics& g, juce::ProgressBar& bar, const juce::String& text)
{
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);
    const auto bounds = bar.getLocalBounds().reduced (2, 2).toFloat();

    // One cycle takes 3.6 seconds, at one degree per 10 ms. In the first quarter the arc is 22.5
    // degrees long, in the second it grows to 337.5 by moving its end ahead, and in the second
    // half its start catches up until 22.5 remain.
    const float rotation = (float) ((juce::Time::getMillisecondCounter() / 10) % 360);
    const float normalised = rotation / 360.0f;
    const float offset = 22.5f, maxRotation = 315.0f;
    float start = rotation, end = start + offset;

    if (normalised >= 0.25f && normalised < 0.5f)
    {
        end = start + offset + maxRotation * (normalised * 4.0f - 1.0f);
    }
    else if (normalised >= 0.5f && normalised <= 1.0f)
    {
        // The end has to be set first, because the new start is measured back from it. At a
        // rotation of 270 the end is 607.5 and the start 427.5, an arc of 180 degrees.
        end = start + offset + maxRotation;
        start = end - offset - maxRotation * (1.0f - (normalised * 2.0f - 1.0f));
    }

    juce::Path ring;
    ring.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), bounds.getWidth() * 0.5f, bounds.getHeight() * 0.5f,
                        0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    g.setColour (background);
    g.strokePath (ring, juce::PathStrokeType (4.0f));

    juce::Path arc;
    arc.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), bounds.getWidth() * 0.5f, bounds.getHeight() * 0.5f,
                       0.0f, juce::degreesToRadians (start), juce::degreesToRadians (end), true);
    // This extra turn closes the cycle without a jump. At its end the start angle has reached 675
    // degrees and the rotation adds 405, together 1080 or three full turns, which is where the
    // next cycle begins.
    arc.applyTransform (juce::AffineTransform::rotation (normalised * juce::MathConstants<float>::pi * 2.25f,
                                                         bounds.getCentreX(), bounds.getCentreY()));
    g.setColour (foreground);
    g.strokePath (arc, juce::PathStrokeType (4.0f));

    if (text.isNotEmpty())
    {
        g.setColour (bar.findColour (juce::TextButton::textColourOffId));
        g.setFont (juce::Font (12.0f, juce::Font::italic));
        g.drawText (text, bounds, juce::Justification::centred, false);
    }
}

void VantorLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    g.setColour (juce::Colour (0xb3555555));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
    g.setColour (juce::Colour (0x33000000));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 3.0f, 1.0f);

    // The level is meant as 0 to 1 and becomes a number of lit segments: 0.5 lights 50. Values
    // outside need no clamping, since they just light none or all of them.
    const int lit = juce::roundToInt (level * 100.0f);
    const float segment = ((float) width - 6.0f) / 100.0f;

    for (int i = 0; i < 100; ++i)
    {
        // The last segment is the red one, and it lights up from a level of about 0.995. For a
        // width of 206 a segment is 2 pixels wide, of which the bar takes 1.6 with 0.2 free on
        // each side.
        const juce::Colour colour = i >= lit ? juce::Colour (0x99808080)
                                             : (i < 99 ? juce::Colour (0xff4682b4) : juce::Colour (0xffff0000));
        g.setColour (colour);
        g.fillRoundedRectangle (3.0f + (float) i * segment + 0.1f * segment, 3.0f, 0.8f * segment, (float) height - 6.0f,
                                0.4f * segment);
    }
}

//==============================================================================
const juce::Identifier VantorLookAndFeel::keepsFullOpacityWhenDisabled ("kvKeepsFullOpacityWhenDisabled");

VantorLookAndFeel::ButtonTextLook VantorLookAndFeel::describeButtonText (juce::TextButton& button) const
{
    ButtonTextLook look;

    // For other text buttons the struct keeps its defaults. A KVButton without a current image
    // leaves the picture null, and drawButtonText then lays the text out as on a plain button.
    if (auto* kvButton = dynamic_cast<KVButton*> (&button))
    {
        look.picture = kvButton->getCurrentImage();
        look.pictureSizeReduction = kvButton->imageSizeReduction;
        look.pictureOnRight = kvButton->imageOnRight;
    }

    return look;
}

VantorLookAndFeel::ToggleSwitchLook VantorLookAndFeel::describeToggleSwitch (juce::Component& component) const
{
    ToggleSwitchLook look;

    // Just a KVToggleSwitch sets the flag and the colours, so isSwitch has to be checked before
    // the rest is used.
    if (auto* toggleSwitch = dynamic_cast<KVToggleSwitch*> (&component))
    {
        look.isSwitch = true;
        look.offColour = toggleSwitch->offColour;
        look.onColour = toggleSwitch->onColour;
        look.thumbColour = toggleSwitch->thumbColour;
        look.textColour = toggleSwitch->textColour;
        look.shaded = toggleSwitch->shaded;
    }

    return look;
}

bool VantorLookAndFeel::isToggleSwitch (juce::Component& component) const
{
    // Asks the same method as drawTickBox, so drawToggleButton passes the full area exactly when
    // the switch is what gets drawn.
    return describeToggleSwitch (component).isSwitch;
}

bool VantorLookAndFeel::isLabelUnderMouse (juce::Label& label) const
{
    auto* editable = dynamic_cast<KVEditableLabel*> (&label);
    // Labels of other classes have no hover flag to read and get no highlight.
    return editable != nullptr && editable->mouseOver;
}

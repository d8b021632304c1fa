/*
 * Paints a button in two passes: a background picked by style, then an icon or cross in place of
 * the text. The component ID decides both the icon and whether the toggle state counts as "on", so
 * addButtons sets it on each button along with the look.
 */
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"

#include "internalplugins/streamingplayer/editor/StreamingIcons.h"

StreamingButtonLookAndFeel::StreamingButtonLookAndFeel (Style s) : style (s) {}
StreamingButtonLookAndFeel::~StreamingButtonLookAndFeel() = default;

bool StreamingButtonLookAndFeel::isToggleType (const juce::String& id)
{
    return id == "playButton" || id == "loop" || id == "mute" || id == "autoplay" || id == "follow" || id == "sync";
}

void StreamingButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                       bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = isToggleType (button.getComponentID()) && button.getToggleState();

    auto gradient = [&] (juce::uint32 top, juce::uint32 bottom)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (top), bounds.getCentreX(), 0.0f,
                                                 juce::Colour (bottom), bounds.getCentreX(), bounds.getBottom(), false));
        g.fillRect (bounds);
    };

    // In the transport style a pressed button is usually hovered too; the pressed grey is then
    // painted over the hover fill, even while a toggle is on. The small style ranks the other way:
    // on beats pressed, which beats hovered.
    switch (style)
    {
        case Style::transport:
            if (highlighted)
                on ? gradient (0xff006ab2, 0xff0089e4) : gradient (0xff444444, 0xff606060);

            if (down)
                gradient (0xff555555, 0xff707070);

            if (! highlighted && ! down)
                on ? gradient (0xff005d9c, 0xff0071bc) : gradient (0xff404040, 0xff505050);
            break;

        case Style::small:
            g.setColour (juce::Colour (on ? 0xff0071bc : (down ? 0xff4e4e4e : (highlighted ? 0xff444444 : 0xff333333))));
            g.fillRect (bounds);
            break;

        case Style::remove:
            break;

        case Style::lamp:
        {
            // Lamps read the toggle state directly, as isToggleType knows none of the "clip" IDs.
            // An unlit lamp keeps its colour at 15% opacity.
            const bool clip = button.getComponentID().startsWith ("clip");
            const auto lit = juce::Colour (clip ? 0xffff3030 : 0xff43d996);
            g.setColour (button.getToggleState() ? lit : lit.withAlpha (0.15f));
            g.fillRoundedRectangle (bounds.reduced (1.0f), 2.0f);
            break;
        }
    }
}

void StreamingButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto id = button.getComponentID();
    const bool on = isToggleType (id) && button.getToggleState();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    if (style == Style::lamp)
        return;

    if (style == Style::remove)
    {
        // The cross fills a 10 pixel square that ends 10 pixels from the right edge: in a button
        // 30 wide it runs from x = 10 to 20.
        const float x = w - 20.0f;
        juce::Path cross;
        cross.startNewSubPath (x, 10.0f);
        cross.lineTo (x + 10.0f, 20.0f);
        cross.startNewSubPath (x + 10.0f, 10.0f);
        cross.lineTo (x, 20.0f);
        g.setColour (juce::Colour (0xffffb420));
        g.strokePath (cross, juce::PathStrokeType (highlighted ? 3.0f : 1.5f));
        return;
    }

    // Later rules win: white for "on" replaces the hover colour, and disabling only fades whatever
    // was chosen.
    juce::Colour colour (highlighted || down ? 0xffffd163 : 0xffffb420);

    if (on)
        colour = juce::Colours::white;

    if (! button.isEnabled())
        colour = colour.withAlpha (0.35f);

    // The inset is taken off both top and bottom, so a play button 94 pixels high leaves 94 - 2 *
    // 37 = 20 for its icon. Buttons must be taller than twice their inset.
    float inset = 7.0f;

    if (style == Style::transport)
    {
        if (id == "playButton")       inset = 37.0f;
        else if (id == "loop" || id == "mute")   inset = 5.0f;
        else if (id == "sync")        inset = 3.0f;
        else if (id == "autoplay")    inset = 7.0f;
        else                          inset = 9.0f;
    }

    g.setColour (colour);
    StreamingIcons::fill (g, StreamingIcons::forButton (id, on), juce::Rectangle<float> (0.0f, inset, w, h - 2.0f * inset).reduced (2.0f, 0.0f));
}

// Neither the buttons nor the look become owned here: the caller keeps both alive, and must take
// the look off the buttons before destroying it.
void StreamingButtonLookAndFeel::addButtons (juce::Component& parent, juce::LookAndFeel& look,
                                             std::initializer_list<ButtonSpec> buttons)
{
    for (auto& b : buttons)
    {
        b.button->setComponentID (b.id);

        if (b.text != nullptr)
            b.button->setButtonText (b.text);

        b.button->setTooltip (b.tip);
        b.button->setLookAndFeel (&look);
        b.button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        parent.addAndMakeVisible (b.button);
    }
}

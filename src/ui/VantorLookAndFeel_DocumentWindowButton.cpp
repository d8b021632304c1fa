/*
 * Paints a window button as a disc with a darker rim, whose symbol is drawn only on hover and
 * follows the toggle state.
 */
#include "ui/VantorLookAndFeel_DocumentWindowButton.h"

VantorLookAndFeel_DocumentWindowButton::VantorLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour c,
                                                                                const juce::Path& normal, const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

VantorLookAndFeel_DocumentWindowButton::~VantorLookAndFeel_DocumentWindowButton() = default;

void VantorLookAndFeel_DocumentWindowButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const float cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    // A 20 x 20 button gets a disc of radius 5, shrinking to 4.5 while pressed; the smaller
    // half-side keeps it round in any bounds.
    const float radius = juce::jmin (cx, cy) * (isButtonDown ? 0.45f : 0.5f);

    g.setColour (colour);
    g.fillEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);

    auto outline = colour.darker (0.4f);
    // The symbol's colour derives from the outline, so this alpha fades both.
    if (! isEnabled())
        outline = outline.withAlpha ((juce::uint8) 0x99);

    g.setColour (outline);
    g.drawEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f, radius * 0.2f);

    if (isMouseOver)
    {
        const auto& shape = getToggleState() ? toggledShape : normalShape;
        // With radius 5 the symbol is fitted, proportions kept, into a centred square of side 5.5.
        const float side = radius * 2.0f * 0.55f;
        g.setColour (outline.darker (0.4f));
        g.fillPath (shape, shape.getTransformToScaleToFit (cx - side * 0.5f, cy - side * 0.5f, side, side, true));
    }
}

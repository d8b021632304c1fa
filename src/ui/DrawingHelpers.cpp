/*
 * Paints from back to front, so the fill hides all but the lower edge of the shadow outline.
 */
#include "ui/DrawingHelpers.h"

void drawRoundedBoxWithShadow (juce::Graphics& g, int x, int y, int width, int height, int cornerSize)
{
    const juce::Colour base (0xff000000);
    const auto corner = (float) cornerSize;
    const juce::Rectangle<float> box ((float) x, (float) y, (float) width, (float) height);

    // brighter (0.4f) lifts each black channel to 255 - 255 / 1.4, truncated to 72 (0x48).
    g.setColour (base.brighter (0.4f));
    g.drawRoundedRectangle (box.translated (0.0f, 2.0f), corner, 1.0f);

    g.setColour (base.brighter (0.125f));
    g.fillRoundedRectangle (box, corner);

    g.setColour (base);
    g.drawRoundedRectangle (box, corner, 1.0f);
}

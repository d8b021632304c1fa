/*
 * Fills the whole row translucently first, then paints four-pixel edge bars over that tint.
 */
#include "ui/MarkedRowLook.h"

void MarkedRowLook::draw (juce::Graphics& g, juce::Colour colour, int width, int height)
{
    g.setColour (colour.withAlpha ((juce::uint8) 0x59));
    g.fillRect (0, 0, width, height);
    g.setColour (colour);
    g.fillRect (0, 0, 4, height);
    g.fillRect (width - 4, 0, 4, height);
}

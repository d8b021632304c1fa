/*
 * Copies the frame and back plate settings into the look-and-feel's description, stores the frame
 * in XML and turns a value into an opacity.
 */
#include "widgets/WidgetAppearance.h"
#include "widgets/WidgetXmlAttributes.h"

using namespace WidgetXmlAttributes;

void WidgetAppearance::describeTo (WidgetLook& look) const
{
    look.backPlate = backPlate;
    look.backPlateVisible = backPlateVisible;
    look.displayRange = displayRange;
    // The colours are kept as plain ARGB numbers and become juce::Colour objects here.
    look.backgroundColour = juce::Colour (backgroundColour);
    look.outlineColour = juce::Colour (outlineColour);
    look.outlineThickness = outlineThickness;
    look.outlineRoundness = outlineRoundness;
}

void WidgetAppearance::writeFrameXml (juce::XmlElement& e) const
{
    e.setAttribute ("bckgColor", colourText (backgroundColour));
    e.setAttribute ("outlineColor", colourText (outlineColour));
    e.setAttribute ("outlineRound", outlineRoundness);
    e.setAttribute ("outlineThick", outlineThickness);
}

void WidgetAppearance::readFrameXml (const juce::XmlElement& e)
{
    // The present setting is the fallback for each attribute, so an element holding just
    // "outlineThick" changes the thickness and leaves the rest.
    backgroundColour = readColour (e, "bckgColor", backgroundColour);
    outlineColour = readColour (e, "outlineColor", outlineColour);
    outlineRoundness = readInt (e, "outlineRound", outlineRoundness);
    outlineThickness = readInt (e, "outlineThick", outlineThickness);
}

float WidgetAppearance::opacityForValue (float v) noexcept
{
    // Rounds to a whole byte and clamps: 0.5 gives 0.55 * 255 = 140.25, so 140 / 255, about 0.549.
    // A value above 1 stays opaque, and one far below 0 ends at 0.
    return (float) juce::jlimit (0, 255, juce::roundToInt ((v * 0.9f + 0.1f) * 255.0f)) / 255.0f;
}

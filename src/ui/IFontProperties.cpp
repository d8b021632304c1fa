/*
 * Resets the font through getFont and setFont, cutting 15.7 to 15.
 */
#include "ui/IFontProperties.h"

void IFontProperties::resetToDefaultFont()
{
    const auto height = (float) (int) getFont().getHeight();
    setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain));
}

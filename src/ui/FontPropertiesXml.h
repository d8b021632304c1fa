#pragma once

#include <juce_graphics/juce_graphics.h>

/*
    A font as documents store it: one element FONTPROPERTIES with the attributes
    "FontName", "FontHeight" (a whole number, truncated), "Bold", "Italic" and
    "Underlined" ("1" or "0"). Any thread.
*/

/** The element for these properties (owned by the caller). */
std::unique_ptr<juce::XmlElement> makeFontPropertiesXml (const juce::String& typefaceName, int height,
                                                         bool bold, bool italic, bool underlined);

/** The element for a font: bold when its style contains "Bold", italic when it contains
    "Italic" or "Oblique". */
std::unique_ptr<juce::XmlElement> createFontPropertiesXml (const juce::Font& font);

/** The font of xml when it is a FONTPROPERTIES element, else of its first such child;
    defaultFont when there is neither. Missing attributes read as Arial, 12, plain. */
juce::Font readFontPropertiesXml (const juce::XmlElement* xml, const juce::Font& defaultFont);

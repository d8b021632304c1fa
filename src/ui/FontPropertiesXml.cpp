/*
 * Converts between a font and its XML element in both directions, with one shared tag name so that
 * what is written can be found again. Writing from a font goes through the function that takes
 * single properties, which keeps the attribute names in one place for writing.
 */
#include "ui/FontPropertiesXml.h"
#include "base/DocumentNames.h"

namespace
{
constexpr const char* tagName = DocumentNames::fontProperties;
}

std::unique_ptr<juce::XmlElement> makeFontPropertiesXml (const juce::String& typefaceName, int height,
                                                         bool bold, bool italic, bool underlined)
{
    auto xml = std::make_unique<juce::XmlElement> (tagName);
    xml->setAttribute ("FontName", typefaceName);
    xml->setAttribute ("FontHeight", height);
    xml->setAttribute ("Bold", bold ? 1 : 0);
    xml->setAttribute ("Italic", italic ? 1 : 0);
    xml->setAttribute ("Underlined", underlined ? 1 : 0);
    return xml;
}

std::unique_ptr<juce::XmlElement> createFontPropertiesXml (const juce::Font& font)
{
    // Weight and slant are read from the style's name, so "Bold Oblique" sets both flags. The cast
    // cuts the height: 13.7 is stored as 13.
    const auto style = font.getTypefaceStyle();
    return makeFontPropertiesXml (font.getTypefaceName(), (int) font.getHeight(),
                                  style.contains ("Bold"),
                                  style.contains ("Italic") || style.contains ("Oblique"),
                                  font.isUnderlined());
}

juce::Font readFontPropertiesXml (const juce::XmlElement* xml, const juce::Font& defaultFont)
{
    // A parent element is accepted too; the search goes one level down, not deeper.
    if (xml != nullptr && ! xml->hasTagName (tagName))
        xml = xml->getChildByName (tagName);

    if (xml == nullptr)
        return defaultFont;

    // The flags are separate bits, so bold and underlined combine without disturbing each other.
    int style = juce::Font::plain;

    if (xml->getBoolAttribute ("Bold"))        style |= juce::Font::bold;
    if (xml->getBoolAttribute ("Italic"))      style |= juce::Font::italic;
    if (xml->getBoolAttribute ("Underlined"))  style |= juce::Font::underlined;

    return juce::Font (xml->getStringAttribute ("FontName", "Arial"),
                       (float) xml->getIntAttribute ("FontHeight", 12), style);
}

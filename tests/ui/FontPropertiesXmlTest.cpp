/*
 * Checks the exact text of the font XML, then writes three fonts, reads each back and expects a
 * second write to match the first.
 */
#include "ui/FontPropertiesXml.h"

#include <gtest/gtest.h>

TEST (FontPropertiesXml, WritesTheAttributesInOrderAndRoundTripsToTheSameText)
{
    const auto text = [] (const juce::XmlElement& e) { return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()); };

    const auto written = makeFontPropertiesXml ("Open Sans", 17, true, false, true);
    EXPECT_EQ (text (*written), "<FONTPROPERTIES FontName=\"Open Sans\" FontHeight=\"17\" Bold=\"1\" Italic=\"0\" Underlined=\"1\"/>");

    for (const auto& font : { juce::Font ("Open Sans", 17.9f, juce::Font::bold | juce::Font::underlined),
                              juce::Font ("Humor Sans", 9.0f, juce::Font::italic),
                              juce::Font ("Arial", 12.0f, juce::Font::plain) })
    {
        const auto first = createFontPropertiesXml (font);
        // Comparing texts instead of fonts allows for a fraction lost in the first write. The
        // fallback height of 30 matches none of the fonts, so using it would show.
        const auto second = createFontPropertiesXml (readFontPropertiesXml (first.get(), juce::Font (30.0f)));
        EXPECT_EQ (text (*second), text (*first));
    }
}

/*
 * Applies the line limit to each insertion through a static function that needs no editor.
 */
#include "ui/MaxAllowedLinesInputFilter.h"

juce::String MaxAllowedLinesInputFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return limitLines (newInput, maxLines);
}

juce::String MaxAllowedLinesInputFilter::limitLines (const juce::String& text, int maximumLines)
{
    // "\r\n" is replaced before lone "\r", otherwise one Windows line end would count as two
    // lines.
    const auto limited = text.substring (0, 20000).replace ("\r\n", "\n").replace ("\r", "\n");

    juce::StringArray lines;
    lines.addTokens (limited, "\n", {});

    if (maximumLines <= 0)
        return {};

    if (lines.size() > maximumLines)
        lines.removeRange (maximumLines, lines.size() - maximumLines);

    return lines.joinIntoString ("\n");
}

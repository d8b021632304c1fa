/*
 * Turns a plug-in's value text into what is shown: format trims the text, passes it through
 * roundBareNumber and appends the unit, so the test for a unit already present sees the rounded
 * text.
 */
#include "widgets/ParameterValueText.h"

#include <cmath>

juce::String ParameterValueText::roundBareNumber (const juce::String& text)
{
    const auto t = text.trim();
    const auto digits = t.trimCharactersAtStart ("+-");
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789.") || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.')
        || ! digits.containsAnyOf ("0123456789"))
        return text;

    // The sign is already stripped, so "-12.50" counts two decimals just as "12.50" does.
    const auto point = digits.indexOfChar ('.');
    const int decimals = point < 0 ? 0 : digits.length() - point - 1;
    const double value = t.getDoubleValue();
    const double size = std::abs (value);

    // For 0.0123456 the logarithm is about -1.91, floored to -2, so 1 + 2 = 3 decimals; zero takes
    // an earlier branch because its logarithm is not finite.
    int wanted = 1;
    if (size >= 100.0)
        wanted = 0;
    else if (size >= 1.0 || size == 0.0)
        wanted = 1;
    else if (size >= 0.1)
        wanted = 2;
    else
        wanted = juce::jmax (2, 1 - (int) std::floor (std::log10 (size)));

    if (decimals <= wanted)
        return text;

    auto rounded = juce::String (value, wanted);
    if (wanted == 0)
        rounded = juce::String (juce::roundToInt (value));
    // "-0.0" reads as a sign that is not there.
    if (rounded.startsWithChar ('-') && rounded.substring (1).removeCharacters ("0.").isEmpty())
        rounded = rounded.substring (1);
    return rounded;
}

juce::String ParameterValueText::format (const juce::String& pluginText, const juce::String& unit)
{
    const auto text = roundBareNumber (pluginText.trim());
    const auto u = unit.trim();
    if (text.isEmpty() || u.isEmpty() || text.endsWithIgnoreCase (u))
        return text;
    return text + " " + u;
}

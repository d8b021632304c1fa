/*
 * Translates a normalised 0..1 value into what the script declared: a plain number, an integer of
 * a range or a text from a list. Comparing and displaying share rangeValueFor and choiceIndexFor,
 * so two values that show the same integer or choice also count as equal.
 */
#include "internalplugins/ScriptletProcessorParameter.h"

#include <cmath>
#include <sstream>

ScriptletProcessorParameter::ScriptletProcessorParameter (Kind k, const juce::String& n, const juce::String& a,
                                                          int lowValue, int highValue, const juce::StringArray& texts)
    : kind (k), name (n), alias (a), low (lowValue), high (highValue), choices (texts)
{
}

int ScriptletProcessorParameter::getNumSteps() const noexcept
{
    switch (kind)
    {
        case Kind::direct:      return -1;
        case Kind::subRange:    return std::abs (high - low) + 1;
        case Kind::discrete:    return choices.size();
        case Kind::nameOnly:    return 0;
    }

    return 0;
}

// A reversed range works because the span keeps its sign: low 10, high 0 and value 0.25 give -10 *
// 0.25 + 10 = 7.5, which rounds to 8.
int ScriptletProcessorParameter::rangeValueFor (double value) const noexcept
{
    return (int) std::round ((double) (high - low) * value + low);
}

int ScriptletProcessorParameter::choiceIndexFor (double value) const noexcept
{
    if (choices.isEmpty())
        return -1;

    const auto position = std::round ((double) (choices.size() - 1) * value);
    // NaN and infinity have no integer form, so they are caught before the cast and give position
    // 0. With four choices, 0.5 gives 1.5 and so position 2.
    return std::isfinite (position) ? juce::jlimit (0, choices.size() - 1, (int) position) : 0;
}

bool ScriptletProcessorParameter::valueDiffers (double x, double current) const
{
    switch (kind)
    {
        case Kind::subRange:
            return rangeValueFor (x) != rangeValueFor (current);

        case Kind::discrete:
        {
            const auto a = choiceIndexFor (x), b = choiceIndexFor (current);
            // Two positions with the same text are no change: in A, B, B, moving from position 1
            // to 2 returns false.
            return a != b && choices[a] != choices[b];
        }

        case Kind::direct:
        case Kind::nameOnly:
            break;
    }

    // Exact comparison without a tolerance; NaN differs from everything, itself included.
    return ! (x == current);
}

juce::String ScriptletProcessorParameter::getValueText (double value) const
{
    switch (kind)
    {
        case Kind::direct:
        {
            // Default stream formatting keeps six significant digits, so 0.123456789 reads
            // 0.123457.
            std::ostringstream text;
            text << value;
            return text.str();
        }

        case Kind::subRange:    return juce::String (rangeValueFor (value));
        // Without choices the index is -1, for which the string array returns an empty string.
        case Kind::discrete:    return choices[choiceIndexFor (juce::jlimit (0.0, 1.0, value))];
        case Kind::nameOnly:    return "-pending-";
    }

    return {};
}

// Inverse of choiceIndexFor: the third of five choices gives 2 / 4 = 0.5. The match is
// case-sensitive and takes the first of equal texts. Fewer than two choices would divide by zero
// or less.
double ScriptletProcessorParameter::normalisedValueOfChoice (const juce::String& text) const
{
    const auto position = choices.indexOf (text);

    if (position < 0 || choices.size() < 2)
        return 0.0;

    return (double) position / (double) (choices.size() - 1);
}

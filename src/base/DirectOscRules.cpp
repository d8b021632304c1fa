/*
 * Turns a widget's settings and values into what its OSC messages need: a cleaned handle, a
 * checked target address and a typed argument. The first two are pure functions, while
 * Sender::makeArgument() remembers the last integer or string index to suppress repeats.
 */
#include "base/DirectOscRules.h"

#include <cmath>

namespace DirectOscRules
{
juce::String normaliseHandle (const juce::String& handle)
{
    juce::String result;

    // The test below 128 matters because isLetterOrDigit() also accepts accented letters.
    for (auto c : handle)
        result << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? c : (juce::juce_wchar) '_');

    return result;
}

bool isIPv4Address (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ".", {});

    if (parts.size() != 4)
        return false;

    // Empty parts are kept by the split, so "1..2.3" fails here.
    for (auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return true;
}

bool Sender::makeArgument (double value, Argument& result)
{
    result = {};
    result.type = type;

    switch (type)
    {
        case Type::defaultType:
            result.floatValue = (float) value;
            return true;

        case Type::floatType:
            result.floatValue = (float) (minDouble + (maxDouble - minDouble) * value);
            return true;

        case Type::integerType:
        {
            // std::round takes halves away from zero.
            const int number = (int) std::round ((double) minInt + (double) (maxInt - minInt) * value);

            // Without intSent, a first value of 0 would match the initial lastIntSent and be lost.
            if (intSent && number == lastIntSent)
                return false;

            intSent = true;
            lastIntSent = number;
            result.intValue = number;
            return true;
        }

        case Type::stringType:
        {
            const int n = strings.size();

            if (n < 2)
                return false;

            // Three strings at 0.5 give index 1; the clamp covers values outside 0..1.
            const int index = juce::jlimit (0, n - 1, (int) std::round ((double) (n - 1) * value));

            if (index == lastStringIndexSent)
                return false;

            lastStringIndexSent = index;
            result.stringValue = strings[index];
            return true;
        }
    }

    return false;
}
} // namespace DirectOscRules

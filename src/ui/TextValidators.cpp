/*
 * Checks and reads typed text in two steps: a regular expression settles the form, then the
 * captured digits are turned into numbers and compared with their limits. Keeping the limits out
 * of the patterns lets digit runs of any length match, so digitsValue has to cope with numbers too
 * large for an int. The patterns are function-local statics, built on first use and kept. Bar and
 * beat texts share one pattern, and values with or without the MIDI suffix share another, so their
 * readers agree on the form.
 */
#include "ui/TextValidators.h"
#include "base/RegularExpressionManager.h"
#include "ui/MessageBoxes.h"

#include <limits>

namespace
{
    /** The value of a run of decimal digits, held at INT_MAX instead of wrapping, so that a
        long number can never come back as a small one that passes a range check. */
    int digitsValue (const juce::String& digits)
    {
        // Wider than the result: before each step the value is at most INT_MAX, so ten times that
        // plus nine still fits and the overflow can be seen.
        juce::int64 value = 0;

        for (auto p = digits.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            // Stops at the first character that is no digit. An empty text gives 0, which is how
            // an absent optional group is read.
            if (c < '0' || c > '9')
                break;

            value = value * 10 + (c - '0');

            if (value > std::numeric_limits<int>::max())
                return std::numeric_limits<int>::max();
        }

        return (int) value;
    }

    bool isDottedQuad (const juce::String& trimmed)
    {
        static const RegularExpressionManager expression ("^(\\d+\\.\\d+\\.\\d+\\.\\d+)$");

        if (! expression.matches (trimmed))
            return false;

        for (auto& part : juce::StringArray::fromTokens (trimmed, ".", {}))
            if (digitsValue (part) > 255)
                return false;

        return true;
    }

    const RegularExpressionManager& barBeatPattern()
    {
        // Group 1 is the bar, group 2 the separator with the beat, and group 3 the beat's digits
        // alone.
        static const RegularExpressionManager expression ("^(\\d+)([\\.\\:](\\d+))?$");
        return expression;
    }

    const RegularExpressionManager& midiSuffixPattern()
    {
        // Group 2 holds either a fraction or the "m", never both, so "12.5m" does not match. Nor
        // does a number with a sign.
        static const RegularExpressionManager expression ("^\\s*(\\d+)(\\.\\d+|m)?\\s*$");
        return expression;
    }
}

bool validateOscAddress (const juce::String& address, bool showError)
{
    // Each slash needs at least one character after it, so "/", "/a/" and "/a//b" fail.
    static const RegularExpressionManager expression ("^(/[a-zA-Z0-9_+-]+)+$");

    if (expression.matches (address.trim()))
        return true;

    if (showError)
        showWarningBox ("Invalid OSC address pattern", "The specified OSC address is not valid", false);

    return false;
}

bool isValidIpAddress (const juce::String& text)
{
    return isDottedQuad (text.trim());
}

bool validateIpAddress (const juce::String& text, bool showError)
{
    if (isValidIpAddress (text))
        return true;

    if (showError)
        showWarningBox ("Invalid IP address", "The target IP address must be in the numeric form x.y.z.y", false);

    return false;
}

bool parseTimeText (const juce::String& text, int& hours, int& minutes, int& seconds, int& milliseconds)
{
    // In all three patterns the fraction with its point is one group and its digits are the next,
    // hence the indices 3, 4 and 5 below. Spaces are not trimmed, so they prevent a match.
    static const RegularExpressionManager secondsOnly ("^(\\d+)(\\.(\\d+))?$");
    static const RegularExpressionManager minutesSeconds ("^(\\d+):(\\d+)(\\.(\\d+))?$");
    static const RegularExpressionManager hoursMinutesSeconds ("^(\\d+):(\\d+):(\\d+)(\\.(\\d+))?$");

    hours = minutes = seconds = milliseconds = 0;
    juce::String fraction;

    if (auto groups = secondsOnly.getMatchGroups (text); ! groups.isEmpty())
    {
        seconds = digitsValue (groups[1]);
        fraction = groups[3];
    }
    else if (groups = minutesSeconds.getMatchGroups (text); ! groups.isEmpty())
    {
        minutes = digitsValue (groups[1]);
        seconds = digitsValue (groups[2]);
        fraction = groups[4];
    }
    else if (groups = hoursMinutesSeconds.getMatchGroups (text); ! groups.isEmpty())
    {
        hours = digitsValue (groups[1]);
        minutes = digitsValue (groups[2]);
        seconds = digitsValue (groups[3]);
        fraction = groups[5];
    }
    else
    {
        return false;
    }

    // Tenths, hundredths or thousandths of a second. A longer fraction is refused
    // rather than rounded; its first three digits are kept in the output.
    const int fractionDigits = fraction.length();
    static const int scale[] = { 0, 100, 10, 1 };
    // The digit count picks the factor: "1.5" gives 5 * 100 = 500 ms, "1.25" gives 25 * 10 = 250
    // and "1.125" gives 125 * 1. Without a fraction both sides are 0.
    milliseconds = digitsValue (fraction.substring (0, 3)) * scale[juce::jmin (3, fractionDigits)];

    // Values are not carried over into the next unit: "90" is read as 90 seconds and refused,
    // while "1:30" passes.
    return fractionDigits <= 3
        && hours < 100 && minutes < 60 && seconds < 60 && milliseconds < 1000;
}

bool isValidTimeText (juce::String text)
{
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    return parseTimeText (text, hours, minutes, seconds, milliseconds);
}

bool isValidBarBeatText (juce::String text)
{
    const auto groups = barBeatPattern().getMatchGroups (text);

    if (groups.isEmpty())
        return false;

    const int bar = digitsValue (groups[1]);
    // Is 0 when no beat was typed, which this check accepts; parseBarBeatText turns the same 0
    // into 1.
    const int beat = digitsValue (groups[3]);
    return bar >= 1 && bar <= 99999 && beat >= 0 && beat <= 99;
}

bool parseBarBeatText (juce::String text, int& bar, int& beat)
{
    const auto groups = barBeatPattern().getMatchGroups (text);

    if (groups.isEmpty())
        return false;

    bar = digitsValue (groups[1]);
    beat = digitsValue (groups[3]);

    if (beat == 0)
        beat = 1;

    return bar >= 1 && bar <= 99999 && beat >= 1 && beat <= 99;
}

bool isSignedIntegerText (juce::String text)
{
    static const RegularExpressionManager expression ("^\\s*(\\-?\\d+)\\s*$");
    return expression.matches (text);
}

bool isUnsignedIntegerText (juce::String& text)
{
    text = text.trim();
    // The test for an empty text is needed because containsOnly is true for one.
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

bool isBlank (const juce::String& text)
{
    return text.trim().isEmpty();
}

juce::String stripQuotes (juce::String text)
{
    text = text.trim();

    // A text of just two quotes is not longer than two characters and comes back with them.
    if (text.length() > 2 && text.startsWithChar ('"') && text.endsWithChar ('"'))
        return text.substring (1, text.length() - 1);

    return text;
}

bool parseMidiSuffixValue (juce::String text, int& midiValue)
{
    midiValue = -1;
    bool found = false;
    const auto groups = midiSuffixPattern().getMatchGroups (text);

    // A plain "64" matches the pattern too, but without the suffix it leaves -1 and false.
    if (! groups.isEmpty() && groups[2] == "m")
    {
        midiValue = digitsValue (groups[1]);
        found = true;
    }

    // Limiting does not alter the result: "200m" gives 127 and still returns true.
    midiValue = juce::jlimit (-1, 127, midiValue);
    return found;
}

bool parseValueOrMidiValue (const juce::String& text, double& result, bool clamp,
                            double defaultValue, double minimum, double maximum)
{
    result = defaultValue;
    const auto groups = midiSuffixPattern().getMatchGroups (text);

    if (groups.isEmpty())
        return false;

    // On a range of 0 to 100, "64m" gives 64 * 100 / 127, about 50.4, and "127m" gives 100. Other
    // texts are taken in the field's own unit.
    const double value = groups[2] == "m"
                           ? digitsValue (groups[1]) * (maximum - minimum) / 127.0 + minimum
                           : text.trim().getDoubleValue();

    if (clamp)
    {
        result = juce::jlimit (minimum, maximum, value);
        return true;
    }

    // Stored before the range test, so a false return can come with a value outside the range:
    // "200m" on 0 to 100 leaves about 157.5.
    result = value;
    return minimum <= value && value <= maximum;
}

double parsePercentOrMidiValue (juce::String text)
{
    double result = 0.0;
    // The returned bool can be ignored, because the default of 0 already covers text that does not
    // match. With clamping, "150" gives 100.
    parseValueOrMidiValue (text, result, true, 0.0, 0.0, 100.0);
    return result;
}

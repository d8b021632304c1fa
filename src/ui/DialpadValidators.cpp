/*
 * Checks typed text in two steps, first its form and then its range, so that a number is converted
 * only after the whole text has matched. Each function is free of state apart from regular
 * expressions built once on first use.
 */
#include "ui/DialpadValidators.h"

#include "base/MusicalText.h"
#include "base/RegularExpressionManager.h"
#include "ui/TextValidators.h"

bool isValidIntegerEntry (juce::String text, bool checkRange, int minimum, int maximum)
{
    if (! isSignedIntegerText (text))
        return false;

    const int value = text.getIntValue();
    return ! checkRange || (minimum <= value && value <= maximum);
}

bool isValidRealEntry (juce::String text, bool checkRange, double minimum, double maximum)
{
    static const RegularExpressionManager realNumber ("^\\s*-?(\\d+)(\\.\\d+)?\\s*$");

    if (! realNumber.matches (text))
        return false;

    const double value = text.getDoubleValue();
    return ! checkRange || (minimum <= value && value <= maximum);
}

bool isValidPercentEntry (juce::String text)
{
    // The parsed value is needed only as an output argument; the answer is whether parsing within
    // 0..100 succeeded.
    double value = 0.0;
    return parseValueOrMidiValue (text, value, false, 0.0, 0.0, 100.0);
}

bool isValidTimeEntry (juce::String text)
{
    return isValidTimeText (text);
}

bool isValidNoteEntry (juce::String text)
{
    const int note = parseMidiNoteName (text);

    if (note >= 0 && note <= 127)
        return true;

    // Text that names no note in 0..127 is tried as a plain number: 127 passes, 128 does not.
    return isUnsignedIntegerText (text) && text.getIntValue() <= 127;
}

bool isValidIPv4Entry (juce::String text)
{
    static const RegularExpressionManager address ("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$");
    const auto groups = address.getMatchGroups (text);

    // A match gives the whole text as group 0 and the four numbers as groups 1 to 4, hence five.
    if (groups.size() != 5)
        return false;

    for (int i = 1; i < 5; ++i)
        if (groups[i].getIntValue() >= 256)
            return false;

    return true;
}

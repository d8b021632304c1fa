/*
 * Specialises the string label for IPv4 text: a validator for entries, stepping of the last
 * number, and a keypad with the point key.
 */
#include "ui/IPAddressLabelWithDialpad.h"

#include "ui/DialpadValidators.h"

#include "base/RegularExpressionManager.h"

using IPAddressLabelWithDialpad = KVTouchKeypad::IPAddressLabelWithDialpad;

IPAddressLabelWithDialpad::IPAddressLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : StringLabelWithDialpad (componentName, labelText)
{
    validator = isValidIPv4Entry;
}

IPAddressLabelWithDialpad::~IPAddressLabelWithDialpad() = default;

void IPAddressLabelWithDialpad::stepValue (int direction, bool notify)
{
    // The lazy first group leaves the whole last number to the second: for text ending in .10 that
    // is 10, where a greedy one would leave it just 0.
    static const RegularExpressionManager trailingNumber ("^(.*?)(\\d+)\\s*$");
    const auto groups = trailingNumber.getMatchGroups (getLabelText (this));

    if (groups.size() != 3)
        return;

    // Stepping up from 255 stays at 255, with no carry into the number before.
    const int next = juce::jlimit (0, 255, groups[2].getIntValue() + direction);
    showOrApply (groups[1] + juce::String (next), notify);
}

void IPAddressLabelWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnM, &KVTouchKeypad::btnMinus, &KVTouchKeypad::btnColon }, false);
    setKeysVisible ({ &KVTouchKeypad::btnPoint, &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, true);

    if (auto* keypad = KVTouchKeypad::getSharedKeypadIfExists())
        keypad->fitFieldFontTo ("255.255.255.255");
}

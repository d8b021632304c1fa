/*
 * Checks, steps and stores whole numbers for a dial-pad label. Typed text goes through
 * applyKeypadEntry, which validates before it parses and stores the value only when asked to
 * notify; stepValue works out the next number and hands it on as text.
 */
#include "ui/IntLabelWithDialpad.h"

#include "ui/DialpadValidators.h"

using IntLabelWithDialpad = KVTouchKeypad::IntLabelWithDialpad;

IntLabelWithDialpad::IntLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : LabelWithDialpad (componentName, labelText),
      validator (defaultIntegerValidator),
      stepFunction ([] (int value, int direction) { return value + direction; })
{
}

IntLabelWithDialpad::~IntLabelWithDialpad() = default;

void IntLabelWithDialpad::setValue (int value, juce::NotificationType notification)
{
    setText (juce::String (value), notification);
}

int IntLabelWithDialpad::parseEntry (const juce::String& text) const
{
    return text.getIntValue();
}

void IntLabelWithDialpad::applyKeypadEntry (juce::String text, bool notify)
{
    if (validator && ! validator (text, rangeSet, (int) minimum, (int) maximum))
    {
        markEntry (false);
        return;
    }

    markEntry (true);
    const int value = parseEntry (text);

    if (notify)
    {
        // Handlers may delete the label while setValue runs, so self is tested before the member
        // onValueEntered is read.
        juce::Component::SafePointer<IntLabelWithDialpad> self (this);
        setValue (value, juce::sendNotificationAsync);

        if (self != nullptr && onValueEntered)
            onValueEntered (text, (double) value);
    }
}

void IntLabelWithDialpad::stepValue (int direction, bool notify)
{
    const int value = getText().getIntValue();

    // With a maximum of 10, a value of 10 ignores a step up but still accepts one down.
    if (rangeSet && ! ((direction > 0 && value < maximum) || (direction < 0 && value > minimum)))
        return;

    int next = stepFunction ? stepFunction (value, direction) : value + direction;

    // A stepFunction may jump past a limit, hence the clamp; jlimit needs an upper bound no
    // smaller than the lower, which jmax ensures.
    if (rangeSet)
        next = juce::jlimit ((int) minimum, juce::jmax ((int) minimum, (int) maximum), next);

    showOrApply (juce::String (next), notify);
}

void IntLabelWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnM, &KVTouchKeypad::btnPoint, &KVTouchKeypad::btnColon }, false);
    setKeysVisible ({ &KVTouchKeypad::btnMinus, &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, true);
}

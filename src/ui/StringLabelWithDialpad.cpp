/*
 * Takes a keypad entry through normaliseEntry, the optional validator and parseEntry, in that
 * order, before showing and reporting it. Derived kinds change the two virtual steps and inherit
 * the sequence.
 */
#include "ui/StringLabelWithDialpad.h"

using StringLabelWithDialpad = KVTouchKeypad::StringLabelWithDialpad;

StringLabelWithDialpad::StringLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : LabelWithDialpad (componentName, labelText)
{
}

StringLabelWithDialpad::~StringLabelWithDialpad() = default;

void StringLabelWithDialpad::setValue (const juce::String& text, juce::NotificationType notification)
{
    setText (text, notification);
}

std::pair<juce::String, double> StringLabelWithDialpad::parseEntry (const juce::String& text) const
{
    return { text, 0.0 };
}

// A refused entry is only marked, leaving the label's text as it was. With notify false an
// accepted entry is only marked too.
void StringLabelWithDialpad::applyKeypadEntry (juce::String text, bool notify)
{
    text = normaliseEntry (text);

    if (validator && ! validator (text))
    {
        markEntry (false);
        return;
    }

    markEntry (true);
    const auto [shown, value] = parseEntry (text);

    if (notify)
    {
        // Becomes null if the label is deleted during setValue, so onValueEntered is not read from
        // a destroyed object.
        juce::Component::SafePointer<StringLabelWithDialpad> self (this);
        setValue (shown, juce::sendNotificationAsync);

        if (self != nullptr && onValueEntered)
            onValueEntered (shown, value);
    }
}

void StringLabelWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnM, &KVTouchKeypad::btnColon,
                      &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, false);
    setKeysVisible ({ &KVTouchKeypad::btnMinus, &KVTouchKeypad::btnPoint }, true);
}

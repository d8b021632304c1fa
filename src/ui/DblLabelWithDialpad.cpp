/*
 * Handles real-number entry for the keypad. Typed and stepped values both go through
 * applyKeypadEntry(), which validates the text, marks the entry good or bad and, when notifying,
 * updates the label and calls onValueEntered. stepValue() works out the next number from the
 * label's text and keeps it within the range, if one is set.
 */
#include "ui/DblLabelWithDialpad.h"

#include "ui/DialpadValidators.h"

using DblLabelWithDialpad = KVTouchKeypad::DblLabelWithDialpad;

DblLabelWithDialpad::DblLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : LabelWithDialpad (componentName, labelText),
      stepFunction ([] (double value, int direction)
      {
          if (juce::ModifierKeys::currentModifiers.isShiftDown())
              return value + (double) ((float) direction / 10.0f);

          return value + direction;
      }),
      validator ([] (juce::String text, bool checkRange, int minimum, int maximum)
      {
          return defaultRealValidator (text, checkRange, (double) minimum, (double) maximum);
      })
{
}

DblLabelWithDialpad::~DblLabelWithDialpad() = default;

void DblLabelWithDialpad::setValue (double value, juce::NotificationType notification)
{
    setText (juce::String (value, 1), notification);
}

void DblLabelWithDialpad::applyKeypadEntry (juce::String text, bool notify)
{
    // getDoubleValue() reads only a point as the decimal separator, so "1,5" would otherwise
    // become 1.
    text = text.replace (",", ".");

    if (validator && ! validator (text, rangeSet, (int) minimum, (int) maximum))
    {
        markEntry (false);
        return;
    }

    markEntry (true);
    const double value = text.getDoubleValue();

    // Without notify the entry is only checked and marked; the label keeps its value.
    if (notify)
    {
        // Guards against the label being deleted while its text is set.
        juce::Component::SafePointer<DblLabelWithDialpad> self (this);
        setValue (value, juce::sendNotificationAsync);

        if (self != nullptr && onValueEntered)
            onValueEntered (text, value);
    }
}

void DblLabelWithDialpad::stepValue (int direction, bool notify)
{
    const double current = getLabelDoubleValue (this);

    // At a limit a step outwards is dropped, while a step back inwards still works.
    if (rangeSet && ! ((direction > 0 && current < maximum) || (direction < 0 && current > minimum)))
        return;

    double next = stepFunction ? stepFunction (current, direction) : current + direction;

    if (rangeSet)
        next = juce::jlimit (minimum, juce::jmax (minimum, maximum), next);

    if (auto* keypad = keypadIfShowingForThis())
    {
        // While the keypad is open the new number goes into its field, and the label changes only
        // if notify is set.
        keypad->getTextField().setText (juce::String (next, 1), true);
        keypad->getTextField().grabKeyboardFocus();

        if (notify)
            applyKeypadEntry (juce::String (next, 2), notify);
    }
    else
    {
        applyKeypadEntry (juce::String (next, 2), notify);
    }
}

void DblLabelWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnM, &KVTouchKeypad::btnColon }, false);
    setKeysVisible ({ &KVTouchKeypad::btnMinus, &KVTouchKeypad::btnPoint,
                      &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, true);
}

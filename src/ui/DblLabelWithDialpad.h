#pragma once

#include "ui/LabelWithDialpad.h"

/**
    A dial-pad value label for real numbers, shown with one decimal place. A comma is
    accepted as the decimal separator. Steps by 1, or by 0.1 while Shift is held.
    The validator receives the range limits as whole numbers.

    Threads: message thread.
*/
class KVTouchKeypad::DblLabelWithDialpad : public KVTouchKeypad::LabelWithDialpad
{
public:
    DblLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~DblLabelWithDialpad() override;

    /** Shows the value with one decimal place. */
    void setValue (double value, juce::NotificationType notification);

    void stepValue (int direction, bool notify) override;
    void showKeypad() override;
    void applyKeypadEntry (juce::String text, bool notify) override;

    std::function<double (double value, int direction)> stepFunction;
    std::function<bool (juce::String text, bool checkRange, int minimum, int maximum)> validator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DblLabelWithDialpad)
};

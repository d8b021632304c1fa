#pragma once

#include "ui/LabelWithDialpad.h"

/**
    A dial-pad value label for whole numbers. Steps by stepFunction (value + direction),
    clamped to the range when one is set; a step from a limit toward it does nothing.
    Entries are checked by validator (defaultIntegerValidator).

    Threads: message thread.
*/
class KVTouchKeypad::IntLabelWithDialpad : public KVTouchKeypad::LabelWithDialpad
{
public:
    IntLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~IntLabelWithDialpad() override;

    /** Shows the value in decimal. */
    void setValue (int value, juce::NotificationType notification);

    void stepValue (int direction, bool notify) override;
    void showKeypad() override;
    void applyKeypadEntry (juce::String text, bool notify) override;

    std::function<bool (juce::String text, bool checkRange, int minimum, int maximum)> validator;
    std::function<int (int value, int direction)> stepFunction;

protected:
    /** The entry's value (the kind's parse rule). */
    virtual int parseEntry (const juce::String& text) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntLabelWithDialpad)
};

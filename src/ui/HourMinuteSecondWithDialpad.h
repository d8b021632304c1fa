#pragma once

#include "ui/BarBeatLabelWithDialpad.h"

/**
    A dial-pad value label for a time: seconds, minutes:seconds or hours:minutes:seconds
    with an optional fraction. It does not step (dragging is off, the arrow keys are
    hidden) and its keypad shows the colon key.

    Threads: message thread.
*/
class KVTouchKeypad::HourMinuteSecondWithDialpad : public KVTouchKeypad::BarBeatLabelWithDialpad
{
public:
    HourMinuteSecondWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~HourMinuteSecondWithDialpad() override;

    void stepValue (int direction, bool notify) override;
    void showKeypad() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HourMinuteSecondWithDialpad)
};

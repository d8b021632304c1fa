/*
 * Sets up a dial-pad label for times by swapping in a time validator, turning drag stepping off
 * and choosing which keypad keys show.
 */
#include "ui/HourMinuteSecondWithDialpad.h"

#include "ui/DialpadValidators.h"

#include "ui/TextValidators.h"

using HourMinuteSecondWithDialpad = KVTouchKeypad::HourMinuteSecondWithDialpad;

HourMinuteSecondWithDialpad::HourMinuteSecondWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : BarBeatLabelWithDialpad (componentName, labelText)
{
    validator = defaultTimeValidator;
    dragStepping = false;
}

HourMinuteSecondWithDialpad::~HourMinuteSecondWithDialpad() = default;

void HourMinuteSecondWithDialpad::stepValue (int, bool notify)
{
    const auto text = getLabelText (this);
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;

    // The direction is ignored: a step hands the current text back unchanged, and text that does
    // not parse as a time is dropped.
    if (parseTimeText (text, hours, minutes, seconds, milliseconds))
        showOrApply (text, notify);
}

void HourMinuteSecondWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnColon }, true);
    setKeysVisible ({ &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, false);
}

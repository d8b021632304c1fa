/*
 * Restricts a text label to bar:beat entries and steps them by whole bars, handing the new text to
 * the inherited showOrApply().
 */
#include "ui/BarBeatLabelWithDialpad.h"

#include "ui/TextValidators.h"

using BarBeatLabelWithDialpad = KVTouchKeypad::BarBeatLabelWithDialpad;

BarBeatLabelWithDialpad::BarBeatLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : StringLabelWithDialpad (componentName, labelText)
{
    validator = [] (juce::String text) { return isValidBarBeatText (text); };
}

BarBeatLabelWithDialpad::~BarBeatLabelWithDialpad() = default;

void BarBeatLabelWithDialpad::stepValue (int direction, bool notify)
{
    int bar = 0, beat = 0;

    // Text that does not parse is left alone. "12:3" stepped up gives "13:1", and "1:4" stepped
    // down stays in bar 1 as "1:1".
    if (parseBarBeatText (getLabelText (this), bar, beat) && bar < 99999)
        showOrApply (juce::String (juce::jlimit (1, 99999, bar + direction)) + ":1", notify);
}

void BarBeatLabelWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnM, &KVTouchKeypad::btnMinus, &KVTouchKeypad::btnColon }, false);
    setKeysVisible ({ &KVTouchKeypad::btnPoint, &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, true);

    // Sizes the field's font for a five-digit bar with a two-digit beat.
    if (auto* keypad = KVTouchKeypad::getSharedKeypadIfExists())
        keypad->fitFieldFontTo ("99999:99");
}

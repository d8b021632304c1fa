#pragma once

#include "ui/StringLabelWithDialpad.h"

/**
    A dial-pad value label for a percentage 0..100, entered as a number or as a MIDI value
    with the suffix "m" (64m is 64 x 100 / 127); it shows the percentage with two decimal
    places. While the field reads a MIDI value the arrow keys step that value (0..127)
    in the field only; otherwise they step the percentage by 1 (by stepFunction while
    Shift is held, when one is set).

    Threads: message thread.
*/
class KVTouchKeypad::DblMidiLabelWithDialpad : public KVTouchKeypad::StringLabelWithDialpad
{
public:
    DblMidiLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~DblMidiLabelWithDialpad() override;

    void stepValue (int direction, bool notify) override;
    void showKeypad() override;

    std::function<double (double value, int direction)> stepFunction;

protected:
    std::pair<juce::String, double> parseEntry (const juce::String& text) const override;
    juce::String normaliseEntry (const juce::String& text) const override    { return text.replace (",", "."); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DblMidiLabelWithDialpad)
};

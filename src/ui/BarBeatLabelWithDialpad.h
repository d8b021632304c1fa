#pragma once

#include "ui/StringLabelWithDialpad.h"

/**
    A dial-pad value label for a bar:beat position ("12:3"). The arrow keys step the bar
    within 1..99999 and set the beat to 1; the point key types ":".

    Threads: message thread.
*/
class KVTouchKeypad::BarBeatLabelWithDialpad : public KVTouchKeypad::StringLabelWithDialpad
{
public:
    BarBeatLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~BarBeatLabelWithDialpad() override;

    void stepValue (int direction, bool notify) override;
    void showKeypad() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarBeatLabelWithDialpad)
};

#pragma once

#include "ui/IntLabelWithDialpad.h"

/**
    A dial-pad value label for a MIDI note number 0..127, entered as a number or a note
    name ("C3" is 60); it always shows the number.

    Threads: message thread.
*/
class KVTouchKeypad::NoteLabelWithDialpad : public KVTouchKeypad::IntLabelWithDialpad
{
public:
    NoteLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~NoteLabelWithDialpad() override;

protected:
    int parseEntry (const juce::String& text) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteLabelWithDialpad)
};

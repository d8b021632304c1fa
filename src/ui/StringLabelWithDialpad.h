#pragma once

#include "ui/LabelWithDialpad.h"

/**
    A dial-pad value label for free text; every text is accepted unless the owner sets a
    validator. The text kinds (MIDI-scaled percentage, IP address, bar:beat, time) derive
    from it.

    Threads: message thread.
*/
class KVTouchKeypad::StringLabelWithDialpad : public KVTouchKeypad::LabelWithDialpad
{
public:
    StringLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~StringLabelWithDialpad() override;

    /** Shows the text unchanged (hints and padding apply). */
    void setValue (const juce::String& text, juce::NotificationType notification);

    void showKeypad() override;
    void applyKeypadEntry (juce::String text, bool notify) override;

    std::function<bool (juce::String text)> validator;

protected:
    /** The entry as it is shown and its value (the text kinds pass 0). */
    virtual std::pair<juce::String, double> parseEntry (const juce::String& text) const;

    /** Turns the entry into the text that is validated (the percentage kind accepts commas). */
    virtual juce::String normaliseEntry (const juce::String& text) const    { return text; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringLabelWithDialpad)
};

#pragma once

#include "ui/StringLabelWithDialpad.h"

/**
    A dial-pad value label for an IPv4 address ("192.168.1.10"). The arrow keys step the
    last number within 0..255.

    Threads: message thread.
*/
class KVTouchKeypad::IPAddressLabelWithDialpad : public KVTouchKeypad::StringLabelWithDialpad
{
public:
    IPAddressLabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~IPAddressLabelWithDialpad() override;

    void stepValue (int direction, bool notify) override;
    void showKeypad() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IPAddressLabelWithDialpad)
};

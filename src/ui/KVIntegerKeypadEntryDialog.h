#pragma once

#include "ui/IntLabelWithDialpad.h"
#include "ui/NumberEntryDialogBase.h"

/**
    A small modal dialog that asks for one whole number under a prompt of several
    lines; the value can be dragged, typed through the touch keypad or edited inline.
    OK (or Return) ends with 1, Cancel, Escape and the close button with 0.

    Threads: message thread.
*/
class KVIntegerKeypadEntryDialog : public NumberEntryDialogBase
{
public:
    explicit KVIntegerKeypadEntryDialog (int initialValue);
    ~KVIntegerKeypadEntryDialog() override;

    void resized() override;

    std::unique_ptr<KVTouchKeypad::IntLabelWithDialpad> labelValue;
    std::unique_ptr<juce::TextEditor> labelPrompt;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVIntegerKeypadEntryDialog)
};

/** Asks for a whole number. Nothing is shown (false) while another modal dialog blocks
    the interface. setup (may be empty) may adjust the dialog before it is shown. On OK
    the value becomes the label's number and the result is true; otherwise the value is
    unchanged. Answered through DialogService like every box (one text field "Value"). */
bool showIntegerKeypadDialog (juce::Component* anchor, const juce::String& title, const juce::String& prompt,
                              int& value, std::function<void (KVIntegerKeypadEntryDialog&)> setup);

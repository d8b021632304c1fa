#pragma once

#include "ui/IntLabelWithDialpad.h"
#include "ui/NumberEntryDialogBase.h"

/**
    A small modal dialog that asks for a number of steps from 2 to 128 beside a one-line
    prompt. The value can be dragged, typed through the touch keypad (entries outside the
    range are refused) or edited inline (at most three digits). OK (or Return) confirms
    only a value within the range: an inline entry outside it is brought into the range
    and shown, and the dialog stays open.

    Threads: message thread.
*/
class SingleNumberEntryDialog : public NumberEntryDialogBase
{
public:
    static constexpr int minimumSteps = 2, maximumSteps = 128;

    explicit SingleNumberEntryDialog (int initialValue);
    ~SingleNumberEntryDialog() override;

    void resized() override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    /** Confirms when the shown value lies in 2..128; otherwise shows it brought into the
        range and returns false. */
    bool confirm() override;

    std::unique_ptr<KVTouchKeypad::IntLabelWithDialpad> labelSteps;
    std::unique_ptr<juce::Label> labelPrompt;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleNumberEntryDialog)
};

/** Asks for a number of steps 2..128. Nothing is shown (false) while another modal dialog
    blocks the interface. On OK the value becomes the number and the result is true;
    otherwise the value is unchanged. Answered through DialogService like every box (one
    text field "Steps"; a refused number answers as a cancel). */
bool showSingleNumberEntryDialog (juce::Component* anchor, const juce::String& title,
                                  const juce::String& prompt, int& value);

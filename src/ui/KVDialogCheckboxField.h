#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A check box in a multi-field query dialog.

    Threads: message thread.
*/
class KVDialogCheckboxField : public juce::Component,
                              public juce::Button::Listener
{
public:
    KVDialogCheckboxField();
    ~KVDialogCheckboxField() override;

    void buttonClicked (juce::Button*) override {}

    juce::ToggleButton checkbox { "new toggle button" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDialogCheckboxField)
};

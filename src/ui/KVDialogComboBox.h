#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A drop-down list in a multi-field query dialog ("(no choices)" when it has no items).

    Threads: message thread.
*/
class KVDialogComboBox : public juce::Component,
                         public juce::ComboBox::Listener
{
public:
    KVDialogComboBox();
    ~KVDialogComboBox() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override {}

    juce::ComboBox comboBox { "cbMain" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDialogComboBox)
};

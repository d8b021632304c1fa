#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    A button in a multi-field query dialog: a click runs the stored callback.

    Threads: message thread.
*/
class KVDialogButtonField : public juce::Component,
                            public juce::Button::Listener
{
public:
    KVDialogButtonField();
    ~KVDialogButtonField() override;

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton button { "new button" };
    std::function<void()> callback;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDialogButtonField)
};

#pragma once

#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

/**
    A switch with its caption in a multi-field query dialog; a click on the caption
    flips the switch (while it is enabled).

    Threads: message thread.
*/
class KVDialogToggleField : public juce::Component,
                            public juce::Button::Listener
{
public:
    KVDialogToggleField();
    ~KVDialogToggleField() override;

    void resized() override;
    void buttonClicked (juce::Button*) override {}

    KVToggleSwitch toggle { "new toggle button" };
    KVClickableLabel title { "lblTitle", "label text" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDialogToggleField)
};

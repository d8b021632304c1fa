#pragma once

#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

/**
    A switch with its caption in a multi-field query dialog; a click on the caption
    flips the switch (while it is enabled). Return is the dialog's (its default button)
    even while the switch has the keyboard focus, as it has after a click: a switch just
    flipped is not flipped back by the Return that confirms the dialog.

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

    /** The row's switch: every key but Return as a switch takes it. */
    struct Switch : public KVToggleSwitch
    {
        using KVToggleSwitch::KVToggleSwitch;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    Switch toggle { "new toggle button" };
    KVClickableLabel title { "lblTitle", "label text" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDialogToggleField)
};

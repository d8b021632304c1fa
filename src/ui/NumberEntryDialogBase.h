#pragma once

#include "base/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the small number-entry dialogs share: the OK and Cancel buttons at the bottom
    right, Return as OK (without Shift, Ctrl or Alt), the end of the modal loop with 1
    for OK (once confirm() agrees) and 0 for Cancel, Escape and the close button, and
    the way a dialog is run: on screen, or answered through DialogService like every
    box.

    Threads: message thread.
*/
class NumberEntryDialogBase : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Label::Listener
{
public:
    ~NumberEntryDialogBase() override;

    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override {}

    /** Whether OK may end the dialog now (a dialog with a range checks it here and may
        show a corrected value instead). */
    virtual bool confirm()   { return true; }

    /** Ends the dialog's modal loop with the result; OK (1) only when confirm() agrees. */
    void finish (int result);

    std::unique_ptr<juce::TextButton> btnOk;
    std::unique_ptr<juce::TextButton> btnCancel;

    /** True while another modal dialog blocks the interface (nothing is shown then). */
    static bool isInterfaceBlocked();

    /** Runs the dialog: 1 for OK, 0 otherwise. The request describes it to a test
        handler or KV_DIALOG_ANSWER; when they answer OK, applyAnswer puts the answered
        fields into the dialog and says whether OK holds. */
    int run (juce::Component* anchor, const juce::String& title, DialogService::Request& request,
             const std::function<bool (const DialogService::Request&)>& applyAnswer);

protected:
    NumberEntryDialogBase();

    /** Puts OK and Cancel at the bottom right, their tops this far above the bottom. */
    void placeButtons (int distanceFromBottom);

private:
    JUCE_DECLARE_NON_COPYABLE (NumberEntryDialogBase)
};

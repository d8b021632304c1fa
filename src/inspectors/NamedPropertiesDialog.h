#pragma once

#include "base/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the modal properties dialogs of the rackspace list share: a name field at the
    top, OK and Cancel at the bottom right, Return in the name for OK and Escape for
    Cancel. OK calls applyValues() and ends the dialog with 0 when it returns true (it
    stays open otherwise); Cancel ends it with 1.

    The same dialog can be answered without a screen (a test handler or
    KV_DIALOG_ANSWER): describe() gives its fields as a box, takeAnswer() puts the
    answered fields back into the controls.

    Threads: message thread.
*/
class NamedPropertiesDialog : public juce::Component,
                              public juce::TextEditor::Listener,
                              public juce::Button::Listener
{
public:
    ~NamedPropertiesDialog() override;

    void resized() override;

    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    /** OK's work; true when the dialog may end. */
    virtual bool applyValues() = 0;

    /** The dialog as a box with its fields. */
    virtual DialogService::Request describe() const = 0;

    /** Puts a box's answered fields into the controls (values a control would refuse
        leave it as it was). */
    virtual void takeAnswer (const DialogService::Request& answered) = 0;

    juce::TextEditor edtName { "edtName" };
    juce::Label lblName { {}, "Name:" };
    juce::TextButton btnApply { "OK" }, btnCancel { "Cancel" };

    /** The field of an answered box with that label, or nullptr. */
    static const DialogService::Field* findField (const DialogService::Request& request, const char* label);

    /** The look of the dialogs' labels. */
    static void setUpLabel (juce::Label& label, juce::Justification justification);

protected:
    NamedPropertiesDialog();

    /** A click on any button of the dialog other than OK and Cancel. */
    virtual void otherButtonClicked (juce::Button*) {}

private:
    void finish (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamedPropertiesDialog)
};

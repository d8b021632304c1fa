#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the "Song Properties" and "Song Part Properties" dialogs do alike as dialogs:
    Return in a text field confirms as OK does, Escape cancels, the combo boxes need no
    answer of their own, and the dialog closes its window with the result (1 after OK,
    0 after Cancel).

    Threads: message thread.
*/
class SongDialogBase : public juce::Component,
                       public juce::TextEditor::Listener,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener
{
public:
    void comboBoxChanged (juce::ComboBox*) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override   { confirm(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override   { finish (0); }

protected:
    /** OK's work: the checks, then the writes; the dialog closes (finish (1)) only when
        they passed. */
    virtual void confirm() = 0;

    /** Closes the dialog's window with the result. */
    void finish (int result);
};

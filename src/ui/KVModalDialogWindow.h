#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The window in which the small modal dialogs of the toolkit (number entry, visible
    pins) run: a native title bar, not resizable, the window background of the default
    look-and-feel, centred around an anchor. Its close button and Escape end the modal
    loop with the dialog's own cancel result, so closing never confirms.

    Threads: message thread.
*/
class KVModalDialogWindow : public juce::DialogWindow
{
public:
    KVModalDialogWindow (const juce::String& title, int closeResult);
    ~KVModalDialogWindow() override;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    void focusGained (FocusChangeType) override;

    /** The control (inside the content) that takes the focus the window is given;
        null for none. */
    void setInitialFocus (juce::Component* control);

    /** Shows the content (not owned) in a modal window and returns the modal result
        (a resizable window has no corner resizer: its border resizes it). The initial
        focus, when given, is a control of the content (see setInitialFocus). */
    static int runModally (juce::Component& content, const juce::String& title,
                           juce::Component* anchor, int closeResult, bool resizable = false,
                           juce::Component* initialFocus = nullptr);

    /** The background of dialogs: the look-and-feel's window background, else black. */
    static juce::Colour getDialogBackground();

private:
    const int closeResult;
    juce::Component::SafePointer<juce::Component> initialFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVModalDialogWindow)
};

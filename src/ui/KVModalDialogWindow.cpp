/*
 * Runs a caller's component in a window on the stack and returns the modal result. The close
 * button and Escape both end the loop with closeResult, and focusGained passes the window's focus
 * on to the chosen control.
 */
#include "ui/KVModalDialogWindow.h"

KVModalDialogWindow::KVModalDialogWindow (const juce::String& title, int result)
    : juce::DialogWindow (title, getDialogBackground(), true, true), closeResult (result)
{
}

KVModalDialogWindow::~KVModalDialogWindow() = default;

juce::Colour KVModalDialogWindow::getDialogBackground()
{
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();

    if (lf.isColourSpecified (juce::ResizableWindow::backgroundColourId))
        return lf.findColour (juce::ResizableWindow::backgroundColourId);

    return juce::Colour (0xff000000);
}

void KVModalDialogWindow::closeButtonPressed()
{
    exitModalState (closeResult);
}

bool KVModalDialogWindow::escapeKeyPressed()
{
    exitModalState (closeResult);
    return true;
}

void KVModalDialogWindow::setInitialFocus (juce::Component* control)
{
    initialFocus = control;
}

// hasKeyboardFocus (false) is true only when the window itself has the focus, so a focused child
// keeps it. A control that was deleted, hidden or moved elsewhere is skipped.
void KVModalDialogWindow::focusGained (FocusChangeType)
{
    // The window takes the focus itself when it enters its modal state and whenever its
    // native window gains the focus without a control to give it back to.
    if (auto* control = initialFocus.getComponent(); control != nullptr && hasKeyboardFocus (false)
                                                        && isParentOf (control) && control->isShowing())
        control->grabKeyboardFocus();
}

int KVModalDialogWindow::runModally (juce::Component& content, const juce::String& title,
                                     juce::Component* anchor, int closeResult, bool resizable,
                                     juce::Component* initialFocus)
{
    KVModalDialogWindow window (title, closeResult);
    window.setInitialFocus (initialFocus);
    window.setUsingNativeTitleBar (true);
    // The true makes the window fit the content's size, so the content must be sized beforehand
    // and the centring must come after this.
    window.setContentNonOwned (&content, true);
    window.setResizable (resizable, false);
    window.centreAroundComponent (anchor, window.getWidth(), window.getHeight());
    window.setVisible (true);

   #if JUCE_MODAL_LOOPS_PERMITTED
    const int result = window.runModalLoop();
   #else
    // Without modal loops nothing waits for the user, and the call returns as if cancelled.
    const int result = closeResult;
   #endif

    // The caller owns the content, so it is detached before the window is destroyed.
    window.clearContentComponent();
    return result;
}

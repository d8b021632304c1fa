/*
 * Keeps a running total that the window's progress bar reads directly, and lets the message loop
 * run between steps of blocking work so the bar can repaint.
 */
#include "setlist/SetlistProgressWindow.h"

SetlistProgressWindow::SetlistProgressWindow (const juce::String& title, bool onScreen)
{
    const bool hasDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    if (onScreen && ! hasDisplay)
        return;

    window.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));

    if (window == nullptr)
        return;

    window->setEscapeKeyCancels (false);
    // The bar keeps a reference to progress, so that member has to outlive the window.
    window->addProgressBarComponent (progress);

    if (onScreen)
    {
        window->setAlwaysOnTop (true);
        window->setVisible (true);
    }
}

SetlistProgressWindow::~SetlistProgressWindow() = default;

void SetlistProgressWindow::advance (const juce::String& itemText, double step, int messageLoopMilliseconds)
{
    // The total is clamped, so 0.9 plus a step of 0.2 ends at 1.0.
    progress = juce::jlimit (0.0, 1.0, progress + step);
    text = itemText;

    if (window != nullptr)
        window->setMessage (text);

    // Without a message manager, or on another thread, the loop is left alone.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        if (mm->isThisTheMessageThread() && messageLoopMilliseconds > 0)
            mm->runDispatchLoopUntil (messageLoopMilliseconds);
}

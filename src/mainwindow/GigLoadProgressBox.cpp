/*
 * Shows a gig load in one alert window whose progress bar reads a member by reference, so a report
 * just stores the fraction, sets the text and lets the message loop repaint.
 */
#include "mainwindow/GigLoadProgressBox.h"

GigLoadProgressBox::~GigLoadProgressBox()
{
    // The bar refers to value, which is declared after window and would be destroyed before it, so
    // the box must go first.
    window.reset();
}

void GigLoadProgressBox::gigLoadStarted (const juce::String& title)
{
    value = 0.0;
    window.reset();

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    window.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));

    if (window == nullptr)
        return;

    window->setAlwaysOnTop (true);
    window->setEscapeKeyCancels (false);
    window->addProgressBarComponent (value);
    window->setVisible (true);
}

void GigLoadProgressBox::gigLoadProgressed (double fraction, const juce::String& message)
{
    value = fraction;

    // An empty message keeps the previous text while the bar still moves.
    if (window != nullptr && message.isNotEmpty())
        window->setMessage (message);

    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (paintMilliseconds);
}

void GigLoadProgressBox::gigLoadFinished()
{
    window.reset();
}

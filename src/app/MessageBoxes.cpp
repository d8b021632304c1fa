/*
 * Shows warnings through DialogService; an async request posts a second, synchronous call of the
 * same function to the message thread.
 */
#include "app/MessageBoxes.h"

#include "app/DialogService.h"

void showWarningBox (const juce::String& title, const juce::String& message, bool async)
{
    if (async)
    {
        juce::MessageManager::callAsync ([title, message] { showWarningBox (title, message, false); });
        return;
    }

    JUCE_ASSERT_MESSAGE_THREAD
    DialogService::showMessage (DialogService::Icon::warning, title, message);
}

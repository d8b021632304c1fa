#include "app/MessageBoxes.h"

void showWarningBox (const juce::String& title, const juce::String& message, bool async)
{
    if (async)
    {
        juce::MessageManager::callAsync ([title, message] { showWarningBox (title, message, false); });
        return;
    }

    JUCE_ASSERT_MESSAGE_THREAD

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool wasNative = lookAndFeel.isUsingNativeAlertWindows();
    lookAndFeel.setUsingNativeAlertWindows (false);

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
   #else
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
   #endif

    lookAndFeel.setUsingNativeAlertWindows (wasNative);
}

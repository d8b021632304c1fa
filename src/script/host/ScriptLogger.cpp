/*
 * Keeps the log lines in a list guarded by its own lock, and shows windows on the message thread
 * on behalf of other threads. Adding a message touches only the list and not the window, which is
 * why it does not need the message thread.
 */
#include "script/host/ScriptLogger.h"

ScriptLogger::ScriptLogger()
    : juce::DocumentWindow ("Script Logger", juce::Colour (0xff2a2a2a), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setSize (600, 400);
}

ScriptLogger::~ScriptLogger() = default;

void ScriptLogger::addMessage (const juce::String& line)
{
    logList.add (line);
}

void ScriptLogger::LogList::clear()
{
    const juce::ScopedLock sl (lock);
    lines.clear();
}

void ScriptLogger::LogList::add (const juce::String& line)
{
    const juce::ScopedLock sl (lock);
    lines.add (line);
}

juce::StringArray ScriptLogger::LogList::getLines() const
{
    const juce::ScopedLock sl (lock);
    return lines;
}

void showAndBringToFront (juce::Component* window)
{
    // Also ends the posted call below when the window was deleted before the message thread got to
    // it.
    if (window == nullptr)
        return;

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Component::SafePointer<juce::Component> safe (window);
        juce::MessageManager::callAsync ([safe] { showAndBringToFront (safe.getComponent()); });
        return;
    }

    window->setVisible (true);
    window->toFront (true);

    // Moves the window into the display's user area and shrinks it if it is larger. With an area
    // from x 0 to 1920, a window 600 wide at x 1600 ends up at x 1320.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
        window->setBounds (window->getBounds().constrainedWithin (display->userArea));
}

/*
 * Runs the log window's life: it restores the placement, registers for script log lines and undoes
 * both in reverse on destruction. Lines arrive through the two listener callbacks and end in the
 * view's list. Window moves and resizes are pulled back onto the display and stored, but just
 * while the window is visible.
 */
#include "scripthost/ScriptLogger.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowStateClamp.h"
#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"

const char* const ScriptLogger::windowStateKey = "scriptLoggerWindowState";

namespace
{
    std::atomic<ScriptLogger*> currentLogger { nullptr };

    juce::PropertiesFile* options()
    {
        if (auto* store = AppProperties::getInstanceIfCreated())
            return store->getPropertiesFile();

        return nullptr;
    }

    /** Moves a window whose bounds leave the usable area of its display back inside,
        without shrinking it. */
    void keepOnScreen (juce::Component& window)
    {
        // setTopLeftPosition below calls the window's moved, which calls this function again; the
        // flag ends that recursion.
        static bool busy = false;

        if (busy)
            return;

        const juce::ScopedValueSetter<bool> guard (busy, true);
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());

        if (display == nullptr)
            return;

        const auto area = display->userArea;
        const auto bounds = window.getScreenBounds();

        // With a usable area from 0 to 1920, a window 600 wide at x = 1800 moves to 1320. One
        // larger than the area goes to its top left corner and keeps its size.
        if (! area.contains (bounds))
            window.setTopLeftPosition (bounds.constrainedWithin (area).getTopLeft());
    }
}

void showAndBringToFront (juce::Component* window)
{
    if (window == nullptr)
        return;

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The window may be deleted before the posted call runs; the pointer is then null and the
        // check above returns.
        juce::Component::SafePointer<juce::Component> safe (window);
        juce::MessageManager::callAsync ([safe] { showAndBringToFront (safe.getComponent()); });
        return;
    }

    bringWindowToFront (window);
    keepOnScreen (*window);
}

ScriptLogger::ScriptLogger()
    : juce::DocumentWindow ("Log", juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, true),
      alive (std::make_shared<std::atomic<bool>> (true))
{
    auto view = std::make_unique<ScriptLogView>();
    logView = view.get();
    // The window now owns the view and takes its size; logView just refers to it.
    setContentOwned (view.release(), true);

    setUsingNativeTitleBar (true);
    setResizable (true, true);
    logView->getListBox().setOutlineThickness (1);
    setTopLeftPosition (10, 10);

    if (auto* file = options())
    {
        const auto state = file->getValue (windowStateKey);

        if (state.isNotEmpty())
            restoreWindowStateFromString (WindowStateClamp::clampToScreens (state));
    }

    keepOnScreen (*this);

    withdrawIfHidden (*this);

    // Published and registered last, when the view can already take lines.
    currentLogger = this;
    ScriptRuntimeLog::addListener (this);
}

ScriptLogger::~ScriptLogger()
{
    // Stops new callbacks first; clearing the flag then makes lines already posted drop
    // themselves.
    ScriptRuntimeLog::removeListener (this);
    alive->store (false);

    ScriptLogger* expected = this;
    // Clears the slot just when it still holds this logger, so one created since stays current.
    currentLogger.compare_exchange_strong (expected, nullptr);

    storeWindowState();
    clearContentComponent();
}

ScriptLogger* ScriptLogger::getCurrent() noexcept
{
    return currentLogger.load();
}

void ScriptLogger::addMessage (const juce::String& text)
{
    logView->addLine (text);
}

void ScriptLogger::clearLog()
{
    logView->clearLog();
}

void ScriptLogger::storeWindowState()
{
    if (auto* file = options())
    {
        const auto state = getWindowStateAsString();

        if (file->getValue (windowStateKey) != state)
            file->setValue (windowStateKey, state);
    }
}

void ScriptLogger::moved()
{
    juce::ResizableWindow::moved();

    // Moves made while hidden are not stored, so the constructor's default position cannot
    // overwrite the saved placement before it is read.
    if (isVisible())
    {
        keepOnScreen (*this);
        storeWindowState();
    }
}

void ScriptLogger::resized()
{
    juce::DocumentWindow::resized();

    if (isVisible())
    {
        keepOnScreen (*this);
        storeWindowState();
    }
}

void ScriptLogger::closeButtonPressed()
{
    // Hiding keeps the logger registered, so lines go on collecting while it is closed.
    setVisible (false);
}

void ScriptLogger::scriptLogLinePosted (const juce::String& text, bool showWindow)
{
    // Called on the writer's thread: the line and the showing go to the message
    // thread, and are dropped when the logger is gone by then.
    juce::MessageManager::callAsync ([this, alive = alive, text, showWindow]
    {
        if (! alive->load())
            return;

        addMessage (text);

        if (showWindow)
            showAndBringToFront (this);
    });
}

void ScriptLogger::scriptLogLineWritten (const juce::String& text)
{
    // Bypasses the message queue, so this line can land ahead of one posted earlier. Showing the
    // window switches threads by itself.
    addMessage (text);
    showAndBringToFront (this);
}

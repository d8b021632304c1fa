#pragma once

#include <juce_core/juce_core.h>

namespace juce { class ResizableWindow; }

/*
    What the system functions reach of the main window: its status message line and
    the rackspace name label at the top of its right pane. The main window's panel
    installs itself while it exists; without it the functions write their text to the
    application log.

    Threads: installing and the calls on the message thread.
*/
class ScriptWindowAccess
{
public:
    virtual ~ScriptWindowAccess() = default;

    /** Queues a status message; with showNow it is shown at once, cutting short the
        message on display. */
    virtual void showScriptStatusMessage (const juce::String& text, bool showNow) = 0;

    /** Sets the text of the rackspace name label. */
    virtual void showScriptWindowTitle (const juce::String& title) = 0;

    /** The application's main window, or nullptr: by default the resizable window that
        holds the access when the access is a component. */
    virtual juce::ResizableWindow* getScriptMainWindow();

    /** The installed access's main window, or nullptr. */
    static juce::ResizableWindow* findMainWindow();

    //==============================================================================
    /** The installed access, or nullptr. */
    static ScriptWindowAccess* getInstance() noexcept;

    /** Installs the access (nullptr removes it). */
    static void setInstance (ScriptWindowAccess* access) noexcept;
};

#pragma once

#include <juce_core/juce_core.h>

namespace juce { class Component; class DocumentWindow; class ResizableWindow; }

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
    // The views of the main window, as the view functions of scripts see and switch
    // them. Without an installed access every view counts as hidden and nothing
    // changes.

    enum class View
    {
        panels,          ///< the right pane's panel tab, setlist view hidden
        wiring,          ///< the right pane's wiring tab, setlist view hidden
        setlist,         ///< the setlist view
        globalPanels,    ///< the global rackspace's panels below the front panels
        tuner            ///< the tuner view's tuner mode
    };

    /** True while the view shows. Any thread: it reads the view's flags as they are. */
    virtual bool isScriptViewShowing (View) const   { return false; }

    /** Shows the view: panels and wiring switch the right pane's tab, setlist enters
        the setlist view over the panel tab, globalPanels shows or hides the global
        rackspace's panels (after telling the undo history it cannot follow), tuner sets
        the tuner mode. Message thread. */
    virtual void showScriptView (View, bool /*show*/)   {}

    /** The wiring view of the main window (a WiringView), or nullptr. Message thread. */
    virtual juce::Component* getScriptWiringView()   { return nullptr; }

    /** The lyrics-and-chords window, created on first use when asked; nullptr when there
        is none. Message thread when creating, else any thread. */
    virtual juce::DocumentWindow* getScriptLyricsWindow (bool /*create*/)   { return nullptr; }

    //==============================================================================
    /** The installed access, or nullptr. */
    static ScriptWindowAccess* getInstance() noexcept;

    /** Installs the access (nullptr removes it). */
    static void setInstance (ScriptWindowAccess* access) noexcept;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    What code below the main window reaches of it: the widget inspector, the wiring
    view, the panel view and its viewport, panel edit mode, the right pane's tabs, the
    menus, and starting a new gig. (The status message line is reached through
    UIToolkitServices::showStatusMessage.)

    The main window lives in a higher layer; it implements this interface and makes
    itself current for its lifetime (setCurrent in its constructor, clearCurrent in
    its destructor). Lower layers never see the main window's classes: they call the
    free functions of MainWindowShortcuts, which do nothing while no main window is
    current.

    Components handed out here belong to the main window and live no longer than it:
    use them at once, on the message thread, and keep no pointer.

    Threads: every operation runs on the message thread. getCurrent() may be read on
    any thread, but only to decide whether to post work to the message thread, where
    it is read again.
*/
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    /** Leaves panel edit mode and starts a new gig: from the template chooser with
        fromTemplate, otherwise an empty one. */
    virtual void createNewGig (bool fromTemplate) = 0;

    /** Hands the current panel view's selected widgets to the widget inspector and
        refreshes the side properties panel; nothing without a front view. */
    virtual void updatePropertiesPanel() = 0;

    /** Sends "MSG_UNDO_UNSUPPORTED" and shows a tab of the right pane (0 panels,
        1 wiring, 2 log). */
    virtual void switchToRightPaneTab (int tab) = 0;

    /** Brings the main window to the front and gives it the keyboard focus. */
    virtual void bringToFrontWithFocus() = 0;

    /** Sends the main window behind the other windows. */
    virtual void sendToBack() = 0;

    /** Switches the main window to full screen or back. */
    virtual void setFullScreen (bool shouldBeFullScreen) = 0;

    /** The main panel's setlist view: enters setlist mode. */
    virtual void showSetlistView() = 0;

    /** True while the setlist view is hidden and the right pane shows its panels. */
    virtual bool isPanelViewShowing()   { return false; }

    /** Whether the main window is full screen, and whether it is the desktop's kiosk-mode
        component; setKioskMode makes it that component or none. */
    virtual bool isFullScreen()         { return false; }
    virtual bool isKioskMode()          { return false; }
    virtual void setKioskMode (bool)    {}

    /** The front view's panel viewport ("viewportFront"), null until it exists. */
    virtual juce::Viewport* getFrontPanelViewport() = 0;

    /** The right pane's panel edit-mode flag. */
    virtual bool isPanelEditMode() = 0;

    /** Toggles panel edit mode of the current (or global) rackspace's panel view and
        refreshes or clears the widget inspector; sends "MSG_UNDO_UNSUPPORTED". */
    virtual void toggleEditMode() = 0;

    /** The right pane's wiring view. */
    virtual juce::Component* getWiringView() = 0;

    /** The front view's widget inspector panel, null when there is none. */
    virtual juce::Component* getWidgetInspectorPanel() = 0;

    /** True while the panels are in edit mode and the widget inspector waits for a
        plug-in parameter to move (its parameter learn): a block that reports its own
        parameters as they change meanwhile would be learned. */
    virtual bool isWidgetInspectorLearningParameter()   { return false; }

    /** The blocks selected in the wiring view's graph panel (none without a graph panel). */
    virtual juce::Array<juce::Component*> getSelectedWiringBlocks() = 0;

    /** Refreshes the menus and command states later (the window's asynchronous update). */
    virtual void triggerMenuUpdate() = 0;

    /** The application's command manager (Copy, Paste, Duplicate ... for menus below the
        main window); null when there is none. */
    virtual juce::ApplicationCommandManager* getCommandManager()   { return nullptr; }

    //==============================================================================
    /** The main window's services, or null while there is none. */
    static MainWindowServices* getCurrent() noexcept   { return current.load(); }

    /** Makes these the current services (the main window's constructor). */
    static void setCurrent (MainWindowServices* services) noexcept   { current.store (services); }

    /** Clears the current services when they are these (the main window's destructor). */
    static void clearCurrent (MainWindowServices* services) noexcept
    {
        current.compare_exchange_strong (services, nullptr);
    }

private:
    static std::atomic<MainWindowServices*> current;
};

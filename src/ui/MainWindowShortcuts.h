#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    The narrow door through which engine, widget, script, OSC and extension code reaches
    the main window without knowing its classes. Each function finds the main window's
    services (MainWindowServices) and does nothing when there is no main window.

    Threads: the message thread, except the functions that say they may be called from
    any thread (they only test the thread and post).
*/

/** Makes the widget inspector show the current panel view's selection again. Called
    after widget edits, undo and rackspace loading. */
void refreshWidgetSelectionPanel();

/** Posts the switch to the right pane's panels tab (which also sends
    "MSG_UNDO_UNSUPPORTED"); nothing without a main window. */
void showPanelsTabAsync();

/** showPanelsTabAsync at once on the message thread, otherwise posted there. Any thread. */
void showPanelsTabOnMessageThread();

/** Posts: bring the main window to the front with the keyboard focus (when it exists
    by the time the posted call runs). Any thread. */
void bringMainWindowToFrontAsync();

/** Posts a scroll of the front view's panels to the proportional position (0, fraction),
    fraction clamped to 0..1; nothing when the posted call finds no main window, front
    view or viewport, and a viewport without content does not move. Any thread. */
void scrollFrontPanelAsync (double fraction);

/** The y position scrollFrontPanelAsync gives the view: the larger of 0 and
    fraction x (content height - viewport height), rounded to the nearest integer,
    halves to even. */
int getFrontPanelScrollPosition (double fraction, int contentHeight, int viewportHeight) noexcept;

/** Switches panel edit mode to the given state when it differs, then lets the message
    loop run for 50 ms. On the message thread at once (or, inside another such loop,
    when that has ended), otherwise posted there. Any thread. */
void setPanelEditModeOnMessageThread (bool on);

/** The main panel's wiring view; null without a main window. */
juce::Component* getWiringView();

/** The widget inspector panel; null when the main window, its main panel or its front
    view does not exist. */
juce::Component* getWidgetInspectorPanel();

/** The wiring view's selected block when exactly one block is selected; null with no
    wiring view, no graph panel, or zero or several selected blocks. */
juce::Component* getSingleSelectedWiringBlock();

/** Has the main window refresh its menus and command states later. */
void triggerMainWindowAsyncUpdate();

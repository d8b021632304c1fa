#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RackView;
class VantorWidget;

/**
    The menu a right click opens on a widget in panel edit mode: the clipboard commands,
    "Paste special" (font and colours of the one widget on the clipboard), "Duplicate",
    "Remove", and for a widget of a rackspace "Map to plugin" (every block by name,
    then "Unmap") and "Operations" (show or hide, lock or unlock and variations of the
    selected widgets, the link-group and radio-group dialogs); last the four stacking
    entries. Every entry acts on the panel view's selected widgets.

    The menu runs asynchronously; its entries act only once it has closed, so "Remove"
    may delete the widget it was opened on.

    Threads: message thread.
*/
class WidgetEditMenu
{
public:
    /** The result codes the menu hands back for the entries without an action. */
    enum Result
    {
        removeWidgets = 1000,
        bringForward = 1001,
        bringToFront = 1002,
        sendBackward = 1003,
        sendToBack = 1004
    };

    /** The menu for the widget in its panel view. The clipboard entries are the
        application's commands when there is a command manager, else entries that copy,
        paste and duplicate through the view. */
    static juce::PopupMenu build (VantorWidget& widget, RackView& view);

    /** Appends "Copy", "Paste" and "Duplicate" (the application's commands, or entries
        acting on the view when there is no command manager). */
    static void addClipboardEntries (juce::PopupMenu& menu, RackView& view);

    /** Shows the menu at the mouse and handles its result once it has closed. */
    static void show (VantorWidget& widget, RackView& view);

    /** Runs a result code of the menu on the view's selection (0: nothing). */
    static void handleResult (RackView& view, int result);

    /** "widget" or "widgets" after the Show/Hide and Locking entries. */
    static juce::String selectionNoun (const RackView& view);

    /** Sets or clears "hideInPresentationView" of every selected widget. */
    static void setSelectionHidden (RackView& view, bool hidden);

    /** Locks or unlocks every selected widget. */
    static void setSelectionLocked (RackView& view, bool locked);

    /** "Ignore variations" (the current value then goes into every variation) or
        "Update on variations" for every selected widget. */
    static void setSelectionIgnoresVariations (RackView& view, bool ignores);
};

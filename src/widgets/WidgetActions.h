#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;

/**
    What a widget offers the performer besides its value: the "Widget Actions" menu that
    a Shift-click opens on a widget outside edit mode (value range, default value and
    curve entries for the kinds that have them, the block's editor, locking, and the
    widget's properties), and opening the bound block's editor (also a double click in
    edit mode).

    Threads: message thread.
*/
class WidgetActions
{
public:
    /** Shows "Widget Actions" when Shift is held with the left button only (or none),
        outside panel edit mode, on a widget of a panel: true when it was shown, false to
        let the caller handle the click. */
    static bool showWidgetActionsMenu (VantorWidget& widget, juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers);

    /** A click outside edit mode on the widget's control, before the control takes it:
        Shift opens the actions menu; a locked widget says so on the status line. True
        when the click was taken here. */
    static bool handlePlayModeMouseDown (VantorWidget& widget);

    /** Whether a click with these modifiers on the widget opens the menu. */
    static bool opensWidgetActions (const VantorWidget& widget, juce::ModifierKeys mods);

    /** The menu for the widget; the value and curve entries are disabled while the widget
        is locked. */
    static juce::PopupMenu buildWidgetActionsMenu (VantorWidget& widget);

    /** "Set as Max Value" / "Set as Min Value": the curve value at the widget's position
        becomes the top (bottom) of its output range, when it lies above the bottom
        (below the top). */
    static void setValueAsRangeEnd (VantorWidget& widget, bool maximum);

    /** Brings the bound block's editor to the front, or tells (once the current event is
        over) that the widget is bound to no block; nothing without a rackspace. */
    static void showPluginEditor (VantorWidget& widget);

    /** "Properties": the panels tab, edit mode, and the widget alone selected. */
    static void showInOwningView (VantorWidget& widget);

    static constexpr const char* notConnectedTitle = "Information";
    static constexpr const char* notConnectedMessage = "This widget is not connected to any plugin.";
};

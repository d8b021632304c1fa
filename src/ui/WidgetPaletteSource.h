#pragma once

#include "ui/WidgetStyle.h"

/**
    What a panel reads from the widget palette when a style is dropped on it: the style
    dragged, how many widgets the drop makes (0 counts as one) and whether they are
    lined up downwards instead of across. The palette (a list of the main window) is
    the only drag source panels accept; they know it by this interface.

    Threads: message thread.
*/
class WidgetPaletteSource
{
public:
    virtual ~WidgetPaletteSource() = default;

    /** The style of the selected row, or null. */
    virtual const WidgetStyle* getSelectedStyle() const = 0;

    /** The number of widgets the drop makes, 1 to 9 (0: one). */
    virtual int getDropCount() const = 0;

    /** True when the widgets are lined up downwards. */
    virtual bool isDropVertical() const = 0;
};

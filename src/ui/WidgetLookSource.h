#pragma once

#include "ui/WidgetLook.h"

/**
    Implemented by every panel widget, so that the look-and-feel can find out how to
    draw it. A knob or slider widget holds a JUCE slider as its child and a button
    widget a JUCE image button: the look-and-feel's slider and button drawing finds
    the widget as that child's parent and asks it for its look.

    Threads: message thread (it is asked while painting).
*/
class WidgetLookSource
{
public:
    virtual ~WidgetLookSource() = default;

    /** The widget's current look: its size, style, back plate, indicators and marks. */
    virtual WidgetLook getWidgetLook() const = 0;
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    One ready-made look of the widget palette: a knob, pedal, drawbar, slider, button,
    LED, switch, pad, label, shape or meter that the performer drags onto a panel.
    Made by the widget style catalogue and owned by the palette (WidgetStyleList).
*/
struct WidgetStyle
{
    /** The widget factory's kinds. */
    enum Kind { knob = 0, meter = 1, slider = 2, button = 3, label = 4, group = 5 };

    juce::String category;      ///< palette group: "Knobs", "Pedals", "Organ Drawbars", "Sliders", ...
    juce::String name;          ///< the display name
    juce::Image thumbnail;      ///< the palette picture (null when its artwork failed)
    int styleIndex = 0;         ///< what a widget of this kind stores as its "style"
    int widgetKind = knob;
};

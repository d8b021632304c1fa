#pragma once

#include "widgets/VantorWidget.h"

/**
    The slider widget.

    This is the minimal form that the widgets subsystem will replace: a widget with a
    style index, drawn as a plain bar.
*/
class VantorSlider : public VantorWidget
{
public:
    VantorSlider (RackSpace* owner, int styleIndex) : VantorWidget (owner, slider, styleIndex) {}

    int getStyleIndex() const noexcept   { return style; }

    /** True for the vertical styles 1 and 3 to 10. */
    bool isVertical() const noexcept     { return style == 1 || (style >= 3 && style <= 10); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorSlider)
};

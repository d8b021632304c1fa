#pragma once

#include "widgets/VantorWidget.h"

/**
    The meter widget.

    This is the minimal form that the widgets subsystem will replace: a widget whose
    value is shown as a bar, with an optional caption.
*/
class VantorMeter : public VantorWidget
{
public:
    explicit VantorMeter (RackSpace* owner) : VantorWidget (owner, meter) {}

    /** Shows or hides the caption. */
    void setCaptionVisible (bool shouldBeVisible)   { captionVisible = shouldBeVisible; }
    bool isCaptionVisible() const noexcept          { return captionVisible; }

private:
    bool captionVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorMeter)
};

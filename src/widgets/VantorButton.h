#pragma once

#include "widgets/VantorWidget.h"

/**
    The button widget.

    This is the minimal form that the widgets subsystem will replace: a widget whose
    value is 0 or 1, with its radio group number (0 for none) and the image it shows
    in its current state.
*/
class VantorButton : public VantorWidget
{
public:
    explicit VantorButton (RackSpace* owner) : VantorWidget (owner, button) {}

    int radioGroup = 0;

    /** The image shown in the current state (may be invalid: no image). */
    const juce::Image& getCurrentImage() const noexcept   { return currentImage; }
    void setCurrentImage (const juce::Image& image)       { currentImage = image; }

private:
    juce::Image currentImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorButton)
};

/*
 * Filters mouse events for a button widget before JUCE's image button sees them.
 */
#include "widgets/ImageButtonWithMouseControl.h"

#include "widgets/VantorButton.h"
#include "widgets/WidgetActions.h"

ImageButtonWithMouseControl::ImageButtonWithMouseControl (VantorButton& owner)
    : juce::ImageButton (juce::String()), widget (owner)
{
}

void ImageButtonWithMouseControl::mouseDown (const juce::MouseEvent& e)
{
    // An event without any button flagged counts as a left press; a right button held along with
    // the left one still refuses it.
    if (! (e.mods.isLeftButtonDown() || ! e.mods.isAnyMouseButtonDown()) || e.mods.isRightButtonDown())
        return;

    if (WidgetActions::handlePlayModeMouseDown (widget))
        return;

    juce::ImageButton::mouseDown (e);
}

void ImageButtonWithMouseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! widget.getIgnoresMouse())
        juce::ImageButton::mouseDrag (e);
}

void ImageButtonWithMouseControl::mouseUp (const juce::MouseEvent& e)
{
    if (! widget.getIgnoresMouse())
        juce::ImageButton::mouseUp (e);
}

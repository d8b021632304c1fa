/*
 * Filters the mouse input of a slider before the JUCE base class acts on it. A press goes to the
 * widget's play mode handler first, a wheel turn may be diverted to the enclosing viewport, and
 * snapValue() can veto a new value.
 */
#include "widgets/SliderWithExtraControl.h"

#include "ui/MainWindowServices.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetActions.h"

std::atomic<bool> SliderWithExtraControl::viewportWheelScrollActive { false };

SliderWithExtraControl::SliderWithExtraControl (VantorWidget& owner, SliderStyle style)
    : juce::Slider (style, NoTextBox), widget (owner)
{
    setRange (0.0, 100.0);
}

void SliderWithExtraControl::mouseDown (const juce::MouseEvent& e)
{
    if (WidgetActions::handlePlayModeMouseDown (widget))
        return;

    juce::Slider::mouseDown (e);
}

void SliderWithExtraControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (viewportWheelScrollActive.load())
    {
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
            viewport->mouseWheelMove (e.getEventRelativeTo (viewport), wheel);
        // The wheel event ends here even when no viewport encloses the slider, so its value stays
        // put during a scroll.
        return;
    }

    juce::Slider::mouseWheelMove (e, wheel);
}

double SliderWithExtraControl::snapValue (double attemptedValue, DragMode)
{
    auto* services = MainWindowServices::getCurrent();
    const bool editing = services != nullptr && services->isPanelEditMode();

    // Returning the present value turns the attempted move into no change.
    if (juce::ModifierKeys::currentModifiers.isShiftDown() && ! editing && widget.owningRackSpace != nullptr)
        return getValue();

    return attemptedValue;
}

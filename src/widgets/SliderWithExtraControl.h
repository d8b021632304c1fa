#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;

/**
    The JUCE slider inside a knob or slider widget (range 0..100, no text box). A press
    first asks the widget whether it takes it itself (a locked widget); while Shift is
    held on a widget of a rackspace outside panel edit mode the slider does not move,
    so the performer can hold a value; a wheel turn while the panel view scrolls keeps
    scrolling it.

    Threads: message thread.
*/
class SliderWithExtraControl : public juce::Slider
{
public:
    SliderWithExtraControl (VantorWidget& owner, SliderStyle style);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    double snapValue (double attemptedValue, DragMode) override;

    /** Set by the front panel viewport while a wheel gesture scrolls it (until a second
        after the last wheel event): the knobs and sliders then pass the wheel on to
        the viewport they are in. Message thread. */
    static std::atomic<bool> viewportWheelScrollActive;

private:
    VantorWidget& widget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithExtraControl)
};

#pragma once

#include "widgets/SliderWithExtraControl.h"
#include "widgets/VantorWidget.h"

/**
    What the knob and the slider widget share: the embedded slider (0..100) whose value
    / 100 is the widget value, the mouse forwarded to it, the performer's changes sent
    as user changes (the parameter written, its echo ignored), the double-click value
    and the change gestures of a processor bound directly. The slider fills the widget
    above its caption.

    Threads: message thread (the value road of the base also runs elsewhere).
*/
class SliderBasedWidget : public VantorWidget,
                          private juce::Slider::Listener
{
public:
    SliderBasedWidget (RackSpace* owner, int type, juce::Slider::SliderStyle sliderStyle);
    ~SliderBasedWidget() override;

    void setWidgetValue (float newValue, bool displayOnly) override;
    float getWidgetValue() const override;
    void setResetValue (double newResetValue) override;
    bool supportsResetValue() const override     { return true; }
    bool hasValueRangeActions() const override   { return true; }
    bool hasCurveActions() const override        { return true; }
    void setWidgetTooltip (const juce::String& text)   { slider.setTooltip (text); }
    void setIgnoresMouse (bool ignore) override  { ignoresMouse = ignore; repaint(); }
    bool getIgnoresMouse() const override        { return ignoresMouse; }
    void forwardMouse (MousePhase phase, const juce::MouseEvent& e) override
    {
        const auto event = e.getEventRelativeTo (&slider);

        switch (phase)
        {
            case MousePhase::down: slider.mouseDown (event); break;
            case MousePhase::drag: slider.mouseDrag (event); break;
            case MousePhase::up:   slider.mouseUp (event); break;
        }
    }
    void forwardMouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
    {
        slider.mouseWheelMove (e.getEventRelativeTo (&slider), w);
    }

    void resized() override;

    juce::Slider& getSlider() noexcept   { return slider; }

protected:
    SliderWithExtraControl slider;

    /** A change the performer (or setWidgetValue) made: sent as a user change. */
    virtual void changeFromUser (float newValue);

private:
    bool ignoresMouse = false;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderBasedWidget)
};

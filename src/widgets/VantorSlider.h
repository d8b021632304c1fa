#pragma once

#include "widgets/SliderWithExtraControl.h"
#include "widgets/VantorWidget.h"

/**
    The slider widget (kind 2): a linear slider (0..100) whose value / 100 is the widget
    value. Styles 0..10: 0 and 2 horizontal, 1 and 3..10 vertical; a style change across
    the two families turns the widget by a quarter around its centre.

    Threads: message thread (the value road of the base also runs elsewhere).
*/
class VantorSlider : public VantorWidget,
                     private juce::Slider::Listener
{
public:
    VantorSlider (RackSpace* owner, int style);
    ~VantorSlider() override;

    static constexpr int numStyles = 11;

    void setWidgetStyle (int newStyle) override;
    void setWidgetValue (float newValue, bool displayOnly) override;
    float getWidgetValue() const override;
    void setResetValue (double newResetValue) override;
    bool supportsResetValue() const override     { return true; }
    bool hasValueRangeActions() const override   { return true; }
    bool hasCurveActions() const override        { return true; }
    void setWidgetTooltip (const juce::String& text) override   { slider.setTooltip (text); }
    void setIgnoresMouse (bool ignore) override  { ignoresMouse = ignore; repaint(); }
    bool getIgnoresMouse() const override        { return ignoresMouse; }
    void forwardMouseDrag (const juce::MouseEvent& e) override   { slider.mouseDrag (e.getEventRelativeTo (&slider)); }
    void forwardMouseDown (const juce::MouseEvent& e) override   { slider.mouseDown (e.getEventRelativeTo (&slider)); }
    void forwardMouseUp (const juce::MouseEvent& e) override     { slider.mouseUp (e.getEventRelativeTo (&slider)); }
    void forwardMouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        slider.mouseWheelMove (e.getEventRelativeTo (&slider), w);
    }

    WidgetLook getWidgetLook() const override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getStyleIndex() const noexcept   { return style; }

    /** True for the vertical styles 1 and 3 to 10. */
    bool isVertical() const noexcept     { return WidgetLook::isVerticalSliderStyle (style); }

    juce::uint32 fillColour = 0xffffffff;
    juce::uint32 highlightColour = 0xfff5f5f5;

    juce::Slider& getSlider() noexcept   { return slider; }

private:
    SliderWithExtraControl slider;
    bool ignoresMouse = false;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorSlider)
};

#pragma once

#include "widgets/SliderBasedWidget.h"

/**
    The slider widget (kind 2): a linear slider (0..100) whose value / 100 is the widget
    value. Styles 0..10: 0 and 2 horizontal, 1 and 3..10 vertical; a style change across
    the two families turns the widget by a quarter around its centre.

    Threads: message thread (the value road of the base also runs elsewhere).
*/
class VantorSlider : public SliderBasedWidget
{
public:
    VantorSlider (RackSpace* owner, int style);
    ~VantorSlider() override;

    static constexpr int numStyles = 11;

    void setWidgetStyle (int newStyle) override;
    WidgetLook getWidgetLook() const override;

    /** A 40-pixel-wide image centred across a vertical slider, an 80-pixel-high one
        centred on a horizontal slider. */
    juce::Point<int> computeImageOffset() const override;
    void paint (juce::Graphics&) override;

    int getStyleIndex() const noexcept   { return style; }

    /** True for the vertical styles 1 and 3 to 10. */
    bool isVertical() const noexcept     { return WidgetLook::isVerticalSliderStyle (style); }

    juce::uint32 getFillColour() const noexcept   { return fillColour; }

private:
    juce::uint32 fillColour = 0xffffffff;
    juce::uint32 highlightColour = 0xfff5f5f5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorSlider)
};

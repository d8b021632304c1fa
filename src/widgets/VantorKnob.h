#pragma once

#include "widgets/SliderBasedWidget.h"

#include <functional>

/**
    The knob widget (kind 0): a rotary slider (0..100) whose value / 100 is the widget
    value, drawn by the look-and-feel from its style's film strip with a ring showing
    the range and the value. Styles 0..25 (the style catalogue's knobs, the expression
    pedal 9 and the drawbars 10..12). Applying a drawbar style inverts the scale curve,
    each time it is applied.

    Also made without a rackspace: the master trim of the main window (style 13), whose
    value-changed function sets the master level.

    Threads: message thread (the value road of the base also runs elsewhere).
*/
class VantorKnob : public SliderBasedWidget
{
public:
    VantorKnob (RackSpace* owner, int style);
    ~VantorKnob() override;

    static constexpr int numStyles = 26;
    static constexpr int initialWidth = 80, initialHeight = 80;

    void setWidgetStyle (int newStyle) override;
    bool usesFullImageStyle() const     { return style >= 10 && style <= 12; }
    bool usesColourFillStyle() const    { return style == 9; }

    WidgetLook getWidgetLook() const override;

    /** One frame of the style's film strip fitted into the widget less its caption;
        (0, 0) for the drawbars, which fill the widget's width. */
    juce::Point<int> computeImageOffset() const override;
    void paint (juce::Graphics&) override;
    int getStyleIndex() const noexcept   { return style; }
    bool isDrawbarStyle() const noexcept { return usesFullImageStyle(); }

    /** The ring drawn around the knob. */
    const WidgetLook::Ring& getRing() const noexcept   { return ring; }

    /** Sets the ring look directly (the master trim): radius factor, colours,
        thickness, alpha. */
    void setLookValues (float radiusFactor, juce::Colour ringColour, juce::Colour ringColourBelowCentre,
                        float thickness, float alpha);

    /** The master trim shows no caption. */
    void setAuxiliaryLabelsVisible (bool visible);

    /** Calls the function with each value the performer or setWidgetValue sets (not
        displayOnly). */
    void setValueChangedCallback (std::function<void (float)> callback)   { onValueChanged = std::move (callback); }

protected:
    void changeFromUser (float newValue) override;

private:
    WidgetLook::Ring ring;
    juce::uint32 highlightColour = 0xff4682b4;
    std::function<void (float)> onValueChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorKnob)
};

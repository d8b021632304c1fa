#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;

/**
    The knob widget. Globals owns one as the master trim knob (style 13, in no
    rackspace).

    This is the minimal form that the widgets subsystem will replace: value, reset
    value, tooltip, the five look values and the value-changed function.

    Threads: message thread.
*/
class VantorKnob : public juce::Component
{
public:
    VantorKnob (RackSpace* rackspace, int style);
    ~VantorKnob() override;

    /** Sets the value (0..1); with displayOnly the value-changed function is not called. */
    void setWidgetValue (float value, bool displayOnly);
    float getWidgetValue() const noexcept   { return value; }

    /** The value a double click resets to. */
    void setResetValue (float newResetValue)   { resetValue = newResetValue; }
    float getResetValue() const noexcept       { return resetValue; }

    void setWidgetTooltip (const juce::String& text)   { tooltip = text; }
    const juce::String& getWidgetTooltip() const noexcept   { return tooltip; }

    /** Shows or hides the knob's auxiliary labels. */
    void setAuxiliaryLabelsVisible (bool visible)   { auxiliaryLabelsVisible = visible; }

    /** The ring look: radius factor, colour, colour below the centre, thickness, alpha. */
    void setLookValues (float radiusFactor, juce::Colour ringColour, juce::Colour ringColourBelowCentre,
                        float thickness, float alpha);

    int getStyleIndex() const noexcept   { return style; }

    /** True for the drawbar styles 10, 11 and 12, drawn without a catalogue image. */
    bool isDrawbarStyle() const noexcept   { return style >= 10 && style <= 12; }

    /** Called with the new value when the knob changes it. */
    std::function<void (float)> onValueChanged;

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    RackSpace* rackspace;
    int style;
    float value = 0.0f, resetValue = 0.0f;
    juce::String tooltip;
    bool auxiliaryLabelsVisible = true;
    float ringRadiusFactor = 0.0f, ringThickness = 0.0f, ringAlpha = 1.0f;
    juce::Colour ringColour, ringColourBelowCentre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorKnob)
};

#include "widgets/VantorKnob.h"

#include "base/LifecycleTrace.h"

VantorKnob::VantorKnob (RackSpace* owner, int styleIndex)
    : rackspace (owner), style (styleIndex)
{
    juce::ignoreUnused (rackspace);
    LifecycleTrace::created ("VantorKnob");
    setSize (80, 80);
}

VantorKnob::~VantorKnob()
{
    LifecycleTrace::deleted ("VantorKnob");
}

void VantorKnob::setWidgetValue (float newValue, bool displayOnly)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);
    repaint();

    if (! displayOnly && onValueChanged)
        onValueChanged (value);
}

void VantorKnob::setLookValues (float radiusFactor, juce::Colour colour, juce::Colour colourBelowCentre,
                                float thickness, float alpha)
{
    ringRadiusFactor = radiusFactor;
    ringColour = colour;
    ringColourBelowCentre = colourBelowCentre;
    ringThickness = thickness;
    ringAlpha = alpha;
}

void VantorKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    setWidgetValue (resetValue, false);
}

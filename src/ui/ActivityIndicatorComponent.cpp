#include "ui/ActivityIndicatorComponent.h"

#include "app/LifecycleTrace.h"

ActivityIndicatorComponent::ActivityIndicatorComponent (juce::Colour on, juce::Colour off, juce::Colour border)
    : onColour (on), offColour (off), borderColour (border)
{
    LifecycleTrace::created ("ActivityIndicatorComponent");
}

ActivityIndicatorComponent::~ActivityIndicatorComponent()
{
    LifecycleTrace::deleted ("ActivityIndicatorComponent");
}

void ActivityIndicatorComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (offColour);
    g.fillEllipse (area);
    g.setColour (borderColour);
    g.drawEllipse (area, 1.0f);
}

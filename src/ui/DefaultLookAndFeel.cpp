#include "ui/DefaultLookAndFeel.h"

#include "base/LifecycleTrace.h"

DefaultLookAndFeel::DefaultLookAndFeel()
{
    LifecycleTrace::created ("DefaultLookAndFeel");
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff2a2a2a));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff3c3c3c));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xfff5f5f5));
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    LifecycleTrace::deleted ("DefaultLookAndFeel");
}

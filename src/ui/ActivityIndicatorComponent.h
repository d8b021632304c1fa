#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A small activity lamp (MIDI in, MIDI out and a third lamp in the main window's top
    bar), drawn in its on colour while activity was signalled recently.

    This is the minimal form that the UI toolkit will replace: the colours and the
    lamp state.

    Threads: message thread.
*/
class ActivityIndicatorComponent : public juce::Component
{
public:
    ActivityIndicatorComponent (juce::Colour onColour, juce::Colour offColour, juce::Colour borderColour);
    ~ActivityIndicatorComponent() override;

    juce::Colour getOnColour() const noexcept      { return onColour; }
    juce::Colour getOffColour() const noexcept     { return offColour; }
    juce::Colour getBorderColour() const noexcept  { return borderColour; }

    void paint (juce::Graphics&) override;

private:
    juce::Colour onColour, offColour, borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityIndicatorComponent)
};

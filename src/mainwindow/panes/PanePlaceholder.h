#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The page of a pane whose own component has not come yet: a named, dark, empty area
    (the window background) so that the panes look finished around it.

    Threads: message thread.
*/
class PanePlaceholder : public juce::Component
{
public:
    explicit PanePlaceholder (const juce::String& name)   { setName (name); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }
};

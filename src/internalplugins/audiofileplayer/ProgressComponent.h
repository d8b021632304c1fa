#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A flat progress bar: the accent colour over the dark background, as far as
    `progress` (0 to 1), which the owner writes before repainting.

    Threads: message thread.
*/
class ProgressComponent : public juce::Component
{
public:
    ProgressComponent()   { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics&) override;

    float progress = 0.0f;
};

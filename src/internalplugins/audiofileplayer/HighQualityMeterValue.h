#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HighQualityMeter;

/**
    One channel column of a HighQualityMeter: a bar that rises at once and falls ever
    faster, in green, yellow, orange and red segments, with a peak line that holds for
    16 frames. The meter's owner writes `level` (linear) and calls the meter's refresh.

    Threads: message thread.
*/
class HighQualityMeterValue : public juce::Component
{
public:
    explicit HighQualityMeterValue (HighQualityMeter& owner);

    void paint (juce::Graphics&) override;
    void resized() override   { peakHeight = 0; }

    float level = 0.0f;

    int getBarHeight() const noexcept    { return barHeight; }
    int getPeakHeight() const noexcept   { return peakHeight; }

private:
    HighQualityMeter& meter;
    int barHeight = 0;
    double barDecay = 0.97;
    int peakHeight = 0;
    int holdCounter = 0;
    double peakDecay = 0.999997;
    int peakColourIndex = 3;
};

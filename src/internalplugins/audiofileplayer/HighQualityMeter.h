#pragma once

#include "internalplugins/audiofileplayer/HighQualityMeterValue.h"

/**
    A level meter of one or more channel columns (HighQualityMeterValue) side by side,
    scaled in dB from -70 to 0 on a bent scale that gives the top 20 dB half the height.

    Threads: message thread.
*/
class HighQualityMeter : public juce::Component
{
public:
    explicit HighQualityMeter (int channels = 1);

    /** The pixel height of a level in dB in this meter (0 below -70 dB, full at 0 dB). */
    int levelToHeight (float dB) const noexcept;

    /** Repaints the columns that show something. */
    void refresh();

    HighQualityMeterValue& channel (int index)   { return *values[index]; }
    int getNumChannels() const noexcept           { return values.size(); }

    void resized() override;

    // Segment colours from the bottom, the background and the 0 dB line.
    const juce::Colour green { 0xff008000 }, yellow { 0xffffff00 }, orange { 0xffffa500 }, red { 0xffff0000 };
    const juce::Colour background { 0xff000000 }, zeroLine { 0xffffffff };
    static constexpr int peakHoldFrames = 16;

    int height = 0, height0dB = 0, height3dB = 0, height6dB = 0, height10dB = 0;

private:
    juce::OwnedArray<HighQualityMeterValue> values;
};

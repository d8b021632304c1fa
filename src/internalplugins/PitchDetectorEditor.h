#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PitchDetectorAudioProcessor;
class VantorMeter;

/**
    The editor of a pitch detector block: the background tile and one meter without a
    caption. The tuner view is where the detector's readings are shown; the meter is
    not driven.

    Threads: message thread.
*/
class PitchDetectorEditor : public juce::AudioProcessorEditor
{
public:
    explicit PitchDetectorEditor (PitchDetectorAudioProcessor& block);
    ~PitchDetectorEditor() override;

    VantorMeter& getMeter() noexcept   { return *meter; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<VantorMeter> meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetectorEditor)
};

#pragma once

#include "engine/AudioBlockEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class IOAudioProcessor;
class VantorMeter;
class VantorSlider;

/**
    The editor of an audio input or output block: one fader and one meter per channel.
    The faders are bound to the block's gain parameters; the meters show the device's
    levels of the block's direction every 100 ms while the editor is visible.

    Threads: message thread.
*/
class IOAudioProcessorEditor : public juce::AudioProcessorEditor,
                               public AudioBlockEditor,
                               private juce::Timer
{
public:
    explicit IOAudioProcessorEditor (IOAudioProcessor& block);
    ~IOAudioProcessorEditor() override;

    /** The editor of an audio input or output block (what the application's
        RackspaceAttachments::createAudioBlockEditor builds); the caller owns it. */
    static juce::AudioProcessorEditor* createFor (IOAudioProcessor& block);

    /** Shows a gain parameter value on a channel's fader without sending it back. */
    void showFaderValue (int channelIndex, float parameterValue) override;

    int getNumFaders() const noexcept   { return faders.size(); }
    VantorSlider* getFader (int index) const noexcept   { return faders[index]; }
    VantorMeter* getMeter (int index) const noexcept    { return meters[index]; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    /** Fader and meter widths for a channel count. */
    static void getWidths (int numChannels, int& faderWidth, int& meterWidth);

private:
    void timerCallback() override;

    IOAudioProcessor& block;
    juce::OwnedArray<VantorSlider> faders;
    juce::OwnedArray<VantorMeter> meters;
    int faderWidth = 32, meterWidth = 24;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOAudioProcessorEditor)
};

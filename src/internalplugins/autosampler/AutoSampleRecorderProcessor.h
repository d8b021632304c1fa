#pragma once

#include "engine/AudioRecorder.h"
#include "internalplugins/InternalBlockProcessor.h"

/**
    The Auto Sampler Recorder block: the second half of the auto sampler. The audio
    outputs of the instruments being sampled are wired into its two inputs; it passes
    them through unchanged and hands every block to its own stereo AudioRecorder, which
    writes to a sample file only while the generator (AutoSampleGeneratorProcessor) has
    armed it for one note. The block has no settings and an empty state; the
    generator finds it in the rackspace and drives its recorder.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class AutoSampleRecorderProcessor : public InternalBlockProcessor
{
public:
    AutoSampleRecorderProcessor();
    ~AutoSampleRecorderProcessor() override;

    /** The recorder of the sample files (the generator drives it). */
    AudioRecorder& getRecorder() noexcept   { return recorder; }

    const juce::String getName() const override   { return "Auto Sampler Recorder"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override   { destData.reset(); }
    void setStateInformation (const void*, int) override {}
    bool supportsUserPresets() override            { return false; }
    const juce::String getInputChannelName (int channelIndex) const override    { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override   { return juce::String (channelIndex + 1); }

private:
    AudioRecorder recorder { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleRecorderProcessor)
};

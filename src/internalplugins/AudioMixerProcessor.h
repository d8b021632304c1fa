#pragma once

#include "engine/InternalPlugin.h"

/**
    The Audio Mixer block: N input channels in N/2 stereo buses mixed to N outputs;
    variant 0..5 gives 8, 16, 4, 20, 24 or 32 channels.

    This is the minimal form that the utility plug-ins will replace: the buses, one
    volume parameter per channel (applied to the channel) and the state of those
    volumes.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class AudioMixerProcessor : public InternalPlugin
{
public:
    explicit AudioMixerProcessor (int variant);
    ~AudioMixerProcessor() override;

    /** The channel count of a variant. */
    static int channelsForVariant (int variant);

    int getVariant() const noexcept        { return variant; }
    int getNumMixerChannels() const noexcept   { return numChannels; }

    const juce::String getName() const override;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return false; }
    bool hasEditor() const override                 { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override {}
    bool mayRestWhenFaded() const noexcept override   { return true; }
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return true; }

private:
    static BusesProperties mixerBuses (int channels);

    const int variant, numChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerProcessor)
};

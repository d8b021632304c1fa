#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/BlockParameter.h"

#include <atomic>

/**
    The gain control block: a smoothed volume, a balance or pan and a mute for one
    signal, with the peak level of each output channel as a parameter. Three variants,
    fixed when it is made:

        0  "Gain"                     mono in, mono out          3 parameters
        1  "Gain and Balance (m->s)"  mono in, stereo out, pan   5 parameters
        2  "Gain and Balance"         stereo in and out, balance 5 parameters

    Parameters (variants 1 and 2): 0 gain, 1 balance, 2 and 3 the channel levels,
    4 muted; variant 0: 0 gain, 1 muted, 2 the level (an index 4 is taken as 1). The
    laws and steps are those of MixerLaws. Values that are not finite are ignored and
    others are clamped to 0 ... 1 before they reach a law.

    State: PLUGINSTATE with the linear "gain", "balance" and "muted".

    Threads: processBlock on the audio thread, reading the targets without a lock;
    parameters are written from the message, MIDI and OSC threads (single aligned
    stores); editor updates are posted to the message thread.
*/
class GainControlAudioProcessor : public InternalBlockProcessor,
                                  private BlockParameter::Owner
{
public:
    explicit GainControlAudioProcessor (int variant);
    ~GainControlAudioProcessor() override;

    int getVariant() const noexcept   { return variant; }

    /** Writes a parameter as a host would and tells the listeners (index by the table above). */
    void setParameterValue (int index, float value);
    float getParameterValue (int index) const   { return getParameterValueAt (index); }

    bool isMuted() const noexcept           { return muted.load(); }
    float getTargetGain() const noexcept    { return targetGain.load(); }
    float getTargetBalance() const noexcept { return targetBalance.load(); }
    float getLeftLevel() const noexcept     { return leftLevel.load(); }
    float getRightLevel() const noexcept    { return rightLevel.load(); }
    float getGainStep() const noexcept      { return gainStep; }

    //==============================================================================
    const juce::String getName() const override   { return blockName; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    const juce::String getInputChannelName (int channelIndex) const override    { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override   { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override    { return variant == 2; }
    bool isOutputChannelStereoPair (int) const override   { return variant == 1 || variant == 2; }

    /** The description name of a variant ("Gain Control (mono)" ...). */
    static juce::String descriptionNameFor (int variant);

private:
    float getParameterValueAt (int index) const override;
    void storeParameterValue (int index, float value) override;
    juce::String getParameterNameAt (int index) const override;
    juce::String getParameterTextAt (int index) const override;

    static BusesProperties gainBuses (int variant);
    void setMuted (bool shouldMute);
    void writeState (juce::XmlElement& state) const override;
    void readState (const juce::XmlElement& state) override;
    void postToEditor (int index, float value);
    int numInputs() const noexcept    { return variant == 2 ? 2 : 1; }
    int numOutputs() const noexcept   { return variant == 0 ? 1 : 2; }

    const int variant;
    const juce::String blockName;

    std::atomic<float> targetGain { 1.0f }, targetBalance { 0.5f };
    std::atomic<float> targetVolume;   // the gain's normalised value as it was set
    std::atomic<float> leftLevel { 0.0f }, rightLevel { 0.0f };
    std::atomic<bool> muted { false };
    float currentGain = 1.0f, currentBalance = 0.5f;   // audio thread only
    float gainStep = 0.1f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GainControlAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainControlAudioProcessor)
};

#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/BlockParameter.h"

#include <array>
#include <atomic>

/**
    The audio mixer block: n channel strips, each an input bus (stereo or mono) with a
    volume, a balance (pan for a mono bus), solo, mute, a choice of stereo output pair
    and a peak meter per side, mixed into n stereo output buses. Six sizes, fixed when it
    is made by the variant number:

        variant   0    1    2    3    4    5
        channels  8    16   4    20   24   32      (n = channels / 2 strips)

    Parameters, 7 per strip (p = 7 x strip + kind): 0 volume, 1 balance, 2 solo,
    3 mute, 4 output pair, 5 and 6 the left and right meter. Solo overrides the strip's
    own mute, and any solo silences every strip not soloed. Gain and balance move
    toward their targets by at most one step per block (MixerLaws).

    Values are brought into range before they are used: a parameter value that is not
    finite changes nothing, others are clamped to 0 ... 1; an output pair from a file
    or a parameter is clamped to 0 ... n - 1; a strip whose input bus has no channels
    contributes nothing and shows zero levels.

    State: PLUGINSTATE with "gain"i, "balance"i, "solo"i, "mute"i, "output"i, "name"i
    per strip; the earlier MIXER form (one linear volume "v"c per channel) is read too.

    Threads: processBlock on the audio thread, reading the strip values without a lock;
    parameters are written from the message, MIDI and OSC threads (single aligned
    stores); the channel names are read and written on the message and script threads
    under their own lock, which the audio thread never takes; editor updates are posted
    to the message thread.
*/
class AudioMixerProcessor : public InternalBlockProcessor,
                            private BlockParameter::Owner
{
public:
    /** The most strips a mixer has. */
    static constexpr int maxStrips = 16;

    /** The parameter kinds of a strip. */
    enum Kind { volume = 0, balance, solo, mute, output, leftMeter, rightMeter, kindsPerStrip };

    explicit AudioMixerProcessor (int variant);
    ~AudioMixerProcessor() override;

    /** The channel count of a variant (0 for an unknown one). */
    static int channelsForVariant (int variant);

    int getVariant() const noexcept              { return variant; }
    int getNumMixerChannels() const noexcept     { return 2 * numStrips; }
    int getNumStrips() const noexcept            { return numStrips; }

    /** Writes a parameter as a host would and tells the listeners. */
    void setParameterValue (int index, float value);
    float getParameterValue (int index) const   { return getParameterValueAt (index); }

    /** The label of a strip (its bus name until it is renamed). */
    juce::String getChannelName (int strip) const;

    /** Renames a strip; tells the application unless a gig is being read. */
    void setChannelName (int strip, const juce::String& name);

    /** The strip's output pair, always within 0 ... n - 1. */
    int getOutputPair (int strip) const noexcept;

    float getLeftLevel (int strip) const noexcept;
    float getRightLevel (int strip) const noexcept;
    float getTargetGain (int strip) const noexcept;
    bool isAnySoloed() const noexcept   { return anySolo.load(); }

    /** True when the strip's input bus has one channel. */
    bool isMonoInput (int strip) const;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void processorLayoutsChanged() override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override    { return false; }
    bool isOutputChannelStereoPair (int) const override   { return true; }

private:
    float getParameterValueAt (int index) const override;
    void storeParameterValue (int index, float value) override;
    juce::String getParameterNameAt (int index) const override;
    juce::String getParameterTextAt (int index) const override;

    void postToEditor (int index, float value);
    void updateAnySolo() noexcept;
    void readInputLayout();
    void reportParameter (int index, float value);
    void readInterimState (const juce::XmlElement& xml);
    static BusesProperties mixerBuses (int strips);
    static juce::String busNameFor (int strip);

    const int variant, numStrips;

    // The volume as it was set (normalised) and the gain it gives.
    std::array<std::atomic<float>, maxStrips> targetVolume, targetGain, targetBalance, leftLevel, rightLevel;
    std::array<std::atomic<bool>, maxStrips> muted, soloed;
    std::array<std::atomic<int>, maxStrips> outputPair;
    std::atomic<bool> anySolo { false };

    // The input bus of each strip: its first channel and its channel count (read by
    // the audio thread; rewritten only while processing is stopped for a new layout).
    std::array<int, maxStrips> inputOffset {}, inputChannels {};

    // Audio thread only.
    std::array<float, maxStrips> currentGain {}, currentBalance {};
    juce::AudioBuffer<float> scratch, monoStrip;
    float gainStep = 0.1f;

    mutable juce::CriticalSection namesLock;
    juce::StringArray channelNames;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioMixerProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerProcessor)
};

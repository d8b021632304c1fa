#pragma once

#include "engine/AudioRecorder.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpaceGraph.h"

#include <array>
#include <atomic>
#include <memory>

/**
    The audio input block and the audio output block of a rackspace graph (every graph
    has one of each, created by the rackspace).

    The input block brings the device input of the current callback into the graph,
    one output pin per input channel, with a gain, a mute and an optional recorder per
    channel and a mode that passes only the loudest channel; channels without an
    outgoing connection stay silent. The output block takes one input pin per output
    channel, applies each channel's volume times the master output gain, mutes,
    measures the level and adds the result into the graph's output.

    Gains move by at most rampStep per block (no clicks); the blocks also carry the
    fade-out of a deactivation and the fade-in after it.

    Parameters (N channels): 0 "Number of channels"; 1..N the channel gains; N+1..2N
    the device levels; 2N+1 the overall level; 2N+2..3N+1 the channel mutes.

    The channels are the device's active channels of the block's direction. A block
    follows the device when its channels change (a sound server that reports its ports
    after the block was built, another device): the rackspace gives it the new layout
    (DeviceChannelFollower) and the block takes the count from its bus. The stored
    state of channels it does not have (given before the device reported them, or of
    channels the device no longer has) is kept: they take it when they come, and the
    state the block writes still holds it.

    Threads: processBlock on the audio thread; gains and mutes are written on the
    message thread (single atomics); the fades are started and reset on the thread
    that switches rackspaces; the recorders are exchanged under the callback lock; the
    channel count changes on the message thread while the graph is held (no block runs).
*/
class IOAudioProcessor : public InternalPlugin
{
public:
    enum IOType
    {
        audioInput = 0,
        audioOutput = 1
    };

    static constexpr float maxChannelGain = 1.9952623f;           // 10^0.3, +6 dB
    static constexpr float gainCurveExponent = 1.0f / maxChannelGain;

    /** A block of the type for a graph (null: not in a graph, as when only a
        description is wanted). */
    IOAudioProcessor (EngineContext& context, int ioType, RackSpaceGraph* graph);
    ~IOAudioProcessor() override;

    /** The engine the block was made for (its device, levels and options). */
    EngineContext& getEngineContext() const noexcept   { return context; }

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return false; }
    bool producesMidi() const override              { return false; }
    bool hasEditor() const override                 { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override                   { return 0; }
    int getCurrentProgram() override                { return 0; }
    void setCurrentProgram (int) override           {}
    const juce::String getProgramName (int) override   { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override {}
    bool mayRestWhenFaded() const noexcept override   { return true; }
    bool takesItsCallbackLock() const noexcept override   { return false; }

    //==============================================================================
    /** Sets a parameter from its normalised value and tells the parameter listeners. */
    void setParameterValue (int index, float value);

    /** The parameter's current value (not normalised for index 0). */
    float getParameterValue (int index) const;

    /** The parameter's name, empty outside the table. */
    juce::String getParameterNameFor (int index) const;

    /** The text of a parameter: dB for the gains ("-∞" below -99 dB), else the value. */
    juce::String getParameterTextFor (int index) const;

    /** Converts between a channel gain and its parameter value. */
    static float gainToParameterValue (int ioType, float gain);
    static float parameterValueToGain (int ioType, float value);

    /** Mutes a channel (from 1); nothing outside 1..N. */
    void setChannelMuted (int channel, bool muted);
    bool isChannelMuted (int channel) const;

    /** Mutes every channel; returns N. */
    int setAllChannelsMuted (bool muted);

    /** Sets every channel's gain directly. */
    void setAllChannelGains (float gain);

    /** The set gain of a channel (from 0). */
    float getChannelGain (int channelIndex) const;
    void setChannelGain (int channelIndex, float gain);

    /** Counts an outgoing graph connection of an input channel (input block). */
    void connectionAdded (int channel);
    void connectionRemoved (int channel);
    int getConnectionCount (int channel) const;

    /** Starts a fade-out over the time (deactivation) / ends any fade and resumes.
        Any thread (a switch on a MIDI thread): neither takes a lock the audio thread
        takes while the block plays. The request is handed over in an atomic and the
        audio thread applies it at the start of the block's next run; a newer request
        replaces one not yet applied. */
    void startFadeOut (float seconds);
    void resetFade();

    /** The fade as it stands once a request not yet applied is. */
    bool isFading() const noexcept;
    float getFadeGain() const noexcept;
    float getFadeStep() const noexcept;
    float getRampStep() const noexcept    { return rampStep; }

    /** True once a whole block has run at fade gain 0 since the fade-out started (what
        the graph still carried in that block, such as the releases of held notes, has
        passed its blocks), while no fade request waits: from the next block on the
        block would only make silence until a request comes. Audio thread (any thread
        may ask). */
    bool hasFadedToSilence() const noexcept
    {
        return fadedToSilence.load (std::memory_order_relaxed) && fadeRequest.load (std::memory_order_acquire) == noFadeRequest;
    }

    /** Measures a block of silence into outputLevel, as a run of the block at fade gain
        0 would: for a graph left out while it has faded to silence. A level that has
        fallen below -120 dB becomes 0, so that it ends within a few dozen blocks
        instead of halving on into the denormals. Audio thread. */
    void measureSilentBlock() noexcept
    {
        const float halved = outputLevel.load (std::memory_order_relaxed) * 0.5f;
        outputLevel.store (halved < 1.0e-6f ? 0.0f : halved, std::memory_order_relaxed);
    }

    /** The largest of the device's current levels of the block's direction. */
    float getOverallLevel() const;

    /** Starts recording the inputs chosen in the options into the folder (input block);
        false when the folder cannot be made or a recorder fails to start. */
    bool startInputRecording (const juce::File& folder);

    /** Deletes the input recorders (under the audio-callback lock). */
    void stopInputRecording();

    /** True while input recorders exist. */
    bool hasInputRecorders() const;

    /** The same for the audio thread, without touching the recorders. */
    bool isRecordingInputs() const noexcept   { return recordingInputs.load (std::memory_order_relaxed); }

    /** The recorder of a device input channel, or null. */
    AudioRecorder* getInputRecorder (int channel) const;

    int getIOType() const noexcept            { return ioType; }
    int getNumChannels() const noexcept       { return numChannels; }

    /** The channel count a block of this type built now would have: the device's
        active channels of its direction (and the virtual ones). */
    int getDeviceChannelCount() const;

    /** The block's layout with the given channel count (what the rackspace hands
        setPluginBusesLayout when the block follows the device, DeviceChannelFollower). */
    BusesLayout getLayoutForChannels (int count) const;

    /** Reads the device's channel names again (and whether it has any). Message thread. */
    void refreshDeviceChannels();
    bool isRoutingVirtualOutputs() const noexcept   { return routeVirtualOutputs; }
    const juce::StringArray& getDeviceChannelNames() const noexcept   { return deviceChannelNames; }

    /** The smoothed block peak of the output block (read by the fade timer, raised by
        the blocks that send to the global rackspace). */
    std::atomic<float> outputLevel { 0.0f };

    /** Passes only the loudest input channel (the tuner). */
    std::atomic<bool> loudestChannelOnly { false };

private:
    class IOParameter;

    static BusesProperties makeBuses (int ioType, int numChannels);

    // The layout changed (DeviceChannelFollower): the block takes the count of its bus.
    // Message thread, while no block runs.
    void numChannelsChanged() override;
    void adoptChannelCount (int count);
    void applyStoredChannelState (int from, int to);

    // The gains a channel's block runs from and to: its gain smoothed towards the
    // target, or the fade. Advances the channel's state by a block. Audio thread.
    struct BlockGains { float start, end; };
    BlockGains nextGains (int channel, float target) noexcept;

    // The rare parts of a block, out of line: a fade request, a fade's step, a channel
    // whose gain moves or fades, channels beyond the block's own. Audio thread.
    void applyFadeRequest() noexcept;
    void advanceFade (juce::AudioBuffer<float>& buffer) noexcept;
    float rampOutputChannel (int channel, float target, float* samples, float* destination, int numSamples) noexcept;
    void rampInputChannel (int channel, float target, float* samples, const float* source, int numSamples) noexcept;
    static void clearUnusedChannels (juce::AudioBuffer<float>& buffer, int from) noexcept;

    // The block of each direction (audio thread), and the input block's rarer parts: the
    // recorders, a channel not heard or not settled, passing the loudest channel only.
    void processOutputBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void processInputBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void recordInputs (const juce::AudioBuffer<float>& in, int top) noexcept;
    void processInputChannel (juce::AudioBuffer<float>& buffer, int channel, float target, bool heard,
                              const juce::AudioBuffer<float>* in) noexcept;
    void processLoudestInputOnly (juce::AudioBuffer<float>& buffer, int top) noexcept;

    enum FadeRequest { noFadeRequest, startFadeRequest, resetFadeRequest, resetFromSilenceRequest };
    void updateEditorFader (int channelIndex);
    void announceMuting();

    // What every block reads lies together from here (with the two public atomics
    // above), then the first channels' state: a block of a few channels reads the
    // block's own state from two cache lines.
    EngineContext& context;
    const int ioType;
    RackSpaceGraph* graph;
    int numChannels;   // changed only while no block runs (adoptChannelCount)
    const bool routeVirtualOutputs;
    std::atomic<bool> recordingInputs { false };

    float rampStep = 0.05f;
    std::atomic<float> fadeGain { 1.0f }, fadeStep { 0.005f };
    std::atomic<bool> fading { false };
    std::atomic<bool> fadedToSilence { false };   // written by the audio thread only

    // The request handed to the audio thread (FadeRequest) and the step of a fade-out.
    std::atomic<int> fadeRequest { noFadeRequest };
    std::atomic<float> requestedFadeStep { 0.005f };

    // Each channel's gain (set), the gain applied in the last block, the gain a fade
    // started from, its count of outgoing connections (input block) and its mute, side
    // by side: a block reads a channel's state from one cache line.
    struct ChannelState
    {
        std::atomic<float> gain { 1.0f };
        float applied = 1.0f, fadeStart = 1.0f;
        std::atomic<int> connections { 0 };
        std::atomic<bool> muted { false };
    };

    ChannelState* channels = nullptr;   // inlineChannels, or ownChannels for more
    std::array<ChannelState, 8> inlineChannels;
    std::unique_ptr<ChannelState[]> ownChannels;
    size_t channelCapacity = 0;

    // Arrays a larger count replaced: a reader on another thread (a meter, a fade
    // request) may still hold the old pointer, so they live as long as the block.
    std::vector<std::unique_ptr<ChannelState[]>> retiredChannels;

    // The stored state last given to the block (setStateInformation): the channels it
    // does not have take theirs from it when they come, and write it back meanwhile.
    std::unique_ptr<juce::XmlElement> storedState;

    juce::StringArray deviceChannelNames;
    std::atomic<bool> deviceHasChannels { false };

    juce::OwnedArray<AudioRecorder> inputRecorders;

public:
    /** The open editor, if any (message thread). */
    juce::Component::SafePointer<juce::AudioProcessorEditor> openEditor;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOAudioProcessor)
};

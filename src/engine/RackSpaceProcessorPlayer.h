#pragma once

#include "engine/AudioCallbackHub.h"
#include "engine/RackSpaceGraphOwner.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

/** What a rackspace's player reads in every block, kept together at the start of
    the player (after the hub's view of it) so that a block reaches the player's own
    state in a cache line or two. */
class IOAudioProcessor;
class RackSpaceGraph;

struct RackSpacePlayerDuties
{
    explicit RackSpacePlayerDuties (RackSpaceGraphOwner& o) noexcept : owner (o) {}

    RackSpaceGraphOwner& owner;

    /** The rackspace's graph, handed over with the player (RackSpacePlayback::attach):
        the player's processor for the rackspace's whole life, released after it. */
    RackSpaceGraph* playedGraph = nullptr;

    /** Set by the rackspace's constructor (RackSpacePlayback::setPlayerDuties): the player
        advances the play head before each block, and leaves the graph out while the
        rackspace says it would only make silence. */
    bool advancesPlayHead = false;
    bool mayBeLeftOut = false;

    /** The graph is left out while the rackspace rests after its fade-out reached
        silence (RackSpacePlayback::isRestingAfterFade); cleared by setPlayerDuties. */
    bool restsWhenFaded = true;

    /** Every block of the graph may rest when faded (RackSpace::graphTopologyChanged,
        message thread); read by the audio thread. */
    std::atomic<bool> graphMayRest { false };

    /** The rackspace's audio output block, whose fade decides the rest (set when the
        rackspace makes its audio blocks, before the player is registered; the block
        outlives the player). */
    IOAudioProcessor* outputBlock = nullptr;

    /** True while the rackspace rests after its fade (RackSpacePlayback::isRestingAfterFade),
        from the player's own state and the output block's fade: nothing else of the
        rackspace is read. Any thread. */
    bool isRestingAfterFade() const noexcept;
};

/** The player that feeds a rackspace graph from the audio device. It is prepared
    once, when the rackspace is built; starting the device does not prepare it
    again and stopping the device only resets the blocks.

    The graph reads the device's inputs in place and mixes in its own channels; the
    device's output buffers receive the finished block only, so that a reader who
    takes them early (a sound server after a late cycle) finds the last block or this
    one, never the inputs.

    Threads: audioDeviceIOCallbackWithContext on the audio thread (from the callback
    hub, under the device's audio-callback lock); the rest on the message thread. */
class RackSpaceProcessorPlayer : public AudioCallbackHub::SilenceAwareCallback,
                                            public RackSpacePlayerDuties,
                                            public juce::AudioProcessorPlayer
{
public:
    explicit RackSpaceProcessorPlayer (RackSpaceGraphOwner& owner);

    /** Prepares the base player for the device (called once by the rackspace). */
    void prepareForDevice (juce::AudioIODevice* device);

    /** Does nothing: the graph stays prepared as it is. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;

    /** Resets every block of the graph, in node order; the graph stays prepared. */
    void audioDeviceStopped() override;

    /** Brings the graph's plan up to date and plays one silent block through it with
        every block suspended except those that grow the graph's buffers (the MIDI In
        blocks size the plan's MIDI buffers and their spares here). Message thread,
        while the audio thread is kept out of the graph (the player is not registered
        with the callback hub, or the graph is suspended): when a rackspace starts to
        play after it was loaded or edited, nothing is left to allocate in its first
        block. */
    void primeGraph();

    /** The largest block the player was prepared for. */
    int getPreparedBlockSize() const noexcept   { return preparedBlockSize; }

    /** Plays one device block through the graph (audio thread). The graph is the
        player's processor for the rackspace's whole life and MIDI reaches the
        graph through its MIDI In blocks, so the block goes straight to the graph's
        plan under its callback lock: no player lock, no MIDI collector, no copy of
        the inputs. */
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** The same, for the callback hub: a block left out (the graph resting after its
        fade, or a rackspace that would only make silence) leaves the outputs untouched
        and returns false. The graph's callback lock is only tried: while the message
        thread holds it (suspending the graph, wiring its audio input) the block is left
        out rather than waited for. */
    bool renderUnlessSilent (const float* const* inputChannelData, int numInputChannels,
                             float* const* outputChannelData, int numOutputChannels, int numSamples,
                             const juce::AudioIODeviceCallbackContext& context) override;

private:
    int preparedBlockSize = 0;

    // The blocks primeGraph suspended, to resume them (kept to reuse its storage).
    juce::Array<juce::AudioProcessor*> suspendedForPriming;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceProcessorPlayer)
};

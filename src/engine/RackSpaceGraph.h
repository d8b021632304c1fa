#pragma once

#include "engine/RackSpace.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in graph of a rackspace. Every change of a rackspace graph goes through
    the node and connection operations here, which keep the connection counts of
    the audio input block exact and park external plug-ins in the instance cache
    when predictive loading is on.

    The audio blocks reach the audio of the current device callback through it: the
    input block reads the buffer the graph was given, the output block adds into
    the graph's output mix, which becomes the graph's output.

    Threads: processBlock on the audio thread, under the graph's callback lock (the
    player takes it); the node and connection operations on the message thread. */
class RackSpace::RackSpaceGraph : public juce::AudioProcessorGraph
{
public:
    explicit RackSpaceGraph (RackSpace& owner);
    ~RackSpaceGraph() override;

    /** Removes a node (its connections first, one by one); false when there is none. */
    bool removeNode (NodeID nodeId);

    /** Adds a connection; false when the graph refuses it. */
    bool addConnection (const Connection& connection);
    bool addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);

    /** Removes the connection at an index of getConnections(); nothing outside the list. */
    void removeConnection (int index);

    /** Removes every connection equal to the given one; true when one was removed. */
    bool removeConnection (const Connection& connection);
    bool removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);

    /** Advances the play head by a block. The player of the rackspace that drives it
        (the background rackspace) does it before the graph plays, or in its place when
        the graph is left out. Audio thread. */
    void advancePlayHead (int numSamples) noexcept;

    /** Renders a block (in pieces the buffers hold when it is longer than prepared for). */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessorGraph::processBlock;

    /** Prepares the output mix, then the graph. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** The buffer the graph was handed in this block: its first channels are the
        device inputs. Null outside processBlock. Audio thread. */
    const juce::AudioBuffer<float>* getCurrentInput() const noexcept   { return currentInput; }

    /** The number of device input channels the graph takes. */
    int getNumDeviceInputs() const noexcept   { return getTotalNumInputChannels(); }

    /** The output mix of this block, which the audio output block adds into.
        Null outside processBlock. Audio thread. */
    juce::AudioBuffer<float>* getCurrentOutput() noexcept   { return currentOutput; }

    RackSpace& owner;

private:
    void renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    juce::AudioBuffer<float> outputMix;
    juce::MidiBuffer pieceMidi;
    const juce::AudioBuffer<float>* currentInput = nullptr;
    juce::AudioBuffer<float>* currentOutput = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceGraph)
};

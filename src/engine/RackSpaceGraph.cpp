#include "engine/RackSpaceGraph.h"
#include "base/AudioThreadCode.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "base/OptionKeys.h"

RackSpace::RackSpaceGraph::RackSpaceGraph (RackSpace& o)
    : owner (o)
{
}

RackSpace::RackSpaceGraph::~RackSpaceGraph() = default;

bool RackSpace::RackSpaceGraph::removeNode (NodeID nodeId)
{
    auto* node = getNodeForId (nodeId);

    if (node == nullptr)
        return false;

    // Connections go one by one through the counting removal, last first, so the
    // input block's connection counts stay exact.
    auto connections = getConnections();

    for (int i = (int) connections.size(); --i >= 0;)
    {
        const auto& c = connections[(size_t) i];

        if (c.source.nodeID == nodeId || c.destination.nodeID == nodeId)
            removeConnection (i);
    }

    // No lookup by handle may still be working with the block when it goes.
    owner.getState().getCachedObjects().forgetNode (node);

    auto* processor = node->getProcessor();
    juce::AudioProcessorGraph::Node::Ptr removed = juce::AudioProcessorGraph::removeNode (nodeId);

    if (removed != nullptr && owner.getContext().getBoolOption (OptionKeys::dynamicLoading)
         && dynamic_cast<juce::AudioPluginInstance*> (processor) != nullptr
         && dynamic_cast<InternalPlugin*> (processor) == nullptr)
    {
        // With predictive loading an external plug-in is kept for reuse.
        if (auto* g = owner.getContext().findGig())
            g->cachePluginInstance (removed);
    }

    owner.graphTopologyChanged();
    return removed != nullptr;
}

bool RackSpace::RackSpaceGraph::addConnection (const Connection& connection)
{
    if (! juce::AudioProcessorGraph::addConnection (connection))
        return false;

    if (connection.source.nodeID.uid == owner.getState().getAudioInputNodeId() && owner.getState().getAudioInputBlock() != nullptr)
        owner.getState().getAudioInputBlock()->connectionAdded (connection.source.channelIndex);

    owner.graphTopologyChanged();
    return true;
}

bool RackSpace::RackSpaceGraph::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    return addConnection (Connection { { NodeID (srcNode), srcChannel }, { NodeID (dstNode), dstChannel } });
}

void RackSpace::RackSpaceGraph::removeConnection (int index)
{
    const auto connections = getConnections();

    if (! juce::isPositiveAndBelow (index, (int) connections.size()))
        return;

    const auto c = connections[(size_t) index];

    if (c.source.nodeID.uid == owner.getState().getAudioInputNodeId() && owner.getState().getAudioInputBlock() != nullptr)
        owner.getState().getAudioInputBlock()->connectionRemoved (c.source.channelIndex);

    juce::AudioProcessorGraph::removeConnection (c);
    owner.graphTopologyChanged();
}

bool RackSpace::RackSpaceGraph::removeConnection (const Connection& connection)
{
    bool removed = false;
    const auto connections = getConnections();

    for (int i = (int) connections.size(); --i >= 0;)
    {
        if (connections[(size_t) i] == connection)
        {
            removeConnection (i);
            removed = true;
        }
    }

    return removed;
}

bool RackSpace::RackSpaceGraph::removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    return removeConnection (Connection { { NodeID (srcNode), srcChannel }, { NodeID (dstNode), dstChannel } });
}

void RackSpace::RackSpaceGraph::prepareToPlay (double sampleRate, int blockSize)
{
    outputMix.setSize (juce::jmax (1, getTotalNumOutputChannels()), juce::jmax (1, blockSize));
    outputMix.clear();
    pieceMidi.ensureSize (4096);
    juce::AudioProcessorGraph::prepareToPlay (sampleRate, blockSize);
}

KV_AUDIO_THREAD_CODE void RackSpace::RackSpaceGraph::advancePlayHead (int numSamples) noexcept
{
    if (auto* g = owner.getContext().findGig())
        g->playHead.advance (numSamples);
}

KV_AUDIO_THREAD_CODE void RackSpace::RackSpaceGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    const int capacity = outputMix.getNumSamples();

    if (numSamples <= capacity)
    {
        renderPiece (buffer, midi);
        return;
    }

    // A longer block than prepared for: render it in pieces the buffers can hold.
    for (int start = 0; start < numSamples; start += capacity)
    {
        const int n = juce::jmin (capacity, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        pieceMidi.clear();
        pieceMidi.addEvents (midi, start, n, -start);
        renderPiece (piece, pieceMidi);
    }

    midi.clear();
}

KV_AUDIO_THREAD_CODE void RackSpace::RackSpaceGraph::renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int outs = juce::jmin (outputMix.getNumChannels(), getTotalNumOutputChannels());
    juce::AudioBuffer<float> mix (outputMix.getArrayOfWritePointers(), juce::jmax (1, outs), n);
    mix.clear();

    currentInput = &buffer;
    currentOutput = outs > 0 ? &mix : nullptr;

    juce::AudioProcessorGraph::processBlock (buffer, midi);

    currentInput = nullptr;
    currentOutput = nullptr;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (c < outs)
            buffer.copyFrom (c, 0, mix, c, 0, n);
        else
            buffer.clear (c, 0, n);
    }
}

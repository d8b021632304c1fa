#include "engine/RackSpaceGraph.h"
#include "base/AudioThreadCode.h"
#include "base/AudioThreadMark.h"
#include "engine/RackSpaceState.h"

#include "engine/EngineContext.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/NoDenormalsUnlessOff.h"
#include "base/OptionKeys.h"

#include <algorithm>
#include <thread>

RackSpaceGraph::RackSpaceGraph (RackSpaceGraphOwner& o)
    : owner (o)
{
    // Edits made through the base class come back here as its change message.
    addChangeListener (this);
}

RackSpaceGraph::~RackSpaceGraph()
{
    removeChangeListener (this);
    cancelPendingUpdate();
    stopTimer();
    publish (nullptr);
    waitUntilPlansReleased();
    retired.clear();
}

RackSpaceGraph::Node::Ptr RackSpaceGraph::addNode (std::unique_ptr<juce::AudioProcessor> processor, NodeID nodeId)
{
    auto node = juce::AudioProcessorGraph::addNode (std::move (processor), nodeId);

    if (node != nullptr)
        rebuildPlan();

    return node;
}

void RackSpaceGraph::clear()
{
    juce::AudioProcessorGraph::clear();
    rebuildPlan();
}

bool RackSpaceGraph::removeNode (NodeID nodeId)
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
    rebuildPlan();

    if (removed != nullptr && owner.getContext().getBoolOption (OptionKeys::dynamicLoading)
         && dynamic_cast<juce::AudioPluginInstance*> (processor) != nullptr
         && dynamic_cast<InternalPlugin*> (processor) == nullptr)
    {
        // With predictive loading an external plug-in is kept for reuse: not before
        // the audio thread has stopped playing it here.
        waitUntilPlansReleased();

        owner.keepRemovedPlugin (removed);
    }

    owner.graphTopologyChanged();
    return removed != nullptr;
}

bool RackSpaceGraph::addConnection (const Connection& connection)
{
    if (! juce::AudioProcessorGraph::addConnection (connection))
        return false;

    if (connection.source.nodeID.uid == owner.getState().getAudioInputNodeId() && owner.getState().getAudioInputBlock() != nullptr)
        owner.getState().getAudioInputBlock()->connectionAdded (connection.source.channelIndex);

    rebuildPlan();
    owner.graphTopologyChanged();
    return true;
}

bool RackSpaceGraph::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    return addConnection (Connection { { NodeID (srcNode), srcChannel }, { NodeID (dstNode), dstChannel } });
}

void RackSpaceGraph::removeConnection (int index)
{
    const auto connections = getConnections();

    if (! juce::isPositiveAndBelow (index, (int) connections.size()))
        return;

    const auto c = connections[(size_t) index];

    if (c.source.nodeID.uid == owner.getState().getAudioInputNodeId() && owner.getState().getAudioInputBlock() != nullptr)
        owner.getState().getAudioInputBlock()->connectionRemoved (c.source.channelIndex);

    juce::AudioProcessorGraph::removeConnection (c);
    rebuildPlan();
    owner.graphTopologyChanged();
}

bool RackSpaceGraph::removeConnection (const Connection& connection)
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

bool RackSpaceGraph::removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    return removeConnection (Connection { { NodeID (srcNode), srcChannel }, { NodeID (dstNode), dstChannel } });
}

void RackSpaceGraph::prepareToPlay (double sampleRate, int blockSize)
{
    // Every block is released and prepared again for a new rate or block size: not
    // while a block may be playing them.
    if (plan != nullptr && (plan->getSampleRate() != sampleRate || plan->getBlockSize() != blockSize))
    {
        publish (nullptr);
        waitUntilPlansReleased();
    }

    juce::AudioProcessorGraph::prepareToPlay (sampleRate, blockSize);
    prepared = true;
    rebuildPlan();
}

void RackSpaceGraph::releaseResources()
{
    prepared = false;
    publish (nullptr);
    waitUntilPlansReleased();
    juce::AudioProcessorGraph::releaseResources();
}

KV_AUDIO_THREAD_CODE void RackSpaceGraph::advancePlayHead (int numSamples) noexcept
{
    owner.advanceGigPlayHead (numSamples);
}

//==============================================================================
KV_AUDIO_THREAD_CODE void RackSpaceGraph::renderBlock (const float* const* inputs, int numInputs, float* const* outputs,
                                                                  int numOutputs, int numSamples) noexcept
{
    // Odd while the block plays: a plan replaced meanwhile is not freed until it is even
    // again (the count is raised before the plan is read).
    renderSequence.fetch_add (1);

    // Read after the count is raised, as a lock scope raises its count before it reads
    // this one: either the scope waits for this block, or this block takes the locks.
    renderPlan (inputs, numInputs, outputs, numOutputs, numSamples, lockHolds.load() != 0);
    renderSequence.fetch_add (1);
}

KV_AUDIO_THREAD_RARE_CODE bool RackSpaceGraph::renderHeld (const float* const* inputs, int numInputs,
                                                            float* const* outputs, int numOutputs, int numSamples) noexcept
{
    // Suspended, or held by the other thread for a moment: the block is left out.
    const juce::ScopedTryLock sl (getCallbackLock());

    if (! sl.isLocked() || isSuspended())
        return false;

    const NoDenormalsUnlessOff noDenormals;
    renderBlock (inputs, numInputs, outputs, numOutputs, numSamples);
    return true;
}

KV_AUDIO_THREAD_RARE_CODE void RackSpaceGraph::clearOutputs (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    if (outputs == nullptr)
        return;

    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr && numSamples > 0)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

KV_AUDIO_THREAD_CODE void RackSpaceGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // In place: the plan reads the inputs before it writes the outputs of a piece.
    renderBlock (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getArrayOfWritePointers(),
                 buffer.getNumChannels(), buffer.getNumSamples());
    midi.clear();
}

void RackSpaceGraph::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
}

//==============================================================================
void RackSpaceGraph::rebuildPlan()
{
    // Off the message thread the base class prepares new blocks later, on the message
    // thread: the plan follows from there.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        triggerAsyncUpdate();
        return;
    }

    auto next = prepared ? RackSpaceRenderPlan::build (*this) : nullptr;

    if (next != nullptr)
        setLatencySamples (next->getLatencySamples());

    publish (std::move (next));
}

bool RackSpaceGraph::updatePlan()
{
    // The graph is edited on the message thread: only there is it read to compare.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return false;

    const bool stale = plan != nullptr ? ! plan->matches (*this) : prepared;

    if (stale)
        rebuildPlan();

    return stale;
}

void RackSpaceGraph::publish (RackSpaceRenderPlan::Ptr next)
{
    listenTo (next.get());
    livePlan.exchange (next.get());

    // Read after the exchange: a block that starts later plays the new plan.
    const auto at = renderSequence.load();
    const auto playerAt = playerSequence.load();

    if (plan != nullptr)
        retired.push_back ({ std::move (plan), at, playerAt });

    plan = std::move (next);
    freeReleasedPlans();
}

bool RackSpaceGraph::isReleased (const Retired& r) const noexcept
{
    // An even count: no block was playing when the plan was replaced; otherwise the one
    // that was has ended once the count moved on.
    return ((r.retiredAt & 1) == 0 || renderSequence.load() != r.retiredAt)
        && ((r.playerAt & 1) == 0 || playerSequence.load() != r.playerAt);
}

void RackSpaceGraph::freeReleasedPlans()
{
    retired.erase (std::remove_if (retired.begin(), retired.end(), [this] (const Retired& r) { return isReleased (r); }),
                   retired.end());

    // A block still under way: the plan goes once it has ended.
    if (retired.empty())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (10);
}

RackSpaceGraph::LockScope::LockScope (RackSpaceGraph& g)
    : graph (g)
{
    graph.lockHolds.fetch_add (1);

    // A block that started before the count was raised may be playing without the
    // locks: it is waited for (a later one reads the count and takes them).
    if (AudioThreadMark::isAudioThread())
        return;

    const auto at = graph.playerSequence.load();

    if ((at & 1) != 0)
        while (graph.playerSequence.load() == at)
            std::this_thread::yield();
}

RackSpaceGraph::LockScope::~LockScope()
{
    graph.lockHolds.fetch_sub (1);
}

void RackSpaceGraph::waitUntilPlansReleased()
{
    // The audio thread never waits for its own block.
    if (AudioThreadMark::isAudioThread())
        return;

    for (auto& r : retired)
        while (! isReleased (r))
            std::this_thread::yield();

    retired.clear();
    stopTimer();
}

void RackSpaceGraph::listenTo (const RackSpaceRenderPlan* newPlan)
{
    // The processors played are listened to for their latency; those of the plan being
    // replaced are alive while it is.
    const auto next = newPlan != nullptr ? newPlan->getProcessors() : std::vector<juce::AudioProcessor*>();

    for (auto* p : listened)
        if (std::find (next.begin(), next.end(), p) == next.end())
            p->removeListener (this);

    for (auto* p : next)
        if (std::find (listened.begin(), listened.end(), p) == listened.end())
            p->addListener (this);

    listened = next;
}

void RackSpaceGraph::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // After the base class's own update, which prepares blocks added off the message thread.
    triggerAsyncUpdate();
}

void RackSpaceGraph::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details)
{
    // Any thread (a plug-in may report it from its processing).
    if (details.latencyChanged)
        triggerAsyncUpdate();
}

void RackSpaceGraph::handleAsyncUpdate()
{
    updatePlan();
}

void RackSpaceGraph::timerCallback()
{
    freeReleasedPlans();
}

//==============================================================================
void RackSpaceGraph::getConnectionsOfNode (juce::uint32 nodeId, juce::OwnedArray<Connection>& out) const
{
    out.clear();

    for (const auto& c : getConnections())
        if (c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId)
            out.add (new Connection (c));
}

void RackSpaceGraph::forEachConnectionOfNode (juce::uint32 nodeId, const std::function<bool (const Connection&)>& function,
                                              bool incoming, bool outgoing) const
{
    juce::OwnedArray<Connection> connections;
    getConnectionsOfNode (nodeId, connections);

    for (auto* c : connections)
    {
        const bool starts = c->source.nodeID.uid == nodeId;
        const bool ends = c->destination.nodeID.uid == nodeId;

        if ((outgoing && starts) || (incoming && ends && ! (outgoing && starts)))
            if (function (*c))
                return;
    }
}

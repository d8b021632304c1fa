/*
 * Builds and tears down the global rackspace, keeps its two inter-rackspace blocks in place
 * through restores, and lets its player rest while it has nothing to play. Each graph change
 * recomputes a flag on whether only unwired fixed blocks remain; the audio thread reads that flag
 * and, if it holds, clears the shared buffers instead of processing. The constructor lends the
 * MIDI tables and the player's rest flags to outside users, and the destructor takes them back
 * before the base class goes. The script's "$rackspace" address is looked up, cleared and queued
 * here as well.
 */
#include "engine/GlobalRackspace.h"
#include "base/AudioThreadCode.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "engine/RackSpaceState.h"

#include "base/LifecycleTrace.h"
#include "engine/EngineContext.h"
#include "engine/FixedBlockKinds.h"
#include "engine/IOAudioProcessor.h"
#include "engine/MidiAssignmentTables.h"
#include "engine/RackPanelView.h"
#include "plugins/KVPluginDescription.h"
#include "script/vm/RuntimeEngine.h"

using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

namespace
{
    InterBlock* asInterBlock (juce::AudioProcessor* p)
    {
        return dynamic_cast<InterBlock*> (p);
    }
}

GlobalRackspace::GlobalRackspace (EngineContext& engineContext, int pairs)
    : RackSpace (engineContext, "GLOBAL RACKSPACE", "/GlobalRackspace")
{
    LifecycleTrace::created ("GlobalRackspace");
    getScriptOwner().setOwnerKind (ScriptOwnerKind::globalRackspace, "GlobalRackspace");   // its script errors name it so
    rackspaceCallback = -1;
    getPlayback().setPlayerDuties (false, true);

    const auto toRackspaces = addGlobalSideBlock (true, pairs, 0);
    const auto fromRackspaces = addGlobalSideBlock (false, pairs, 0);

    for (auto id : { toRackspaces, fromRackspaces })
    {
        if (auto* node = getGraph()->getNodeForId (NodeID (id)))
        {
            node->properties.set ("x", 0.0);
            node->properties.set ("y", 0.0);
        }
    }

    // The removal comes first because it needs the id; zeroing the id afterwards keeps the state
    // from naming a node that is gone.
    if (getState().getOmniMidiInNodeId() != 0)
        removePlugin (getState().getOmniMidiInNodeId(), false);

    getState().setOmniMidiInNodeId (0);

    if (getState().getPanelView() != nullptr)
    {
        getState().getPanelView()->removeAllPanels();
        getState().getPanelView()->appendPanel (11, 4);
    }

    // Widgets learned in the global rackspace answer MIDI whatever rackspace is active.
    if (auto* listener = (&context.getMidiControl()))
        listener->setGlobalRackspaceMaps (&getState().getMidiAssignments(), &getState().getConsumedMidiEvents());

    if (auto* player = getPlayback().getPlayer())
        InterBlock::setGlobalRestFlags (&player->getRestFlags());

    // Comes after the last change to the blocks, so the silence flag describes the finished graph.
    graphTopologyChanged();
    // Last, so that the building steps above do not leave a new rackspace marked as changed.
    setChangedFlag (false);
}

GlobalRackspace::~GlobalRackspace()
{
    // A stop job on the script thread calls this owner's overrides: none reaches it now.
    getScriptOwner().detachLifeline();

    // The player, whose flags these are, goes with the base; the senders send again.
    if (auto* player = getPlayback().getPlayer())
        InterBlock::clearGlobalRestFlags (&player->getRestFlags());

    // The maps are withdrawn only while the listener still holds this rackspace's tables; maps set
    // by another owner stay.
    if (auto* listener = (&context.getMidiControl()))
        if (listener->getGlobalAssignments() == &getState().getMidiAssignments())
            listener->setGlobalRackspaceMaps (nullptr, nullptr);

    LifecycleTrace::deleted ("GlobalRackspace");
}

juce::uint32 GlobalRackspace::addGlobalSideBlock (bool isSender, int pairs, juce::uint32 nodeId)
{
    // The block gets the graph's rate and block size and is prepared before it joins the graph. A
    // nodeId of 0 asks for no particular id, and a result of 0 means that no node was added.
    auto block = std::make_unique<InterBlock> (pairs, false, isSender);
    block->setRateAndBufferSizeDetails (getGraph()->getSampleRate(), getGraph()->getBlockSize());
    block->prepareToPlay (getGraph()->getSampleRate(), getGraph()->getBlockSize());

    // Adding the node names it after the block and makes this rackspace its owner.
    auto* node = addProcessorNode (std::move (block), nodeId);
    return node != nullptr ? node->nodeID.uid : 0;
}

void GlobalRackspace::graphTopologyChanged()
{
    // Starts true only for a graph without wires, and a single node of another kind turns it false
    // for good. A rackspace-side inter-rackspace block counts as another kind.
    bool fixedOnly = getGraph() != nullptr && getGraph()->getConnections().empty();

    forEachGraphNode ([&] (Node* node)
    {
        auto* p = node->getProcessor();
        auto* inter = asInterBlock (p);
        fixedOnly = fixedOnly && ((inter != nullptr && ! inter->isRackspaceSide()) || dynamic_cast<IOAudioProcessor*> (p) != nullptr);
    });

    // Stored before the wake, so that a player called again finds the new value.
    onlyFixedBlocksUnwired = fixedOnly;
    wakeFromRest();
}

KV_AUDIO_THREAD_CODE void GlobalRackspace::playSilentBlock (int) noexcept
{
    // Right after wouldPlayOnlySilence found the block silent. Once the buffers are clear
    // the player rests: nothing it would do changes until the graph does (and a change
    // wakes it), and the rackspaces' senders send nothing meanwhile, so the buffers stay
    // clear.
    auto* player = getPlayback().getPlayer();
    // Taken before silence is tested again. If that test still reads the old flag, the wake
    // belonging to the graph change comes after this value, which is the one noteResting receives.
    const auto checkStart = player != nullptr ? player->restCheckStarts() : 0u;
    InterBlock::clearSharedBuffers();

    if (player != nullptr && wouldPlayOnlySilence())
        player->noteResting (checkStart);
}

// True looks for the block that sends to the rackspaces, false for the one that receives from
// them; the first match wins.
juce::uint32 GlobalRackspace::getInterRackspaceNodeId (bool isSender) const
{
    juce::uint32 result = 0;

    forEachGraphNode ([&] (Node* node)
    {
        if (auto* b = asInterBlock (node->getProcessor()))
            if (! b->isRackspaceSide() && b->isSender() == isSender && result == 0)
                result = node->nodeID.uid;
    });

    return result;
}

bool GlobalRackspace::restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                               const std::function<void (const juce::String&)>& progress)
{
    const auto description = FixedBlockKinds::readDescription (element);
    const bool isInterBlock = description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName)
                               && (description.uniqueId == 10104242 || description.uniqueId == 1010970);

    if (! isInterBlock)
        return RackSpace::restoreProcessorFromXml (element, placeholders, newIds, progress);

    // Each uid is shared by a sender and the receiver at its other end, so the channel direction
    // tells them apart. For example, 10104242 with 4 outputs is the global side's receiver, while
    // 10104242 with 4 inputs and no outputs is a rackspace's sender.
    const bool fromRackspaces = description.uniqueId == 10104242 && description.numOutputChannels > 0;
    const bool toRackspaces = description.uniqueId == 1010970 && description.numInputChannels > 0;

    // A rackspace-side block stored here is dropped.
    if (! fromRackspaces && ! toRackspaces)
        return false;

    const bool isSender = toRackspaces;
    // The stored channel count is not used, since all inter-rackspace blocks share the buffers'
    // pair count.
    const int pairs = InterBlock::getPairCountInForce();

    // The stored block replaces the one made by the constructor.
    juce::Array<juce::uint32> existing;

    forEachGraphNode ([&] (Node* node)
    {
        if (auto* b = asInterBlock (node->getProcessor()))
            if (! b->isRackspaceSide() && b->isSender() == isSender)
                existing.add (node->nodeID.uid);
    });

    // Ids are collected first and removed here, so the graph does not change during the walk.
    // Removal also precedes the insertion, which frees the stored id if the old block had it.
    for (auto id : existing)
        removePlugin (id, false);

    // A missing or negative stored id becomes 0, the same request for a fresh id that newIds
    // makes.
    const auto wantedId = (juce::uint32) juce::jmax (0, element.getIntAttribute ("id", 0));
    const auto id = addGlobalSideBlock (isSender, pairs, newIds ? 0u : wantedId);

    if (auto* node = getGraph()->getNodeForId (NodeID (id)))
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto attribute = element.getAttributeName (i);

            // The prefix is 9 characters long, so "prop_dbl_x" with the value "120.5" sets the
            // node property "x" to 120.5.
            if (attribute.startsWith ("prop_dbl_"))
                node->properties.set (attribute.substring (9), element.getAttributeValue (i).getDoubleValue());
        }
    }

    getState().getCachedObjects().rebuild();
    // False is the result for a replaced block as well as for a dropped one; here it does not tell
    // whether a block was added.
    return false;
}

void GlobalRackspace::ensureInterRackspaceBlocks()
{
    bool haveFrom = false, haveTo = false;
    juce::Array<juce::uint32> toRemove;
    const auto nodes = getGraph()->getNodes();

    for (int i = nodes.size(); --i >= 0;)
    {
        if (auto* b = asInterBlock (nodes[i]->getProcessor()))
        {
            if (b->isRackspaceSide())
                toRemove.add (nodes[i]->nodeID.uid);
            else if (b->isSender())
                haveTo = true;
            else
                haveFrom = true;
        }
    }

    // Removed only after the scan, which needs the nodes' processors.
    for (auto id : toRemove)
        removePlugin (id, false);

    // The 2 pairs count only when no other inter-rackspace block exists; otherwise the new block
    // takes the count in force.
    auto addMissing = [this] (bool isSender)
    {
        const auto id = addGlobalSideBlock (isSender, 2, 0);

        if (auto* node = getGraph()->getNodeForId (NodeID (id)))
        {
            node->properties.set ("x", 0.0);
            node->properties.set ("y", 0.0);
        }
    };

    if (! haveFrom)
        addMissing (false);

    if (! haveTo)
        addMissing (true);
}

void GlobalRackspace::resolveOwnerCallbacks()
{
    RackSpace::resolveOwnerCallbacks();

    int address = -1, extraData = 0;

    // A failed lookup may have written to address, so it is put back to -1 before the slot is set.
    if (! getScriptOwner().getRuntimeEngine().findCallbackFunction ("$rackspace", address, extraData))
        address = -1;

    rackspaceCallback = address;
}

void GlobalRackspace::clearOwnerCallbacks()
{
    RackSpace::clearOwnerCallbacks();
    rackspaceCallback = -1;
}

void GlobalRackspace::runRackspaceChangedCallback (int oldIndex, int newIndex)
{
    // The indexes are captured by value, so building the job does not depend on this call's
    // parameters. A switch from 2 to 5 passes the script 2, then 5.
    getScriptOwner().queueCallback (rackspaceCallback, { "$rackspace", oldIndex, newIndex },
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

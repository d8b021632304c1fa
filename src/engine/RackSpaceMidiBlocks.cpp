/*
 * Finds the MIDI device blocks by walking the rackspace's graph and casting the node processors,
 * then resets them, points them at other devices or brings their captions up to date. The bulk
 * device switches collect node ids and hand them to setMidiBlockDevice, so device and caption
 * follow one set of rules. Nothing is cached here: the graph, the names, the port directory and
 * the changed mark are reached through the host on each call. New MIDI In blocks are prepared
 * before they join the graph and get their caption and owner afterwards.
 */
#include "engine/RackSpaceMidiBlocks.h"

#include "engine/EngineContext.h"
#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackSpaceBlockNames.h"
#include "engine/RackSpaceGraph.h"
#include "engine/RackSpaceMidiBlocksHost.h"
#include "engine/RackSpaceScriptOwner.h"
#include "engine/RackSpaceState.h"

RackSpaceMidiBlocks::RackSpaceMidiBlocks (RackSpaceMidiBlocksHost& owner)
    : rackspace (owner)
{
}

void RackSpaceMidiBlocks::sendPanicToMidiBlocks()
{
    rackspace.forEachGraphNode ([this] (Node* node)
    {
        // The cast gives null for plug-ins and other internal blocks, which are passed over. The
        // flag is true while the graph is not suspended, and the block decides with it what to
        // reset.
        if (auto* block = dynamic_cast<MidiDeviceBlock*> (node->getProcessor()))
            block->panic (! rackspace.getGraph()->isSuspended());
    });
}

void RackSpaceMidiBlocks::updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available)
{
    rackspace.forEachGraphNode ([&] (Node* node)
    {
        // A MIDI Out block gets the device name whatever device it is set to; no comparison is
        // made here.
        if (auto* block = dynamic_cast<MidiDeviceBlock*> (node->getProcessor()))
            if (! block->isMidiInputBlock())
            {
                if (available)
                    block->outputDeviceAvailable (deviceName);
                else
                    block->outputDeviceUnavailable (deviceName);
            }
    });
}

void RackSpaceMidiBlocks::setMidiBlockDevice (juce::uint32 nodeId, const juce::String& deviceName)
{
    auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId));

    // An id without a node ends the call before the rackspace is marked as changed.
    if (node == nullptr)
        return;

    if (auto* block = dynamic_cast<MidiDeviceBlock*> (node->getProcessor()))
    {
        // Read before the switch, because the caption can only be corrected by searching it for
        // the old name.
        const auto oldDevice = block->getMidiDeviceName();
        juce::String oldShown, newShown;
        bool switched = true;

        if (block->isMidiInputBlock())
        {
            // Both names are taken as the rig shows them. With "USB 1" shown as "Keys" and "USB 2"
            // shown as "Pads", moving from the first to the second turns the caption "My Keys"
            // into "My Pads".
            oldShown = shownMidiInputName (oldDevice);
            block->setMidiDeviceName (deviceName);
            newShown = shownMidiInputName (deviceName);
        }
        else
        {
            // A name that is not listed now would leave the block without an output;
            // the block stays on its device (and its caption on that device).
            auto& s = rackspace.getContext();
            switched = deviceName == "OSC" || s.getMidiPorts().isMidiOutputAvailable (deviceName);
            if (switched)
                block->setMidiDeviceName (deviceName);
            oldShown = oldDevice;
            newShown = deviceName;
        }

        // A refused MIDI Out switch ends here with the caption untouched.
        if (switched && oldShown != deviceName)
        {
            const auto caption = rackspace.blockNames().getNodeName (node);
            // An empty old name has no place in the caption that could be replaced, so the caption
            // is set again as it stands. Otherwise the search respects letter case and replaces
            // every occurrence; a caption that does not contain the old name is left alone.
            if (oldShown.isEmpty())
                rackspace.blockNames().setNodeName (node, caption);
            else if (caption.contains (oldShown))
                rackspace.blockNames().setNodeName (node, caption.replace (oldShown, newShown));
        }
    }

    rackspace.markChanged();
}

juce::String RackSpaceMidiBlocks::shownMidiInputName (const juce::String& deviceName) const
{
    auto& s = rackspace.getContext();
    // An empty device name is not looked up and comes back empty, as does the result of a lookup
    // without an alias fall back to the device's own name.
    const auto alias = deviceName.isNotEmpty()
                           ? s.getMidiPorts().getRigAliasForMidiDevice (deviceName) : juce::String();
    return alias.isNotEmpty() ? alias : deviceName;
}

namespace
{
    /** Gives every MIDI device block the test accepts the device. The blocks are collected
        first: a new device renames captions, which must not happen while the graph is walked. */
    void setDeviceOfMidiBlocksWhere (RackSpaceMidiBlocks& blocks, RackSpaceMidiBlocksHost& rackspace,
                                     const std::function<bool (juce::AudioProcessorGraph::Node&, MidiDeviceBlock&)>& matches,
                                     const juce::String& deviceName)
    {
        // Ids are kept rather than node pointers: setMidiBlockDevice looks each one up again and
        // passes over a node that has gone meanwhile.
        juce::Array<juce::uint32> matching;
        rackspace.forEachGraphNode ([&] (juce::AudioProcessorGraph::Node* node)
        {
            if (auto* block = dynamic_cast<MidiDeviceBlock*> (node->getProcessor()))
                if (matches (*node, *block))
                    matching.add (node->nodeID.uid);
        });

        for (auto id : matching)
            blocks.setMidiBlockDevice (id, deviceName);
    }
}

void RackSpaceMidiBlocks::replaceMidiDevice (const juce::String& oldDevice, const juce::String& newDevice)
{
    // The whole name has to match apart from letter case: "keys" finds "Keys" but not "Keys 2". In
    // and Out blocks are both taken, and an Out block may still refuse the new name.
    setDeviceOfMidiBlocksWhere (*this, rackspace,
                                [&] (Node&, MidiDeviceBlock& block)
                                { return block.getMidiDeviceName().equalsIgnoreCase (oldDevice); },
                                newDevice);
}

void RackSpaceMidiBlocks::setMidiInDeviceForBlocksNamed (const juce::String& blockName, const juce::String& deviceName)
{
    // A prefix test: "Keys" takes the captions "Keys" and "keys left", but not "My Keys".
    setDeviceOfMidiBlocksWhere (*this, rackspace,
                                [&] (Node& node, MidiDeviceBlock& block)
                                { return block.isMidiInputBlock() && rackspace.blockNames().getNodeName (&node).startsWithIgnoreCase (blockName); },
                                deviceName);
}

void RackSpaceMidiBlocks::setMidiOutDeviceForBlocksNamed (const juce::String& blockName, const juce::String& deviceName)
{
    // The device name is checked again for each block in setMidiBlockDevice, so a name that is
    // neither "OSC" nor a listed output leaves these blocks as they are.
    setDeviceOfMidiBlocksWhere (*this, rackspace,
                                [&] (Node& node, MidiDeviceBlock& block)
                                { return ! block.isMidiInputBlock() && rackspace.blockNames().getNodeName (&node).startsWithIgnoreCase (blockName); },
                                deviceName);
}

void RackSpaceMidiBlocks::refreshMidiInBlockNames()
{
    rackspace.forEachGraphNode ([this] (Node* node)
    {
        auto* block = dynamic_cast<MidiDeviceBlock*> (node->getProcessor());
        if (block == nullptr || ! block->isMidiInputBlock())
            return;

        const auto device = block->getMidiDeviceName();
        const juce::String base (InternalPluginRegistry::midiInBaseName);
        // The comparison is exact, so a caption edited by the performer does not match. With the
        // alias "Keys", "MIDI In (USB 1)" becomes "MIDI In (Keys)"; from then on it no longer has
        // the default form and a later refresh passes it over.
        if (rackspace.blockNames().getNodeName (node) == base + " (" + device + ")")
        {
            const auto shown = shownMidiInputName (device);
            if (shown != device)
                rackspace.blockNames().setNodeName (node, base + " (" + shown + ")");
        }
    });

    rackspace.markChanged();
}

juce::uint32 RackSpaceMidiBlocks::addMidiInBlock (const juce::String& deviceName)
{
    // Without the MIDI blocks (InternalPluginRegistry) a rackspace has no MIDI In block.
    auto block = InternalPluginRegistry::create (InternalPluginRegistry::midiIn, deviceName);
    // The cast of a null pointer is null too, so the one test below covers both a block that could
    // not be created and one of another type. The returned 0 stands for no node.
    auto* b = dynamic_cast<InternalPlugin*> (block.get());

    if (b == nullptr)
        return 0;

    if (auto* midiIn = dynamic_cast<MidiDeviceBlock*> (b))
        midiIn->setScriptOwner (&rackspace.getScriptOwner());

    auto* graph = rackspace.getGraph();
    // Rate and block size are set and the block prepared while nothing else can reach it; once
    // added, it belongs to a graph that may be running.
    b->setRateAndBufferSizeDetails (graph->getSampleRate(), graph->getBlockSize());
    b->prepareToPlay (graph->getSampleRate(), graph->getBlockSize());

    // Ownership moves to the graph. The raw pointer b stays valid through the node, but must not
    // be used if addNode returned null.
    auto node = graph->addNode (std::move (block));

    if (node == nullptr)
        return 0;

    rackspace.blockNames().setNodeName (node.get(), b->getName());
    b->setOwningRackSpace (&rackspace.asBlockOwner());
    rackspace.markChanged();
    return node->nodeID.uid;
}

bool RackSpaceMidiBlocks::isOmniMidiInNode (juce::uint32 nodeId) const noexcept
{
    return nodeId == rackspace.getState().getOmniMidiInNodeId();
}

/*
 * Rewires one block in its rackspace's graph. The canvas supplies the on-screen shapes that tell
 * which connections a block lies on, while the changes are made through the rackspace. A block
 * with incoming connections is bridged and detached; one without any connection is spliced into
 * those the caller gathered. The rackspace is taken from the canvas once, at construction, and
 * when it is null the methods do nothing.
 */
#include "pluginwindows/WiringNodeRef.h"

#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/ConnectorComponent.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringGeometry.h"

WiringNodeRef::WiringNodeRef (juce::uint32 id, GraphEditorPanel& c)
    : nodeId (id), canvas (c), rackspace (c.getRackSpace())
{
}

bool WiringNodeRef::forEachIncomingConnection (const std::function<bool (const WiringConnector&)>& fn) const
{
    if (rackspace == nullptr)
        return false;

    for (const auto& c : rackspace->getGraph()->getConnections())
        if (c.destination.nodeID.uid == nodeId)
            if (fn ({ c.source.nodeID.uid, c.source.channelIndex, nodeId, c.destination.channelIndex }))
                return true;

    return false;
}

void WiringNodeRef::forEachCrossingConnector (const std::function<void (ConnectorComponent*)>& fn) const
{
    auto* block = canvas.getComponentForPlugin (nodeId);

    if (rackspace == nullptr || block == nullptr)
        return;

    // getBounds() is relative to the block's parent, so the connector's points must be in that
    // same space for the test to hold.
    const auto b = block->getBounds().toDouble();

    for (const auto& c : rackspace->getGraph()->getConnections())
    {
        auto* connector = canvas.getComponentForConnection ({ c.source.nodeID.uid, c.source.channelIndex,
                                                               c.destination.nodeID.uid, c.destination.channelIndex });
        if (connector == nullptr)
            continue;

        float x1, y1, x2, y2;
        connector->getPoints (x1, y1, x2, y2);

        if (segmentIntersectsRectangle (x1, y1, x2, y2, b.getX(), b.getY(), b.getWidth(), b.getHeight()))
            fn (connector);
    }
}

bool WiringNodeRef::insertIntoConnections (const std::vector<WiringConnector>& crossing)
{
    if (rackspace == nullptr || crossing.empty())
        return false;

    bool hasAny = false, hasIncoming = false;

    for (const auto& c : rackspace->getGraph()->getConnections())
    {
        hasAny = hasAny || c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId;
        hasIncoming = hasIncoming || c.destination.nodeID.uid == nodeId;
    }

    // A block with only outgoing connections is neither detached nor inserted.
    if (hasAny)
    {
        if (hasIncoming)
            bridgeAndDetach();

        return false;
    }

    bool inserted = false;

    for (const auto& c : crossing)
    {
        const bool isMidi = c.sourceChannel == WiringConnector::midiChannel;
        // Channels fold onto the block's first two: 5 % 2 = 1 and 4 % 2 = 0. MIDI is sorted out
        // first, since 4096 % 2 would turn it into audio channel 0.
        const int blockIn = isMidi ? WiringConnector::midiChannel : c.destinationChannel % 2;
        const int blockOut = isMidi ? WiringConnector::midiChannel : c.sourceChannel % 2;

        // Both halves or neither: when the second is refused the first is taken back
        // and the original connection stays.
        inserted = rackspace->addConnection (c.sourceNode, c.sourceChannel, nodeId, blockIn);

        if (! inserted)
            continue;

        if (rackspace->addConnection (nodeId, blockOut, c.destinationNode, c.destinationChannel))
        {
            rackspace->removeConnection (c.sourceNode, c.sourceChannel, c.destinationNode, c.destinationChannel);
        }
        else
        {
            rackspace->removeConnection (c.sourceNode, c.sourceChannel, nodeId, blockIn);
            inserted = false;
        }
    }

    return inserted;
}

void WiringNodeRef::bridgeAndDetach()
{
    if (rackspace == nullptr)
        return;

    // Both maps, keyed by the block's own channel, are filled before the graph is changed, because
    // the loops below add and remove the very connections read here.
    std::map<int, std::vector<WiringConnector>> incoming, outgoing;

    for (const auto& c : rackspace->getGraph()->getConnections())
    {
        const WiringConnector w { c.source.nodeID.uid, c.source.channelIndex, c.destination.nodeID.uid, c.destination.channelIndex };

        if (w.sourceNode == nodeId)
            outgoing[w.sourceChannel].push_back (w);
        else if (w.destinationNode == nodeId)
            incoming[w.destinationChannel].push_back (w);
    }

    for (const auto& [channel, ins] : incoming)
    {
        auto found = outgoing.find (channel);

        // An input channel without an output of the same number has nothing to be joined to, so
        // its connections stay.
        if (found == outgoing.end())
            continue;

        // Two sources and three destinations on a channel give 2 * 3 = 6 direct connections,
        // followed by 2 + 3 = 5 removals.
        for (const auto& in : ins)
            for (const auto& out : found->second)
                rackspace->addConnection (in.sourceNode, in.sourceChannel, out.destinationNode, out.destinationChannel);

        for (const auto& in : ins)
            rackspace->removeConnection (in.sourceNode, in.sourceChannel, nodeId, channel);

        for (const auto& out : found->second)
            rackspace->removeConnection (nodeId, channel, out.destinationNode, out.destinationChannel);
    }
}

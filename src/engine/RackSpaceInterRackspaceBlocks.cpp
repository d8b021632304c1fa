/*
 * Swaps a rackspace's inter-rackspace blocks for new ones of another pair count, and tells whether
 * their wires reach a given channel. A swap notes what hangs on the old block, adds the new one
 * under the same node id, then puts back what it can take. The handle cache is emptied before the
 * swaps and filled again after them, and the notifications go out last.
 */
#include "engine/RackSpaceInterRackspaceBlocks.h"

#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

void RackSpaceInterRackspaceBlocks::rebuild (int pairCount)
{
    rackspace.getState().getCachedObjects().clear();
    // This is a copy of the graph's list: replacing nodes does not disturb the walk below, and its
    // references keep each old block alive until the function ends.
    const auto nodes = rackspace.getGraph()->getNodes();

    for (int i = nodes.size(); --i >= 0;)
    {
        auto* old = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (nodes[i]->getProcessor());

        if (old == nullptr)
            continue;

        const auto nodeId = nodes[i]->nodeID.uid;
        const bool isSender = old->isSender();
        juce::OwnedArray<Connection> connections;
        // Read afresh for each block: a wire between two of these blocks is handled once per end,
        // and the second round finds it here only if the first has put it back.
        rackspace.getGraph()->getConnectionsOfNode (nodeId, connections);
        const auto properties = nodes[i]->properties;
        const auto widgets = rackspace.getPanelView() != nullptr ? rackspace.getPanelView()->findWidgetsMappedToNode (nodeId)
                                                 : std::vector<std::pair<PanelWidget*, int>>();

        auto block = std::make_unique<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor> (pairCount,
                                                                                           ! rackspace.isGlobalOrBackgroundRackspace(),
                                                                                           isSender);
        auto* node = rackspace.addProcessorNode (std::move (block), nodeId);

        if (node == nullptr)
            continue;

        node->properties = properties;
        const auto handle = properties["nodeHandleName"].toString();

        if (handle.isNotEmpty())
        {
            // The copied properties already hold the handle; it is blanked so that
            // setNodeHandleName starts from a node without one.
            node->properties.set ("nodeHandleName", juce::String());
            rackspace.blockNames().setNodeHandleName (nodeId, handle);
        }

        const int numParameters = node->getProcessor()->getParameters().size();

        for (auto& wp : widgets)
        {
            if (wp.second < numParameters)
            {
                wp.first->setMappedNode (nodeId);
                wp.first->setMappedParameter (wp.second);
            }
        }

        for (auto* c : connections)
        {
            if (rackspace.getGraph()->canConnect (*c))
            {
                rackspace.getGraph()->addConnection (*c);
                rackspace.changed();
            }
        }

        rackspace.changed();
    }

    rackspace.getState().getCachedObjects().rebuild();
    rackspace.getContext().broadcast (NotificationNames::rackSpaceModified);

    if (auto* g = rackspace.getContext().findGig(); g != nullptr && g->globalRackspaceSelected)
        rackspace.getContext().broadcast (NotificationNames::showGlobalRackSpace);
}

bool RackSpaceInterRackspaceBlocks::usesChannelAbove (int channelCount) const
{
    bool uses = false;

    rackspace.forEachGraphNode ([&] (Node* node)
    {
        if (uses || dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (node->getProcessor()) == nullptr)
            return;

        for (const auto& c : rackspace.getGraph()->getConnections())
        {
            // The block may be at either end of a wire. With a count of 4, channel index 3 does
            // not match and 4 does.
            if ((c.source.nodeID == node->nodeID && c.source.channelIndex >= channelCount)
                 || (c.destination.nodeID == node->nodeID && c.destination.channelIndex >= channelCount))
            {
                uses = true;
                // Leaves only this visit; the flag makes the visits to the remaining nodes return
                // at once.
                return;
            }
        }
    });

    return uses;
}

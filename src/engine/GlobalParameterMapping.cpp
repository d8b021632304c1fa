/*
 * Finds or inserts the rackspace's sending block toward the global rackspace, then stores that
 * block's node id and the parameter number in the widget.
 */
#include "engine/GlobalParameterMapping.h"

#include "base/StatusMessages.h"

#include "engine/GlobalRackspace.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PanelWidget.h"

bool GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (RackSpace& rackspace, PanelWidget& widget, int n)
{
    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

    // With 256 global parameters, n = 255 passes, while -1 and 256 are refused before anything is
    // touched.
    if (rackspace.isGlobalOrBackgroundRackspace() || ! juce::isPositiveAndBelow (n, InterBlock::numGlobalParameters))
        return false;

    juce::uint32 blockId = 0;

    rackspace.forEachGraphNode ([&blockId] (RackSpace::Node* node)
    {
        // The walk goes on after a match, so the test of blockId keeps the first sender found; id
        // 0 stands for none.
        if (auto* block = dynamic_cast<InterBlock*> (node->getProcessor()); block != nullptr && blockId == 0
             && block->isRackspaceSide() && block->isSender())
            blockId = node->nodeID.uid;
    });

    if (blockId == 0)
    {
        const InternalPluginFormat format;
        const auto name = InterBlock::getKindName (true, true);

        for (int i = 0; i < InternalPluginFormat::numDescriptions && blockId == 0; ++i)
            if (auto* d = format.getDescription (i); d != nullptr && d->name == name)
                if (const int id = rackspace.addPlugin (*d); id > 0)
                    blockId = (juce::uint32) id;

        if (blockId != 0)
            showStatusMessage ("Inserted a \"To Global Rackspace\"plugin block", false);
    }

    if (blockId == 0)
    {
        showStatusMessage ("###ff600000'To Global Rackspace' plugin not found", true);
        return false;
    }

    // Reached only with a block at hand, so a failed insertion leaves the widget's old mapping as
    // it was.
    widget.setMappedNode (blockId);
    widget.setMappedParameter (n);
    rackspace.changed();
    return true;
}

/*
 * Gathers a rackspace's graph nodes as name and id pairs, sorts them apart from the fixed first
 * entry and then appends the usable ones.
 */
#include "inspectors/BlockChoices.h"

#include "engine/RackSpace.h"

#include <algorithm>

namespace BlockChoices
{
std::vector<Choice> make (const RackSpace* rackspace)
{
    std::vector<Choice> choices { { noPluginText, noPluginId } };

    if (rackspace == nullptr)
        return choices;

    std::vector<Choice> blocks;
    rackspace->forEachGraphNode ([&] (RackSpace::Node* node)
    {
        blocks.push_back ({ rackspace->blockNames().getNodeName (node), (int) node->nodeID.uid });
    });

    std::stable_sort (blocks.begin(), blocks.end(), [] (const Choice& a, const Choice& b) { return a.name.compare (b.name) < 0; });

    // JUCE combo boxes keep id 0 for "nothing selected", so a block with that id could not be
    // offered as an item.
    for (auto& b : blocks)
        if (b.name.isNotEmpty() && b.id != 0)
            choices.push_back (b);

    return choices;
}
} // namespace BlockChoices

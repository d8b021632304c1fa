#include "engine/FixedBlockKinds.h"

#include "engine/InternalPlugin.h"

KVPluginDescription FixedBlockKinds::readDescription (const juce::XmlElement& processorElement)
{
    KVPluginDescription description;

    for (auto* child : processorElement.getChildIterator())
        if (description.loadFromXml (*child))
            break;

    return description;
}

namespace
{
    /** An inter-rackspace block of one side: the sender has inputs only, the receiver
        outputs only ("To" of one side shares its uid with "From" of the other). */
    bool isInterBlockOfSide (const juce::PluginDescription& description, bool rackspaceSide)
    {
        return description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName)
            && ((description.uniqueId == FixedBlockKinds::interBlockUid (rackspaceSide, true) && description.numInputChannels > 0)
                 || (description.uniqueId == FixedBlockKinds::interBlockUid (rackspaceSide, false) && description.numOutputChannels > 0));
    }
}

bool FixedBlockKinds::isGlobalSideInterBlock (const juce::PluginDescription& description)
{
    return isInterBlockOfSide (description, false);
}

bool FixedBlockKinds::isRackspaceSideInterBlock (const juce::PluginDescription& description)
{
    return isInterBlockOfSide (description, true);
}

bool FixedBlockKinds::isAudioBlock (const juce::PluginDescription& description)
{
    return description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName)
        && description.category == "I/O devices";
}

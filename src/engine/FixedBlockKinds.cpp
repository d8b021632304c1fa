#include "engine/FixedBlockKinds.h"

#include "engine/GlobalRackspace.h"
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
        using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

        return description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName)
            && ((description.uniqueId == InterBlock::getKindUid (rackspaceSide, true) && description.numInputChannels > 0)
                 || (description.uniqueId == InterBlock::getKindUid (rackspaceSide, false) && description.numOutputChannels > 0));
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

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

bool FixedBlockKinds::isGlobalSideInterBlock (const juce::PluginDescription& description)
{
    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

    // "From Rackspaces" shares its uid with "To Global Rackspace", "To Rackspaces" with
    // "From Global Rackspace"; the global side's receiver has outputs, its sender inputs.
    return description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName)
        && ((description.uniqueId == InterBlock::getKindUid (false, false) && description.numOutputChannels > 0)
             || (description.uniqueId == InterBlock::getKindUid (false, true) && description.numInputChannels > 0));
}

bool FixedBlockKinds::isAudioBlock (const juce::PluginDescription& description)
{
    return description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName)
        && description.category == "I/O devices";
}

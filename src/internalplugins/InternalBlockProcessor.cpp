#include "InternalBlockProcessor.h"

InternalBlockProcessor::InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description)
    : InternalPlugin (ioLayouts), blockDescription (description)
{
}

void InternalBlockProcessor::describe (juce::PluginDescription& d, const juce::String& name, const BlockDescription& block)
{
    d.name = name;
    d.descriptiveName = block.descriptiveName;
    d.pluginFormatName = formatName;
    d.category = block.category;
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = block.identifier;
    d.uniqueId = d.deprecatedUid = block.uniqueId;
    d.isInstrument = false;
    d.numInputChannels = block.numInputChannels;
    d.numOutputChannels = block.numOutputChannels;
    d.hasSharedContainer = false;
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
}

void InternalBlockProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    describe (d, getName(), blockDescription);
}

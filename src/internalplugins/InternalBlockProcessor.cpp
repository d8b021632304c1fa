#include "InternalBlockProcessor.h"

InternalBlockProcessor::InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description)
    : InternalPlugin (ioLayouts), blockDescription (description)
{
}

void InternalBlockProcessor::describe (juce::PluginDescription& d, const juce::String& name, const BlockDescription& block)
{
    InternalPlugin::describe (d, name, block.descriptiveName, block.category, block.identifier,
                              block.uniqueId, block.numInputChannels, block.numOutputChannels,
                              block.isInstrument);
}

void InternalBlockProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    describe (d, getName(), blockDescription);
}

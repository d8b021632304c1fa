/*
 * Gives the internal blocks their shared answers, drawn from the two constant records handed to
 * the constructor. State travels through one XML element: saving creates it and lets writeState
 * fill it, loading checks its name and lets readState take it. The open editor is kept for the
 * message thread, with an atomic flag beside it that other threads may read.
 */
#include "InternalBlockProcessor.h"

#include "base/XmlFileReader.h"

// Delegates with default traits, so stateTag is null here: a block built this way must override
// both state functions, which assert on a null tag.
InternalBlockProcessor::InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description)
    : InternalBlockProcessor (ioLayouts, description, BlockTraits())
{
}

InternalBlockProcessor::InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description,
                                                const BlockTraits& traits)
    : InternalPlugin (ioLayouts), blockDescription (description), blockTraits (traits)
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

void InternalBlockProcessor::setOpenEditor (juce::AudioProcessorEditor* editor)
{
    openEditor = editor;
    // The flag mirrors the pointer because updateOpenEditor and postToActiveEditor test it from
    // other threads, where the pointer itself must not be touched.
    editorOpen = editor != nullptr;
}

void InternalBlockProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), sampleRate, maximumBlockSize);
}

void InternalBlockProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    jassert (blockTraits.stateTag != nullptr);   // a block without a state tag saves its own state

    juce::XmlElement state (blockTraits.stateTag);
    writeState (state);
    copyXmlToBinary (state, destData);
}

void InternalBlockProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    jassert (blockTraits.stateTag != nullptr);

    // A negative size is raised to 0 first; cast straight to size_t it would become a huge length.
    const auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (blockTraits.stateTag))
        readState (*xml);
}

void InternalBlockProcessor::writeState (juce::XmlElement&) const {}
void InternalBlockProcessor::readState (const juce::XmlElement&) {}

// The toolkit marks the per-channel names deprecated in favour of bus layouts; the
// wiring view still shows them on the pins.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

const juce::String InternalBlockProcessor::getInputChannelName (int channelIndex) const
{
    // The traits' name stands for every channel, so channelIndex matters only in the fallback.
    return blockTraits.midiInputName != nullptr ? juce::String (blockTraits.midiInputName)
                                                : InternalPlugin::getInputChannelName (channelIndex);
}

const juce::String InternalBlockProcessor::getOutputChannelName (int channelIndex) const
{
    return blockTraits.midiOutputName != nullptr ? juce::String (blockTraits.midiOutputName)
                                                 : InternalPlugin::getOutputChannelName (channelIndex);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

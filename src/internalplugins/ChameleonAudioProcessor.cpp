/*
 * Builds a block's buses from the channel counts of a plug-in description and keeps that
 * description, the XML element and the state bytes as they were handed over. The bytes are held
 * without being parsed here.
 */
#include "internalplugins/ChameleonAudioProcessor.h"

juce::AudioProcessor::BusesProperties ChameleonAudioProcessor::busesOf (const juce::PluginDescription& d)
{
    BusesProperties buses;

    // A count of 0 or less adds no bus, so 0 in and 2 out gives an output bus alone.
    if (d.numInputChannels > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (d.numInputChannels), true);

    if (d.numOutputChannels > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (d.numOutputChannels), true);

    return buses;
}

ChameleonAudioProcessor::ChameleonAudioProcessor (const juce::PluginDescription& d, bool waitingToLoad,
                                                  std::unique_ptr<juce::XmlElement> processorElement)
    : InternalPlugin (busesOf (d)),
      loading (waitingToLoad ? 1 : 0),
      description (d),
      element (std::move (processorElement))
{
}

ChameleonAudioProcessor::~ChameleonAudioProcessor() = default;

void ChameleonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size is taken as 0, which empties the kept state.
    state.replaceAll (data, (size_t) juce::jmax (0, sizeInBytes));
}

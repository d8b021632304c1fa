#include "engine/ChameleonAudioProcessor.h"

juce::AudioProcessor::BusesProperties ChameleonAudioProcessor::busesOf (const juce::PluginDescription& d)
{
    BusesProperties buses;

    // The counts come from a file: keep them within what a block may have.
    const int numIns = juce::jlimit (0, maxChannels, d.numInputChannels);
    const int numOuts = juce::jlimit (0, maxChannels, d.numOutputChannels);

    if (numIns > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (numIns), true);

    if (numOuts > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (numOuts), true);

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
    state.replaceAll (data, (size_t) juce::jmax (0, sizeInBytes));
}

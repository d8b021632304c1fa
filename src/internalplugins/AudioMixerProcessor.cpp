#include "internalplugins/AudioMixerProcessor.h"
#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"

#include "engine/InternalPluginRegistry.h"

juce::AudioProcessor::BusesProperties AudioMixerProcessor::mixerBuses (int channels)
{
    BusesProperties buses;

    for (int i = 0; i < channels / 2; ++i)
        buses = buses.withInput ("Input " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);

    for (int i = 0; i < channels / 2; ++i)
        buses = buses.withOutput ("Output " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);

    return buses;
}

int AudioMixerProcessor::channelsForVariant (int v)
{
    static const int counts[] = { 8, 16, 4, 20, 24, 32 };
    return counts[juce::jlimit (0, 5, v)];
}

AudioMixerProcessor::AudioMixerProcessor (int v)
    : InternalPlugin (mixerBuses (channelsForVariant (v))),
      variant (juce::jlimit (0, 5, v)),
      numChannels (channelsForVariant (v))
{
    for (int i = 0; i < numChannels; ++i)
        addHostedParameter (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("volume" + juce::String (i + 1), 1),
                                                                         "Channel " + juce::String (i + 1) + " Volume",
                                                                         0.0f, 1.0f, 1.0f));
}

AudioMixerProcessor::~AudioMixerProcessor() = default;

const juce::String AudioMixerProcessor::getName() const
{
    return "Audio Mixer (" + juce::String (numChannels) + "ch)";
}

void AudioMixerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto& params = getParameters();

    for (int c = 0; c < buffer.getNumChannels() && c < params.size(); ++c)
        buffer.applyGain (c, 0, buffer.getNumSamples(), params.getUnchecked (c)->getValue());

    midi.clear();
}

void AudioMixerProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (DocumentNames::mixer);
    const auto& params = getParameters();

    for (int i = 0; i < params.size(); ++i)
        xml.setAttribute ("v" + juce::String (i), (double) params.getUnchecked (i)->getValue());

    copyXmlToBinary (xml, destData);
}

void AudioMixerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr || ! xml->hasTagName (DocumentNames::mixer))
        return;

    const auto& params = getParameters();

    for (int i = 0; i < params.size(); ++i)
        if (xml->hasAttribute ("v" + juce::String (i)))
            params.getUnchecked (i)->setValueNotifyingHost ((float) xml->getDoubleAttribute ("v" + juce::String (i)));
}

void AudioMixerProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.descriptiveName = "Audio Mixer";
    d.pluginFormatName = formatName;
    d.category = "Audio Mixer";
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = InternalPluginRegistry::audioMixerIdentifier;
    d.uniqueId = d.deprecatedUid = 4242;
    d.isInstrument = false;
    d.numInputChannels = getTotalNumInputChannels();
    d.numOutputChannels = getTotalNumOutputChannels();
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
    d.hasSharedContainer = false;
}

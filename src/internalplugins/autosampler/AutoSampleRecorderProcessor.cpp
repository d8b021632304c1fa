#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"

#include "internalplugins/autosampler/AutoSampleRecorderEditor.h"

AutoSampleRecorderProcessor::AutoSampleRecorderProcessor()
    : InternalPlugin (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    bypassable = false;
}

AutoSampleRecorderProcessor::~AutoSampleRecorderProcessor() = default;

void AutoSampleRecorderProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
}

void AutoSampleRecorderProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();

    if (buffer.getNumChannels() > 0)
        recorder.addBlock (buffer, 0);
}

juce::AudioProcessorEditor* AutoSampleRecorderProcessor::createEditor()
{
    return new AutoSampleRecorderEditor (*this);
}

void AutoSampleRecorderProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = "Auto Sampler Recorder";
    d.descriptiveName = "AutoSampleRecorderPlugin";
    d.pluginFormatName = formatName;
    d.category = "System and Miscellaneous";
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = "4245519";
    d.uniqueId = d.deprecatedUid = 4245628;
    d.isInstrument = false;
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
    d.hasSharedContainer = false;
}

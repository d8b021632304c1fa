/*
 * Feeds the audio arriving at its stereo input to the recorder member, block by block. Nothing
 * here starts or stops a recording: the generator block opens the file and switches the recorder's
 * state from the message thread, while processBlock just keeps delivering.
 */
#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"

#include "internalplugins/autosampler/AutoSampleRecorderEditor.h"

namespace
{
    const InternalBlockProcessor::BlockDescription description { "AutoSampleRecorderPlugin", "System and Miscellaneous", "4245519", 4245628, 2, 2, true, true };
}

AutoSampleRecorderProcessor::AutoSampleRecorderProcessor()
    : InternalBlockProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                               .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                              description)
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

    // Buffers without channels are skipped. This block does not clear the audio, so its input
    // carries on to the output.
    if (buffer.getNumChannels() > 0)
        recorder.addBlock (buffer, 0);
}

juce::AudioProcessorEditor* AutoSampleRecorderProcessor::createEditor()
{
    return new AutoSampleRecorderEditor (*this);
}


#include "internalplugins/AudioMixerEditor.h"

#include "internalplugins/AudioMixerChannelComponent.h"
#include "internalplugins/AudioMixerProcessor.h"

AudioMixerEditor::AudioMixerEditor (AudioMixerProcessor& b)
    : juce::AudioProcessorEditor (b), block (b)
{
    const int n = block.getNumStrips();

    for (int i = 0; i < n; ++i)
        addAndMakeVisible (strips.add (new AudioMixerChannelComponent (block, i + 1)));

    block.setOpenEditor (this);
    setSize (juce::jmax (1, n) * AudioMixerChannelComponent::stripWidth, AudioMixerChannelComponent::stripHeight);
}

AudioMixerEditor::~AudioMixerEditor()
{
    stopTimer();
    block.setOpenEditor (nullptr);
    strips.clear();
}

void AudioMixerEditor::parameterChanged (int parameterIndex, float value)
{
    if (auto* strip = strips[parameterIndex / AudioMixerProcessor::kindsPerStrip])
        strip->showParameter (parameterIndex % AudioMixerProcessor::kindsPerStrip, value);
}

void AudioMixerEditor::updateMeters()
{
    for (int i = 0; i < strips.size(); ++i)
        strips[i]->showLevels (block.getLeftLevel (i), block.getRightLevel (i));
}

void AudioMixerEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void AudioMixerEditor::resized()
{
    for (int i = 0; i < strips.size(); ++i)
        strips[i]->setBounds (i * AudioMixerChannelComponent::stripWidth, 0,
                              AudioMixerChannelComponent::stripWidth, AudioMixerChannelComponent::stripHeight);
}

void AudioMixerEditor::visibilityChanged()
{
    if (isVisible())
        startTimer (50);
    else
        stopTimer();
}

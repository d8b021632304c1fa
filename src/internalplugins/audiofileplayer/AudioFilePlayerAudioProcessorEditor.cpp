/*
 * Wraps the player's main component in a plugin editor: the constructor shows it, starts its 100
 * ms timer and copies its size, so the child decides how large the editor is and resized just pins
 * it to the top left corner.
 */
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessorEditor.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"

AudioFilePlayerAudioProcessorEditor::AudioFilePlayerAudioProcessorEditor (AudioFilePlayerAudioProcessor& p)
    : juce::AudioProcessorEditor (p), block (p), main (std::make_unique<MainAudioFilePlayerComponent> (p))
{
    addAndMakeVisible (*main);
    main->startTimer (100);
    setSize (main->getWidth(), main->getHeight());
}

AudioFilePlayerAudioProcessorEditor::~AudioFilePlayerAudioProcessorEditor()
{
    main.reset();
}

void AudioFilePlayerAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void AudioFilePlayerAudioProcessorEditor::resized()
{
    main->setTopLeftPosition (0, 0);
}

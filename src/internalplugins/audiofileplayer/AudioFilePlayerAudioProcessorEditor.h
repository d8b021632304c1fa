#pragma once

#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The Audio File Player's editor window content: the MainAudioFilePlayerComponent
    at its own size (which changes with click generation), its timer running while the
    editor exists.

    Threads: message thread.
*/
class AudioFilePlayerAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit AudioFilePlayerAudioProcessorEditor (AudioFilePlayerAudioProcessor& block);
    ~AudioFilePlayerAudioProcessorEditor() override;

    MainAudioFilePlayerComponent& getMainComponent() noexcept   { return *main; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    AudioFilePlayerAudioProcessor& block;
    std::unique_ptr<MainAudioFilePlayerComponent> main;
};

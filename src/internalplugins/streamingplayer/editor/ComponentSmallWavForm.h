#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class StreamingAudioFilePlayerProcessor;

/**
    The overview strip's waveform: the whole current track, from its own thumbnail in
    the player's overview cache.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread.
*/
class ComponentSmallWavForm : public juce::Component,
                              private juce::ChangeListener
{
public:
    ComponentSmallWavForm (StreamingAudioFilePlayerProcessor& processor, juce::AudioThumbnailCache& cache);
    ~ComponentSmallWavForm() override;

    void paint (juce::Graphics& g) override;
    void setFile (const juce::File& file);
    juce::AudioThumbnail& getThumbnail() noexcept   { return thumbnail; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { repaint(); }

    StreamingAudioFilePlayerProcessor& processor;
    juce::AudioThumbnail thumbnail;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentSmallWavForm)
};

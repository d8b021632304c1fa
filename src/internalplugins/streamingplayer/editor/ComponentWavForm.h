#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class StreamingAudioFilePlayerProcessor;
class WaveformViewRange;

/**
    The big waveform of the streaming player's editor: the visible span of the current
    track drawn from its thumbnail (500 source samples a point, kept in the player's
    thumbnail cache so that a recent track is not scanned again), under a dark band that
    the overlay's time ruler covers. "No File Loaded" without a readable track.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread.
*/
class ComponentWavForm : public juce::Component,
                         private juce::ChangeListener
{
public:
    ComponentWavForm (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange,
                      juce::AudioThumbnailCache& cache);
    ~ComponentWavForm() override;

    void paint (juce::Graphics& g) override;

    /** Reads the file into the thumbnail (from the cache when it was read before); an
        empty file clears it. */
    void setFile (const juce::File& file);

    juce::AudioThumbnail& getThumbnail() noexcept   { return thumbnail; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { repaint(); }

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    juce::AudioThumbnail thumbnail;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWavForm)
};

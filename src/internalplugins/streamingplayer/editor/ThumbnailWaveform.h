#pragma once

#include "internalplugins/streamingplayer/editor/WaveformPictureMaker.h"

#include <juce_audio_utils/juce_audio_utils.h>

class StreamingAudioFilePlayerProcessor;

/**
    What the player's two waveforms share: the current track's thumbnail (from the
    player's cache), the picture maker that draws it on the "peaks" thread, and the
    picture shown. A new file clears the thumbnail and the pictures; the thumbnail's
    progress, a new size and the maker's ready pictures ask for a picture again or
    repaint. What a waveform shows (its view, how it asks for a picture and how it
    paints it) is its own.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread, the
    pictures are made on the maker's thread.
*/
class ThumbnailWaveform : public juce::Component,
                          protected juce::ChangeListener,
                          private juce::AsyncUpdater
{
public:
    ThumbnailWaveform (StreamingAudioFilePlayerProcessor& processor, juce::AudioThumbnailCache& cache,
                       int samplesPerThumbnailPoint, WaveformPictureMaker::Painter painter);
    ~ThumbnailWaveform() override;

    /** Reads the file into the thumbnail (from the cache when it was read before); an
        empty file clears it. */
    void setFile (const juce::File& file);

    juce::AudioThumbnail& getThumbnail() noexcept   { return thumbnail; }

    void resized() override;

protected:
    /** Asks the maker for the picture the waveform wants now, when it has none coming. */
    virtual void requestPicture() = 0;

    /** Takes the maker's ready picture when it is of the current file. */
    void takeReadyPicture();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    StreamingAudioFilePlayerProcessor& processor;
    juce::AudioThumbnail thumbnail;
    juce::File file;
    int generation = 0;
    WaveformPictureMaker maker;
    WaveformPictureMaker::Picture shown;
    juce::Image stretched;    // the last picture stretched to another size or span, until the new one is there

private:
    void handleAsyncUpdate() override   { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailWaveform)
};

#pragma once

#include "internalplugins/streamingplayer/editor/ThumbnailWaveform.h"

/**
    The overview strip's waveform: the whole current track, from its own thumbnail in
    the player's overview cache. Like the big waveform its picture is made on the
    "peaks" thread whenever the size, the file, the length or the thumbnail's progress
    changed, and the message thread only copies the ready one (meanwhile the previous
    picture of the track, stretched to the new size or length); a track so short that
    a column holds fewer samples than a thumbnail point gets its exact levels read from
    the file.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread, the
    pictures are made on the maker's thread.
*/
class ComponentSmallWavForm : public ThumbnailWaveform
{
public:
    ComponentSmallWavForm (StreamingAudioFilePlayerProcessor& processor, juce::AudioThumbnailCache& cache);
    ~ComponentSmallWavForm() override;

    void paint (juce::Graphics& g) override;

    /** The picture shown now (the latest ready one is taken first); invalid while
        there is none. */
    juce::Image getPicture();

    /** Whether the picture shown is the one of the current size, length and progress. */
    bool isPictureCurrent();

private:
    WaveformPictureMaker::Request currentView() const;
    void requestPicture() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentSmallWavForm)
};

#pragma once

#include "internalplugins/streamingplayer/editor/WaveformPeakReader.h"
#include "internalplugins/streamingplayer/editor/WaveformPeaks.h"

#include <juce_audio_utils/juce_audio_utils.h>

class StreamingAudioFilePlayerProcessor;

/**
    The overview strip's waveform: the whole current track, from its own thumbnail in
    the player's overview cache. Like the big waveform it keeps its picture in an image
    made again only when the size, the file, the length or the thumbnail's progress
    changed; a track so short that a column holds fewer samples than a thumbnail point
    gets its exact levels from the "peaks" thread.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread, the
    exact levels by the reader's thread.
*/
class ComponentSmallWavForm : public juce::Component,
                              private juce::ChangeListener,
                              private juce::AsyncUpdater
{
public:
    ComponentSmallWavForm (StreamingAudioFilePlayerProcessor& processor, juce::AudioThumbnailCache& cache);
    ~ComponentSmallWavForm() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void setFile (const juce::File& file);
    juce::AudioThumbnail& getThumbnail() noexcept   { return thumbnail; }

    /** The picture the next paint copies, made first when it is out of date. */
    const juce::Image& getPicture();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { repaint(); }
    void handleAsyncUpdate() override                                  { repaint(); }

    StreamingAudioFilePlayerProcessor& processor;
    juce::AudioThumbnail thumbnail;
    juce::File file;
    int generation = 0;
    WaveformPeaks peaks;
    WaveformPeakReader exactReader;
    juce::Image picture;
    juce::String pictureKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentSmallWavForm)
};

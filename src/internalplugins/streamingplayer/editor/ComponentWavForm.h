#pragma once

#include "internalplugins/streamingplayer/editor/WaveformPeakReader.h"
#include "internalplugins/streamingplayer/editor/WaveformPeaks.h"

#include <juce_audio_utils/juce_audio_utils.h>

class StreamingAudioFilePlayerProcessor;
class WaveformViewRange;

/**
    The big waveform of the streaming player's editor: the visible span of the current
    track drawn from its thumbnail (500 source samples a point, kept in the player's
    thumbnail cache so that a recent track is not scanned again), under a dark band that
    the overlay's time ruler covers. "No File Loaded" without a readable track.

    The picture is kept in an image of the component's size and made again only when
    the span, the size, the file or the thumbnail's progress changed: the overlay's
    repaints (cursor, markers, ruler) only copy it. It is made from each pixel column's
    levels (WaveformPeaks); a span finer than the thumbnail's points shows the
    thumbnail's levels until the exact ones have been read from the file on the
    "peaks" thread.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread, the
    finer levels by the reader's thread.
*/
class ComponentWavForm : public juce::Component,
                         private juce::ChangeListener,
                         private juce::AsyncUpdater
{
public:
    ComponentWavForm (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange,
                      juce::AudioThumbnailCache& cache);
    ~ComponentWavForm() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the file into the thumbnail (from the cache when it was read before); an
        empty file clears it. */
    void setFile (const juce::File& file);

    juce::AudioThumbnail& getThumbnail() noexcept   { return thumbnail; }

    /** The picture the next paint copies, made first when it is out of date. */
    const juce::Image& getPicture();

    /** Whether the picture holds levels read from the file rather than the thumbnail's. */
    bool isShowingExactLevels() const noexcept       { return showingExact; }

private:
    struct PictureKey
    {
        int width = 0, height = 0, channels = 0, generation = -1;
        float start = 0.0f, end = 0.0f;
        juce::int64 samplesRead = -1;
        bool exact = false;

        bool operator== (const PictureKey& o) const noexcept
        {
            return width == o.width && height == o.height && channels == o.channels && generation == o.generation
                && start == o.start && end == o.end && samplesRead == o.samplesRead && exact == o.exact;
        }
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override   { repaint(); }
    void handleAsyncUpdate() override                                  { repaint(); }
    void makePicture (const PictureKey& key);

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    juce::AudioThumbnail thumbnail;
    juce::File file;
    int generation = 0;
    WaveformPeaks peaks;
    WaveformPeakReader exactReader;
    juce::Image picture;
    PictureKey pictureKey;
    bool showingExact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWavForm)
};

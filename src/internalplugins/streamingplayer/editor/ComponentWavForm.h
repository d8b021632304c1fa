#pragma once

#include "internalplugins/streamingplayer/editor/ThumbnailWaveform.h"

class WaveformViewRange;

/**
    The big waveform of the streaming player's editor: the visible span of the current
    track drawn from its thumbnail (500 source samples a point, kept in the player's
    thumbnail cache so that a recent track is not scanned again), under a dark band that
    the overlay's time ruler covers. "No File Loaded" without a readable track.

    The picture is made on the "peaks" thread (WaveformPictureMaker) whenever the span,
    the size, the file or the thumbnail's progress changed, a quarter of the view wider
    on each side at the same scale, so that panning copies another part of it while the
    next one is made; the message thread only copies the ready picture. Until it is
    there the previous picture of the track stays shown, stretched when the zoom or the
    size changed so that each column still shows its time. It is drawn from each pixel column's levels (WaveformPeaks); a
    span finer than the thumbnail's points shows the thumbnail's levels until the exact
    ones have been read from the file.

    Threads: message thread; the thumbnail is filled by JUCE's thumbnail thread, the
    pictures are made on the maker's thread.
*/
class ComponentWavForm : public ThumbnailWaveform
{
public:
    ComponentWavForm (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange,
                      juce::AudioThumbnailCache& cache);
    ~ComponentWavForm() override;

    void paint (juce::Graphics& g) override;

    /** The part of the picture the component shows now (the latest ready picture is
        taken first); invalid while there is none. */
    juce::Image getPicture();

    /** Whether the picture shown is the one of the current span, size and progress. */
    bool isPictureCurrent();

    /** Whether the picture holds levels read from the file rather than the thumbnail's. */
    bool isShowingExactLevels() const noexcept       { return shown.exact; }

private:
    /** What the component would show now, as a request for a picture of just the view. */
    WaveformPictureMaker::Request currentView() const;

    /** Where the view's first column lies in a picture of the same track, size and
        scale (false when it is another one). */
    static bool placeIn (const WaveformPictureMaker::Request& picture, const WaveformPictureMaker::Request& view, double& offset);

    void requestPicture() override;

    WaveformViewRange& viewRange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWavForm)
};

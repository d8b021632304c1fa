/*
 * Shows the whole track as one small waveform picture, drawn elsewhere and collected when ready.
 * currentView() describes the picture that is needed now; painting requests it, takes over any
 * finished one, and compares the two. Until they match in size and length, the older picture is
 * stretched to fit.
 */
#include "internalplugins/streamingplayer/editor/ComponentSmallWavForm.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

namespace
{
    constexpr int samplesPerThumbnailPoint = 500;
    const juce::Colour background (0xff202020), ink (0xff43d996);

    /** A picture of the whole track, made on the maker's thread. */
    void paintPicture (juce::Image& image, const WaveformPeaks& peaks)
    {
        WaveformPeaks::fillArea (image, image.getBounds(), background);
        peaks.draw (image, { 0, 5, image.getWidth(), image.getHeight() - 10 }, ink);
    }
}

ComponentSmallWavForm::ComponentSmallWavForm (StreamingAudioFilePlayerProcessor& p, juce::AudioThumbnailCache& cache)
    : ThumbnailWaveform (p, cache, samplesPerThumbnailPoint, paintPicture)
{
}

ComponentSmallWavForm::~ComponentSmallWavForm() = default;

WaveformPictureMaker::Request ComponentSmallWavForm::currentView() const
{
    WaveformPictureMaker::Request v;
    const double length = processor.getStreamer().getLengthSeconds();
    v.file = file;
    v.generation = generation;
    v.start = 0.0;
    v.end = length;
    v.columns = getWidth();
    v.height = getHeight();
    // Zero channels stands for nothing to draw; requestPicture(), isPictureCurrent() and paint()
    // all test for it.
    v.channels = length > 0.0 && file != juce::File() ? thumbnail.getNumChannels() : 0;
    v.samplesRead = thumbnail.getNumSamplesFinished();

    const double thumbnailLength = thumbnail.getTotalLength();
    // The sample rate follows from samples over seconds once the thumbnail is complete; until then
    // 48000 is assumed.
    const double rate = thumbnail.isFullyLoaded() && thumbnailLength > 0.0 ? (double) v.samplesRead / thumbnailLength : 48000.0;
    // True when a column covers fewer samples than one thumbnail point. At 48000, 10 seconds over
    // 1000 columns is 480 samples each, so exact data is wanted; 11 seconds gives 528 and the
    // thumbnail will do.
    v.wantExact = v.channels > 0 && v.columns > 0 && length * rate / v.columns < samplesPerThumbnailPoint;
    return v;
}

void ComponentSmallWavForm::requestPicture()
{
    const auto view = currentView();

    if (view.channels > 0 && view.columns > 0 && view.height > 0)
        maker.request (view);
}

bool ComponentSmallWavForm::isPictureCurrent()
{
    takeReadyPicture();
    const auto view = currentView();
    // With nothing to draw there is nothing to wait for, so that counts as current.
    return view.channels <= 0 || (shown.isValid() && shown.request == view);
}

juce::Image ComponentSmallWavForm::getPicture()
{
    takeReadyPicture();
    return shown.image;
}

void ComponentSmallWavForm::paint (juce::Graphics& g)
{
    requestPicture();
    takeReadyPicture();
    const auto view = currentView();
    const auto& made = shown.request;

    // Writing the length test as a negated comparison also catches a length that is not a number.
    if (view.channels <= 0 || ! shown.isValid() || made.columns <= 0 || made.height <= 0 || ! (view.end > 0.0))
    {
        g.fillAll (background);
        return;
    }

    // The track's picture; until the one of a new size or length is there, the previous
    // one stretched so that each column shows its time.
    if (made.columns == view.columns && made.height == view.height && made.end == view.end)
    {
        g.drawImageAt (shown.image, 0, 0);
        return;
    }

    // The buffer is kept between repaints and replaced only when the size changes.
    if (stretched.getWidth() != view.columns || stretched.getHeight() != view.height)
        stretched = juce::Image (juce::Image::RGB, view.columns, view.height, false);

    // The scale is the old picture's seconds per column over the new one's. A picture of 60
    // seconds in 1000 columns shown in 500 gives 0.06 / 0.12 = 0.5, half a new column for each old
    // one.
    WaveformPeaks::stretch (shown.image, stretched, 0.0, (made.end / made.columns) / (view.end / view.columns), background);
    g.drawImageAt (stretched, 0, 0);
}

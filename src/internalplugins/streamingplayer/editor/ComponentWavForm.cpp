#include "internalplugins/streamingplayer/editor/ComponentWavForm.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

#include <cmath>

namespace
{
    /** The thumbnail's resolution: finer spans read the file for their exact levels. */
    constexpr double samplesPerThumbnailPoint = 500.0;

    const juce::Colour background (0xff202020), ink (0xff43d996), rulerBand (0xff080808), rulerEdge (0xff0c0b0b);

    /** The dark band under the overlay's ruler, its lower edge a shade lighter. */
    void fillRulerBand (juce::Graphics& g, int width)
    {
        g.setColour (rulerBand);
        g.fillRect (0, 0, width, 24);
        g.setColour (rulerEdge);
        g.fillRect (0, 24, width, 2);
    }

    /** A picture of the waveform, made on the maker's thread. */
    void paintPicture (juce::Image& image, const WaveformPeaks& peaks)
    {
        const int w = image.getWidth(), h = image.getHeight();
        WaveformPeaks::fillArea (image, image.getBounds(), background);
        peaks.draw (image, { 0, 31, w, h - 36 }, ink);
        WaveformPeaks::fillArea (image, { 0, 0, w, 24 }, rulerBand);
        WaveformPeaks::fillArea (image, { 0, 24, w, 2 }, rulerEdge);
    }
}

ComponentWavForm::ComponentWavForm (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range, juce::AudioThumbnailCache& cache)
    : ThumbnailWaveform (p, cache, (int) samplesPerThumbnailPoint, paintPicture), viewRange (range)
{
    viewRange.rangeBroadcaster.addChangeListener (this);
}

ComponentWavForm::~ComponentWavForm()
{
    viewRange.rangeBroadcaster.removeChangeListener (this);
}

WaveformPictureMaker::Request ComponentWavForm::currentView() const
{
    WaveformPictureMaker::Request v;
    v.file = file;
    v.generation = generation;
    v.start = viewRange.getStart();
    v.end = viewRange.getEnd();
    v.columns = getWidth();
    v.height = getHeight();
    v.channels = file != juce::File() ? thumbnail.getNumChannels() : 0;
    v.samplesRead = thumbnail.getNumSamplesFinished();

    // The file's rate is known once the thumbnail has read it all; until then the
    // usual 48 kHz is assumed.
    const double length = thumbnail.getTotalLength();
    const double rate = thumbnail.isFullyLoaded() && length > 0.0 ? (double) v.samplesRead / length : 48000.0;
    v.wantExact = v.channels > 0 && v.columns > 0 && (v.end - v.start) * rate / v.columns < samplesPerThumbnailPoint;
    return v;
}

bool ComponentWavForm::placeIn (const WaveformPictureMaker::Request& picture, const WaveformPictureMaker::Request& view, double& offset)
{
    if (picture.file != view.file || picture.generation != view.generation || picture.height != view.height
        || picture.channels != view.channels || picture.columns <= 0 || view.columns <= 0)
        return false;

    const double scale = (view.end - view.start) / view.columns;
    const double pictureScale = (picture.end - picture.start) / picture.columns;

    if (! (scale > 0.0) || std::abs (pictureScale - scale) > 1.0e-6 * scale)
        return false;

    offset = (view.start - picture.start) / scale;
    return true;
}

void ComponentWavForm::requestPicture()
{
    const auto view = currentView();

    if (view.channels <= 0 || view.columns <= 0 || view.height <= 0)
        return;

    // The picture asked for last still does when it has the view's progress and holds
    // the view with an eighth of its margin to spare on either side.
    WaveformPictureMaker::Request last;
    double offset = 0.0;

    if (maker.getRequested (last) && last.samplesRead == view.samplesRead && last.wantExact == view.wantExact
        && placeIn (last, view, offset))
    {
        const double spare = (last.columns - view.columns) / 8.0;

        if (offset >= spare - 0.5 && offset <= last.columns - view.columns - spare + 0.5)
            return;
    }

    const int margin = view.columns / 4;
    const double scale = (view.end - view.start) / view.columns;
    auto wanted = view;
    wanted.columns = view.columns + 2 * margin;
    wanted.start = view.start - margin * scale;
    wanted.end = view.end + margin * scale;
    maker.request (wanted);
}

bool ComponentWavForm::isPictureCurrent()
{
    takeReadyPicture();
    const auto view = currentView();

    if (view.channels <= 0)
        return true;

    double offset = 0.0;
    return shown.isValid() && shown.request.samplesRead == view.samplesRead && shown.request.wantExact == view.wantExact
        && placeIn (shown.request, view, offset) && offset >= -0.5 && offset <= shown.request.columns - view.columns + 0.5;
}

juce::Image ComponentWavForm::getPicture()
{
    takeReadyPicture();
    double offset = 0.0;

    if (! shown.isValid() || ! placeIn (shown.request, currentView(), offset))
        return {};

    const juce::Rectangle<int> visible ((int) std::lround (offset), 0, getWidth(), getHeight());
    return shown.image.getClippedImage (visible.getIntersection (shown.image.getBounds()));
}

void ComponentWavForm::paint (juce::Graphics& g)
{
    requestPicture();
    takeReadyPicture();
    const auto view = currentView();
    const int w = getWidth(), h = getHeight();
    const auto fillBackground = [&]
    {
        g.fillAll (background);

        if (view.channels <= 0)
        {
            g.setColour (juce::Colour (0xff6d6d6d));
            g.setFont (StreamingLabelLookAndFeel::font (15.0f));
            g.drawFittedText ("No File Loaded", 0, 0, w, h, juce::Justification::centred, 1);
        }

        fillRulerBand (g, w);
    };

    if (view.channels <= 0 || ! shown.isValid() || shown.request.generation != generation || w <= 0)
    {
        fillBackground();
        return;
    }

    // The picture at its place when it has the view's scale and height: a plain copy.
    const auto& made = shown.request;
    double offset = 0.0;

    if (placeIn (made, view, offset))
    {
        const int x = (int) std::lround (offset);

        if (x < 0 || x + w > made.columns)
            fillBackground();

        g.drawImageAt (shown.image, -x, 0);
        return;
    }

    // Another zoom or size, until its picture is there: the previous one stretched so
    // that each column shows its time (a few zoom steps at most: stretched further it
    // would show a handful of wide blocks).
    const double scale = (view.end - view.start) / view.columns, madeScale = (made.end - made.start) / made.columns;
    constexpr double furthestStretch = 8.0;

    if (! (scale > 0.0) || ! (madeScale > 0.0) || made.height <= 0
        || madeScale / scale > furthestStretch || scale / madeScale > furthestStretch)
    {
        fillBackground();
        return;
    }

    if (stretched.getWidth() != w || stretched.getHeight() != h)
        stretched = juce::Image (juce::Image::RGB, w, h, false);

    WaveformPeaks::stretch (shown.image, stretched, (made.start - view.start) / scale, madeScale / scale, background);
    g.drawImageAt (stretched, 0, 0);
}

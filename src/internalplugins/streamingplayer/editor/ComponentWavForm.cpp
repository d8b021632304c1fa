#include "internalplugins/streamingplayer/editor/ComponentWavForm.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

namespace
{
    /** The thumbnail's resolution: finer spans read the file for their exact levels. */
    constexpr double samplesPerThumbnailPoint = 500.0;
}

ComponentWavForm::ComponentWavForm (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range, juce::AudioThumbnailCache& cache)
    : processor (p), viewRange (range), thumbnail ((int) samplesPerThumbnailPoint, p.getFormatManager(), cache),
      exactReader (p.getFormatManager(), [this] { triggerAsyncUpdate(); })
{
    setOpaque (true);
    thumbnail.addChangeListener (this);
}

ComponentWavForm::~ComponentWavForm()
{
    thumbnail.removeChangeListener (this);
}

void ComponentWavForm::setFile (const juce::File& newFile)
{
    thumbnail.clear();
    exactReader.reset();
    file = newFile.existsAsFile() ? newFile : juce::File();
    ++generation;

    if (file != juce::File())
        thumbnail.setSource (new juce::FileInputSource (file));

    repaint();
}

const juce::Image& ComponentWavForm::getPicture()
{
    PictureKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.channels = thumbnail.getNumChannels();
    key.generation = generation;
    key.start = viewRange.getStart();
    key.end = viewRange.getEnd();
    key.samplesRead = thumbnail.getNumSamplesFinished();

    // A span finer than the thumbnail: the exact levels when the reader has them, the
    // thumbnail's meanwhile (and the reader is asked for them).
    // The file's rate is known once the thumbnail has read it all; until then the
    // usual 48 kHz is assumed.
    const double length = thumbnail.getTotalLength();
    const double rate = thumbnail.isFullyLoaded() && length > 0.0 ? (double) key.samplesRead / length : 48000.0;
    const bool fine = key.channels > 0 && key.width > 0 && file != juce::File()
                   && (double) (key.end - key.start) * rate / key.width < samplesPerThumbnailPoint;

    if (fine)
    {
        WaveformPeaks exact;

        if (exactReader.take (file, key.start, key.end, key.width, exact))
        {
            key.exact = true;

            if (! (key == pictureKey))
            {
                peaks = std::move (exact);
                makePicture (key);
            }

            return picture;
        }

        exactReader.request (file, key.start, key.end, key.width);
    }

    key.exact = false;

    if (! (key == pictureKey))
    {
        peaks.fillFromThumbnail (thumbnail, key.start, key.end, key.width);
        makePicture (key);
    }

    return picture;
}

void ComponentWavForm::makePicture (const PictureKey& key)
{
    const int w = key.width, h = key.height;
    pictureKey = key;
    showingExact = key.exact;

    if (w <= 0 || h <= 0)
    {
        picture = {};
        return;
    }

    if (picture.getWidth() != w || picture.getHeight() != h)
        picture = juce::Image (juce::Image::RGB, w, h, false);

    WaveformPeaks::fillArea (picture, picture.getBounds(), juce::Colour (0xff202020));
    juce::Graphics g (picture);

    if (key.channels > 0)
    {
        peaks.draw (picture, { 0, 31, w, h - 36 }, juce::Colour (0xff43d996));
    }
    else
    {
        g.setColour (juce::Colour (0xff6d6d6d));
        g.setFont (StreamingLabelLookAndFeel::font (15.0f));
        g.drawFittedText ("No File Loaded", 0, 0, w, h, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colour (0xff080808));
    g.fillRect (0, 0, w, 26);
    g.setColour (juce::Colour (0xff0c0b0b));
    g.drawLine (0.0f, 25.0f, (float) w, 25.0f, 2.0f);
}

void ComponentWavForm::paint (juce::Graphics& g)
{
    const auto& image = getPicture();

    if (image.isValid())
        g.drawImageAt (image, 0, 0);
    else
        g.fillAll (juce::Colour (0xff202020));
}

void ComponentWavForm::resized()
{
    // The picture's image is made with the component's size, so that a repaint
    // (the first one of a track included) only draws into it.
    if (getWidth() > 0 && getHeight() > 0 && (picture.getWidth() != getWidth() || picture.getHeight() != getHeight()))
        picture = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true);

    repaint();
}

#include "internalplugins/streamingplayer/editor/ComponentSmallWavForm.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

ComponentSmallWavForm::ComponentSmallWavForm (StreamingAudioFilePlayerProcessor& p, juce::AudioThumbnailCache& cache)
    : processor (p), thumbnail (500, p.getFormatManager(), cache),
      exactReader (p.getFormatManager(), [this] { triggerAsyncUpdate(); })
{
    setOpaque (true);
    thumbnail.addChangeListener (this);
}

ComponentSmallWavForm::~ComponentSmallWavForm()
{
    thumbnail.removeChangeListener (this);
}

void ComponentSmallWavForm::setFile (const juce::File& newFile)
{
    thumbnail.clear();
    exactReader.reset();
    file = newFile.existsAsFile() ? newFile : juce::File();
    ++generation;

    if (file != juce::File())
        thumbnail.setSource (new juce::FileInputSource (file));

    repaint();
}

const juce::Image& ComponentSmallWavForm::getPicture()
{
    const int w = getWidth(), h = getHeight();
    const double length = processor.getStreamer().getLengthSeconds();
    const int channels = length > 0.0 ? thumbnail.getNumChannels() : 0;
    const auto samplesRead = thumbnail.getNumSamplesFinished();
    const double thumbnailLength = thumbnail.getTotalLength();
    const double rate = thumbnail.isFullyLoaded() && thumbnailLength > 0.0 ? (double) samplesRead / thumbnailLength : 48000.0;
    const bool fine = channels > 0 && w > 0 && length * rate / w < 500.0;
    WaveformPeaks exact;
    const bool haveExact = fine && exactReader.take (file, 0.0, length, w, exact);

    if (fine && ! haveExact)
        exactReader.request (file, 0.0, length, w);

    // Everything the picture depends on, in one comparable value.
    const auto key = juce::String (w) + "x" + juce::String (h) + " " + juce::String (generation) + " " + juce::String (channels)
                   + " " + juce::String (length, 6) + " " + juce::String (samplesRead) + (haveExact ? " exact" : "");

    if (key == pictureKey)
        return picture;

    pictureKey = key;

    if (w <= 0 || h <= 0)
    {
        picture = {};
        return picture;
    }

    if (picture.getWidth() != w || picture.getHeight() != h)
        picture = juce::Image (juce::Image::RGB, w, h, false);

    WaveformPeaks::fillArea (picture, picture.getBounds(), juce::Colour (0xff202020));

    if (channels > 0)
    {
        if (haveExact)
            peaks = std::move (exact);
        else
            peaks.fillFromThumbnail (thumbnail, 0.0, length, w);

        peaks.draw (picture, { 0, 5, w, h - 10 }, juce::Colour (0xff43d996));
    }

    return picture;
}

void ComponentSmallWavForm::paint (juce::Graphics& g)
{
    const auto& image = getPicture();

    if (image.isValid())
        g.drawImageAt (image, 0, 0);
    else
        g.fillAll (juce::Colour (0xff202020));
}

void ComponentSmallWavForm::resized()
{
    // The picture's image is made with the component's size, so that a repaint
    // (the first one of a track included) only draws into it.
    if (getWidth() > 0 && getHeight() > 0 && (picture.getWidth() != getWidth() || picture.getHeight() != getHeight()))
        picture = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true);

    repaint();
}

/*
 * Keeps a track's thumbnail and its drawn picture in step with the file. Thumbnail changes and new
 * sizes call requestPicture(); the maker's callback triggers an async update, which repaints on
 * the message thread.
 */
#include "internalplugins/streamingplayer/editor/ThumbnailWaveform.h"

#include "base/AudioFileOpener.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

ThumbnailWaveform::ThumbnailWaveform (StreamingAudioFilePlayerProcessor& p, juce::AudioThumbnailCache& cache,
                                      int samplesPerThumbnailPoint, WaveformPictureMaker::Painter painter)
    : processor (p), thumbnail (samplesPerThumbnailPoint, p.getFormatManager(), cache),
      maker (p.getFormatManager(), thumbnail, std::move (painter), [this] { triggerAsyncUpdate(); })
{
    // An opaque component must paint its whole area, which falls to the derived class.
    setOpaque (true);
    thumbnail.addChangeListener (this);
}

ThumbnailWaveform::~ThumbnailWaveform()
{
    thumbnail.removeChangeListener (this);
}

void ThumbnailWaveform::setFile (const juce::File& newFile)
{
    thumbnail.clear();
    maker.reset();
    shown = {};
    file = newFile.existsAsFile() ? newFile : juce::File();
    // Marks pictures still being made as outdated, even when the same file is set again.
    ++generation;

    if (file != juce::File())
        thumbnail.setSource (new AudioFileOpener::Source (file));

    requestPicture();
    repaint();
}

void ThumbnailWaveform::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The thumbnail's progress (or what else the waveform listens to): the picture is
    // asked for now, so that it is usually ready by the window's next repaint; its
    // arrival repaints.
    requestPicture();

    if (thumbnail.getNumChannels() <= 0)
        repaint();
}

void ThumbnailWaveform::takeReadyPicture()
{
    auto ready = maker.getReady();

    // A picture asked for at generation 4 is dropped once setFile() has counted on to 5; the one
    // shown then stays as it is.
    if (ready.isValid() && ready.request.generation == generation && ready.request.file == file)
        shown = std::move (ready);
}

void ThumbnailWaveform::resized()
{
    requestPicture();
    repaint();
}

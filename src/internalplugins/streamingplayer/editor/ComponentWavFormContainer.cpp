/*
 * Stacks the waveform views and keeps them on the current track. Track list changes lead to
 * followCurrentTrack, a reload of the followed track's audio goes straight to reloadThumbnails,
 * and both end with the same file set on both waveforms. Wheel moves change only the shared view
 * range.
 */
#include "internalplugins/streamingplayer/editor/ComponentWavFormContainer.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

ComponentWavFormContainer::ComponentWavFormContainer (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range)
    : smallWavForm (p, p.getOverviewThumbnailCache()),
      wavForm (p, range, p.getWaveformThumbnailCache()),
      overlay (p, range),
      header (p, range),
      smallOverlay (p, range),
      processor (p), viewRange (range)
{
    // Later children lie on top, so each overlay must be added after its waveform.
    addAndMakeVisible (smallWavForm);
    addAndMakeVisible (wavForm);
    addAndMakeVisible (overlay);
    addAndMakeVisible (header);
    addAndMakeVisible (smallOverlay);
    processor.getTrackList().changeBroadcaster.addChangeListener (this);
    // A track may already be current, and no change message would announce it.
    followCurrentTrack();
}

ComponentWavFormContainer::~ComponentWavFormContainer()
{
    processor.getTrackList().changeBroadcaster.removeChangeListener (this);
    processor.getTrackList().stopFollowing (listenedTrack, this, { &Track::audioReloaded });
}

void ComponentWavFormContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    smallWavForm.setBounds (0, 0, w, 50);
    smallOverlay.setBounds (0, 0, w, 50);
    wavForm.setBounds (0, 50, w, h - 80);
    overlay.setBounds (0, 50, w, h - 80);
    header.setBounds (0, h - 30, w, 30);
}

void ComponentWavFormContainer::followCurrentTrack()
{
    // Hands over the track followed so far and keeps the one returned; null leads to an empty
    // file, which clears both waveforms.
    listenedTrack = processor.getTrackList().followCurrentTrack (listenedTrack, this, { &Track::audioReloaded });

    reloadThumbnails (listenedTrack != nullptr ? listenedTrack->playFile : juce::File());
}

void ComponentWavFormContainer::reloadThumbnails (const juce::File& file)
{
    wavForm.setFile (file);
    smallWavForm.setFile (file);
}

void ComponentWavFormContainer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (listenedTrack != nullptr && source == &listenedTrack->audioReloaded)
        reloadThumbnails (listenedTrack->playFile);
    else if (source == &processor.getTrackList().changeBroadcaster)
        followCurrentTrack();
}

void ComponentWavFormContainer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    float d = wheel.deltaX + wheel.deltaY;

    if (wheel.isReversed)
        d = -d;

    const float length = (float) processor.getStreamer().getLengthSeconds();

    // Only Ctrl alone zooms; Ctrl with Shift pans. With a half width of 10, d = 0.2 zooms out to
    // 12 and -0.2 in to 8, while panning by 0.5 moves the centre by 0.5 * 10 * 0.1 = 0.5 seconds.
    if (e.mods.withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
        viewRange.setRange (viewRange.centre, viewRange.halfWidth * (d + 1.0f), length);
    else if (d != 0.0f)
        viewRange.setCentre (viewRange.centre + d * viewRange.halfWidth * 0.1f, length);
}

#pragma once

#include "internalplugins/streamingplayer/editor/ComponentSmallWavForm.h"
#include "internalplugins/streamingplayer/editor/ComponentSmallWavFormOverlay.h"
#include "internalplugins/streamingplayer/editor/ComponentWavForm.h"
#include "internalplugins/streamingplayer/editor/ComponentWavFormHeader.h"
#include "internalplugins/streamingplayer/editor/ComponentWavFormOverlay.h"

class Track;

/**
    The upper band of the streaming player's editor: the overview strip (50 pixels),
    the big waveform with its overlay, and the control bar (30 pixels). It follows the
    current track (reloading both thumbnails when it changes or its audio is reloaded)
    and turns the mouse wheel into panning, or zooming with Ctrl.

    Threads: message thread.
*/
class ComponentWavFormContainer : public juce::Component,
                                  private juce::ChangeListener
{
public:
    ComponentWavFormContainer (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange);
    ~ComponentWavFormContainer() override;

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void followCurrentTrack();
    void reloadThumbnails (const juce::File& file);

    ComponentSmallWavForm smallWavForm;
    ComponentWavForm wavForm;
    ComponentWavFormOverlay overlay;
    ComponentWavFormHeader header;
    ComponentSmallWavFormOverlay smallOverlay;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    Track* listenedTrack = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWavFormContainer)
};

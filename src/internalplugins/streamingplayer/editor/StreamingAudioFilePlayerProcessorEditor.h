#pragma once

#include "internalplugins/streamingplayer/editor/ComponentMarkerList.h"
#include "internalplugins/streamingplayer/editor/ComponentMarkerListHeader.h"
#include "internalplugins/streamingplayer/editor/ComponentTab.h"
#include "internalplugins/streamingplayer/editor/ComponentTrackList.h"
#include "internalplugins/streamingplayer/editor/ComponentTrackListHeader.h"
#include "internalplugins/streamingplayer/editor/ComponentTransport.h"
#include "internalplugins/streamingplayer/editor/ComponentWavFormContainer.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The editor window of the Streaming Audio File Player: the waveform band across the
    top (overview, waveform with markers, control bar), and below it the track list and
    the marker list in two tabs beside the transport panel. It owns the view range all
    views share and rebuilds every view from the player when it opens; the player
    keeps running without it. 1000 x 508 to 3000 x 1524 pixels.

    Threads: message thread.
*/
class StreamingAudioFilePlayerProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit StreamingAudioFilePlayerProcessorEditor (StreamingAudioFilePlayerProcessor& processor);
    ~StreamingAudioFilePlayerProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Brings the marker list to the front (a marker flag was pressed). */
    void showMarkerList()   { tabs.setCurrentTabIndex (1); }

    static constexpr int minimumWidth = 1000, minimumHeight = 508, maximumWidth = 3000, maximumHeight = 1524;

    // Construction order: the list views (whose list boxes the headers keep) come before
    // the headers here, unlike the order the headers are made in on screen.
    WaveformViewRange viewRange;
    StreamingAudioFilePlayerProcessor& player;
    ComponentTrackList trackListView;
    ComponentMarkerList markerListView;
    ComponentTrackListHeader trackListHeader;
    ComponentMarkerListHeader markerListHeader;
    ComponentTransport transport;
    ComponentTab tabs;
    ComponentWavFormContainer waveform;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingAudioFilePlayerProcessorEditor)
};

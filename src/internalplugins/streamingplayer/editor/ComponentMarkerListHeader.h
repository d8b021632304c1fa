#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingTrackList;

/**
    The three buttons the marker list shows beside the tab bar: add a trigger and add a
    loop point at the play position (through the current track's requests, which the
    waveform carries out), and remove all markers of the current track (after asking).

    Threads: message thread.
*/
class ComponentMarkerListHeader : public juce::Component
{
public:
    ComponentMarkerListHeader (StreamingTrackList& trackList, juce::ListBox& listBox);
    ~ComponentMarkerListHeader() override;

    void resized() override;

    /** Asks, then removes every marker of the current track. */
    void removeAllMarkers();

    juce::TextButton addLoopButton, addMarkerButton, deleteButton;

private:
    StreamingTrackList& trackList;
    std::unique_ptr<juce::LookAndFeel> smallLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMarkerListHeader)
};

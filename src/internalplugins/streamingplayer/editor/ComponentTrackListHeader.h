#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingTrackList;

/**
    The four buttons the track list shows beside the tab bar: add audio files (a file
    chooser), shuffle, sort by name (ascending and descending in turn) and remove all
    tracks (after asking).

    Threads: message thread.
*/
class ComponentTrackListHeader : public juce::Component
{
public:
    ComponentTrackListHeader (StreamingTrackList& trackList, juce::ListBox& listBox);
    ~ComponentTrackListHeader() override;

    void resized() override;

    /** Opens the file chooser and adds the chosen files. */
    void chooseAndAddFiles();

    juce::TextButton addFilesButton, shuffleButton, removeAllButton;
    juce::ToggleButton sortButton { "Sort Name" };

private:
    class SortLook;

    StreamingTrackList& trackList;
    juce::ListBox& listBox;
    std::unique_ptr<juce::LookAndFeel> smallLook, sortLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTrackListHeader)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingTrackList;
class Track;

/**
    One row of the track list: number, file name (marked when the file is missing),
    length, volume in decibels (editable on the current track's row only) and a remove
    cross. Clicks, double clicks and the wheel go on to the list box's row; a drag that
    starts on the row's background drags the row.

    Threads: message thread.
*/
class ComponentTrack : public juce::Component
{
public:
    ComponentTrack (StreamingTrackList& trackList, juce::ListBox& listBox, int index);
    ~ComponentTrack() override;

    /** Reloads the row for that index. */
    void update (StreamingTrackList& trackList, juce::ListBox& listBox, int index);

    /** Asks, then removes the row's track. */
    void confirmAndRemoveTrack();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    Track* track = nullptr;
    Track* currentTrack = nullptr;
    int number = 0;
    juce::Label numberLabel, fileNameLabel, lengthLabel, volumeLabel;
    juce::TextButton removeButton { "Remove" };

private:
    StreamingTrackList* trackList = nullptr;
    juce::ListBox* listBox = nullptr;
    std::unique_ptr<juce::LookAndFeel> numberLook, fileNameLook, removeLook, volumeLook;
    bool isHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTrack)
};

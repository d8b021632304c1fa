#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/HourMinuteSecondWithDialpad.h"

class Marker;
class StreamingAudioFilePlayerProcessor;
class Track;

/**
    One row of the marker list: a trigger or a loop region (its start, end and length)
    with its name, kind, remove cross, actions button and number of actions. The name and
    the times are editable while the marker is selected.

    Threads: message thread.
*/
class ComponentMarkerInList : public juce::Component
{
public:
    ComponentMarkerInList (StreamingAudioFilePlayerProcessor& processor, Track& track, juce::ListBox& listBox, int markerIndex, int row);
    ~ComponentMarkerInList() override;

    /** Reloads the row for the marker at that index of the track. */
    void update (Track& track, juce::ListBox& listBox, int markerIndex, int row);

    /** Shows the number of the marker's actions. */
    void updateActionCount();

    /** Asks, then removes the marker (a loop start with its end). */
    void confirmAndRemoveMarker();

    /** A typed start (or end) time; false when refused. */
    bool timeEntered (const juce::String& text, bool isEnd);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    Marker* marker = nullptr;
    int rowNumber = 0;
    juce::Label numberLabel, nameLabel, durationLabel, typeLabel, actionCountLabel;
    KVTouchKeypad::HourMinuteSecondWithDialpad startEditor { "markerStartTime", {} }, endEditor { "markerEndTime", {} };
    juce::TextButton removeButton { "Remove" }, actionsButton { "Actions" };

private:
    StreamingAudioFilePlayerProcessor& processor;
    Track* track = nullptr;
    juce::ListBox* listBox = nullptr;
    std::unique_ptr<juce::LookAndFeel> numberLook, nameLook, typeLook, removeLook, timeLook, actionsLook;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMarkerInList)
};

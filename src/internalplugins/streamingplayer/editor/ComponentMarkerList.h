#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingAudioFilePlayerProcessor;
class Track;

/**
    The "MARKER LIST VIEW" tab: the current track's triggers and loop regions, one row
    each in time order (a loop region's end has no row of its own). A click selects a
    marker, a double click also moves the play position to it (and activates a loop).

    Threads: message thread.
*/
class ComponentMarkerList : public juce::Component,
                            public juce::ListBoxModel,
                            private juce::ChangeListener
{
public:
    explicit ComponentMarkerList (StreamingAudioFilePlayerProcessor& processor);
    ~ComponentMarkerList() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

    /** The index in the track's markers of the marker that row shows, -1 for none. */
    static int markerIndexForRow (const Track& track, int row);

    juce::ListBox listBox;
    juce::Label emptyLabel;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void selectRow (Track& track, int row);

    StreamingAudioFilePlayerProcessor& processor;
    Track* listenedTrack = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMarkerList)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingAudioFilePlayerProcessor;
class WaveformViewRange;

/**
    The "FILE LIST VIEW" tab: the player's tracks, one 30-pixel row each. Audio files
    dropped on it are added; a double click makes a track current; dragging a row swaps
    it with the row under the mouse while the drag goes on. An empty list shows a hint.

    Threads: message thread.
*/
class ComponentTrackList : public juce::DragAndDropContainer,
                           private juce::Timer,
                           public juce::FileDragAndDropTarget,
                           public juce::Component,
                           public juce::ListBoxModel,
                           private juce::ChangeListener
{
public:
    ComponentTrackList (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange);
    ~ComponentTrackList() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Swaps the dragged track with the one under the mouse (during a row drag). */
    void swapDraggedTrack();

    juce::ListBox listBox;
    juce::Label hintLabel;

protected:
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    StreamingAudioFilePlayerProcessor& processor;
    bool isDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTrackList)
};

#pragma once

#include "internalplugins/streamingplayer/editor/TimelineActionToolListPanel.h"

class Marker;
class Track;

/**
    The timeline action tool: the actions of one marker as rows the performer inserts
    (any registered kind), reorders, duplicates, removes and switches off, then saves
    back to the marker as a whole, or cancels. Nothing reaches the marker before Save.
    EditActions shows it in a modal window and returns when that closes.

    Threads: message thread.
*/
class TimelineActionToolEditorComponent : public juce::Component,
                                          private juce::Button::Listener,
                                          private juce::ComboBox::Listener
{
public:
    TimelineActionToolEditorComponent (Marker& marker, Track& track);
    ~TimelineActionToolEditorComponent() override;

    /** Opens the tool for the marker in a modal window and returns when it has closed. */
    static void EditActions (Marker* marker, Track* track);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Refills the jump list from the rows. */
    void updateJumpList();

    /** Writes the rows back to the marker (Save); the window then closes. */
    void saveToMarker();

    /** Called when Save or Cancel ends the tool (the window closes itself). */
    std::function<void (bool saved)> onClose;

    /** A combo box that ignores keys: Return does not open it and the arrows do not
        change its selection. */
    class ComboBoxIgnoringKeys : public juce::ComboBox
    {
    public:
        using juce::ComboBox::ComboBox;
        bool keyPressed (const juce::KeyPress&) override   { return true; }
    };

    Marker& marker;
    Track& track;
    juce::Viewport vpActions { "vpActions" };
    juce::Component pnlHeader;
    juce::TextButton btnClose { "btnClose" }, btnCancel { "btnCancel" };
    ComboBoxIgnoringKeys cbActionList { "cbActionList" };
    juce::ComboBox cbViewActions { "cbViewActions" };
    juce::Label labelMarkerName { "labelMarkerName" }, markerCaption { "new label", "Marker:" };
    juce::Label trackCaption { "new label", "Track name:" }, labelTrackName { "labelTrackName" };
    TimelineActionToolListPanel listPanel { *this };

private:
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineActionToolEditorComponent)
};

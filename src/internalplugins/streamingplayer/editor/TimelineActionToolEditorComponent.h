#pragma once

#include "internalplugins/streamingplayer/editor/TimelineActionToolListPanel.h"

class EngineContext;
class Marker;
class Track;

/**
    The timeline action tool: the actions of one marker as rows the performer inserts
    (any registered kind), reorders, duplicates, removes and switches off, then saves
    back to the marker as a whole (which marks the gig changed), or cancels (asking
    first when that would drop edits). Nothing reaches the marker before Save.
    EditActions shows it in a modal window, which keeps its size and place from one
    opening to the next, and returns when that closes.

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

    /** Writes the rows back to the marker (Save) and marks the gig changed. */
    void saveToMarker();

    /** True when Cancel would drop something: a row inserted, removed or moved, or a
        row whose values differ from the marker's action. */
    bool hasUnsavedEdits() const;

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
    EngineContext* const context;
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

    juce::WeakReference<Track> trackAlive;
    juce::Image backgroundTexture, headerImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineActionToolEditorComponent)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

class ComponentCursor;
class ComponentMarker;
class Marker;
class StreamingAudioFilePlayerProcessor;
class Track;
class WaveformViewRange;

/**
    The transparent layer over the big waveform: the time ruler, the loop band, the play
    cursor and a flag with a name label per marker of the current track, and the
    gestures on them. A click while stopped seeks, a drag pans (and switches follow off),
    Ctrl+click zooms in, Ctrl+Shift+click out; "M" adds a trigger at the play position
    and "L" a loop point, as do the right-click menu and the control bar's buttons.

    A track whose file is not a WAV file first needs its audio cache copy before its
    first marker: that addition runs on the overlay's worker thread "cache" while the
    overlay shows "Building cache ...", so the message thread never waits for it.

    Threads: message thread, except run() (the worker), which touches only the player's
    position, the current track's marker addition and the two flags the timer reads.
*/
class ComponentWavFormOverlay : public juce::Component,
                                private juce::KeyListener,
                                private juce::Timer,
                                private juce::Thread,
                                private juce::ChangeListener
{
public:
    ComponentWavFormOverlay (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange);
    ~ComponentWavFormOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Adds a marker (Marker::cueMarker) or loop point (Marker::loopStart) at the play
        position; through the worker while the track still needs its cache file. */
    void addMarkerAtPlayhead (int kind, juce::uint32 colour);

    /** Makes one flag and name label per marker of the current track (not during a marker drag). */
    void rebuildMarkerComponents();

    void drawTimeRuler (juce::Graphics& g, float startSeconds, float endSeconds);

    // The drag hooks of the cursor ("cursor") and the marker flags ("marker").
    void childDragStarted (juce::Component* child, const juce::MouseEvent& e, const juce::String& kind);
    void childDragMoved (juce::Component* child, const juce::MouseEvent& e, const juce::String& kind);
    void childDragEnded (juce::Component* child, const juce::MouseEvent& e, const juce::String& kind);

    /** A flag was pressed: the editor shows its marker list. */
    void markerPressed();

    /** A flag was double-clicked: its actions are edited, or run with Shift (after asking). */
    void markerDoubleClicked (Marker& marker, Track& track, bool shift);

    /** Set by the editor: bring the marker list to the front. */
    std::function<void()> onMarkerPressed;

    bool isBuildingCache() const noexcept                       { return buildingCache.load(); }
    ComponentCursor& getCursor() noexcept                       { return *cursor; }
    const juce::OwnedArray<ComponentMarker>& getMarkerComponents() const noexcept   { return markerComponents; }
    const juce::OwnedArray<juce::TextButton>& getMarkerLabels() const noexcept     { return markerLabels; }

    /** The refresh of the 100 ms timer (follow paging, the cursor, the cache veil). */
    void refresh()                                              { timerCallback(); }

    float lengthSeconds() const;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    void timerCallback() override;
    void run() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void placeCursor (bool evenWhileDragging);
    void followTrack();
    float timeAt (float x) const;

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    std::unique_ptr<ComponentCursor> cursor;
    juce::OwnedArray<ComponentMarker> markerComponents;
    juce::OwnedArray<juce::TextButton> markerLabels;
    std::unique_ptr<juce::LookAndFeel> labelLook, menuLook;
    Track* listenedTrack = nullptr;

    std::atomic<bool> pendingIsCueMarker { false };
    std::atomic<juce::uint32> pendingColour { 0xffa8a8a8 };
    std::atomic<bool> buildingCache { false }, repaintPending { false };
    std::atomic<bool> workerAddedMarker { false };   ///< the timer marks the gig changed for the worker
    bool markerDragActive = false, cursorDragActive = false, childDragMoving = false;
    float dragStartCentre = 0.0f, dragStartX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWavFormOverlay)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StreamingAudioFilePlayerProcessor;
class Track;
class WaveformViewRange;

/**
    The overview strip's upper layer: the play position as a red line, the triggers as
    dashed lines, the loop region as a blue band, and the zoom zone (the span the big
    waveform shows) with an ear at each edge. A click or drag centres the big view there;
    dragging an ear widens or narrows the zone (never below 30 pixels); a double click
    in a loop band makes that loop the active one.

    Threads: message thread.
*/
class ComponentSmallWavFormOverlay : public juce::Component,
                                     private juce::Timer,
                                     private juce::ChangeListener
{
public:
    ComponentSmallWavFormOverlay (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange);
    ~ComponentSmallWavFormOverlay() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Centres the big view on the time under x. */
    void centreViewAt (float x);

    /** Moves an edge of the zone to x (an ear's drag). */
    void dragEar (bool leftEar, int x);

    juce::Rectangle<int> getZoneBounds() const   { return zone.getBounds(); }

    /** The refresh of the 100 ms timer. */
    void refresh()                               { timerCallback(); }

private:
    class Ear;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void placeCursor();
    float length() const;

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    juce::Component zone, cursorLine;
    std::unique_ptr<Ear> leftEar, rightEar;
    Track* listenedTrack = nullptr;
    bool clickPending = false;
    float pendingMs = 0.0f, pendingX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentSmallWavFormOverlay)
};

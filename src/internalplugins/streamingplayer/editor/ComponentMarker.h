#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentWavFormOverlay;
class Marker;
class Track;

/**
    The flag of one marker on the big waveform: a dashed line with an orange flag at the
    bottom (a whole flag for a trigger, its left half for a loop start, its right half
    for a loop end). Dragged sideways it moves the marker; a double click opens the
    marker's actions, with Shift held it runs them at once (after asking).

    Threads: message thread.
*/
class ComponentMarker : public juce::Component
{
public:
    ComponentMarker (ComponentWavFormOverlay& overlay, Marker& marker, Track& track);
    ~ComponentMarker() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    Marker& marker;
    Track& track;

private:
    ComponentWavFormOverlay& overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMarker)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/HourMinuteSecondWithDialpad.h"

class StreamingAudioFilePlayerProcessor;
class WaveformViewRange;

/**
    The control bar under the big waveform: the play position (typed to move it), the
    track length, zoom in, zoom out, whole track, follow, the track's file name, and the
    buttons that add a trigger or a loop point at the play position. It keeps no copy of
    what it shows: every 100 ms it reads the player, the track list and the view range.

    Threads: message thread.
*/
class ComponentWavFormHeader : public juce::Component,
                               private juce::Timer
{
public:
    ComponentWavFormHeader (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange);
    ~ComponentWavFormHeader() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A typed position: moves the play position and centres the view on it. */
    void positionEntered (const juce::String& text);

    void zoomToFull();
    void toggleFollow();

    /** The refresh of the 100 ms timer. */
    void refresh()   { timerCallback(); }

    KVTouchKeypad::HourMinuteSecondWithDialpad positionField { {}, {} };
    juce::Label lengthLabel, fileNameLabel;
    juce::TextButton zoomInButton, zoomOutButton, zoomFullButton, followButton, addMarkerButton, addLoopButton;

private:
    void timerCallback() override;

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    std::unique_ptr<juce::LookAndFeel> buttonLook, timeLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWavFormHeader)
};

#pragma once

#include "internalplugins/streamingplayer/editor/VuMeter.h"

class StreamingAudioFilePlayerProcessor;
class WaveformViewRange;

/**
    The transport panel of the streaming player's editor: play/stop, rewind, fast
    forward, previous and next track, previous and next marker, the mute, loop, auto
    play and host sync toggles, the level meter and the volume fader with its decibel
    read-out. It plays nothing itself: every button sets one of the player's
    parameters, as a widget, MIDI or OSC would, and a 33 ms timer mirrors the parameters
    back into the buttons.

    Threads: message thread.
*/
class ComponentTransport : public juce::Component,
                           private juce::Timer,
                           private juce::ChangeListener
{
public:
    ComponentTransport (StreamingAudioFilePlayerProcessor& processor, WaveformViewRange& viewRange);
    ~ComponentTransport() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The button with that component ID (null for an unknown one). */
    juce::TextButton* findButton (const juce::String& componentId);

    /** The refresh of the 33 ms timer. */
    void refresh()   { timerCallback(); }

    juce::TextButton rewindButton, previousTrackButton, previousTriggerButton, playButton, fastForwardButton,
                     nextTrackButton, nextTriggerButton, muteButton, loopButton, autoplayButton, syncButton;
    juce::Slider globalVolumeSlider;
    juce::Label globalVolumeLabel;
    VuMeter vuMeter;

private:
    class FaderLook;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void playClicked();
    void trigger (int parameterIndex);
    void toggle (int parameterIndex, juce::Button& button);
    void setGain (double gain);

    StreamingAudioFilePlayerProcessor& processor;
    WaveformViewRange& viewRange;
    std::unique_ptr<juce::LookAndFeel> buttonLook, faderLook, labelLook;
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTransport)
};

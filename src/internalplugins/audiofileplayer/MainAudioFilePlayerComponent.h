#pragma once

#include "internalplugins/audiofileplayer/ClickLaneComponent.h"
#include "internalplugins/audiofileplayer/LaneComponent.h"

class AudioFilePlayerAudioProcessor;

/**
    The whole face of the Audio File Player's editor: the header (Multi/Single, loop,
    go to beginning, position display, play, sync, folder load, click generation), the
    MIDI click panel while click generation is on, and the eight lane views.

    It keeps no copy of the block: refreshFromProcessor pushes the block's whole state
    into the controls (called by the block's asynchronous update), and a 100 ms timer
    shows the position, levels and progress while the block plays. The controls act
    through the block's parameters, or its lane calls. Audio files dropped on a lane
    load into it and the lanes after it; a folder fills the lanes from the first.

    Threads: message thread; the audio-thread values it shows are read without a lock
    (a stale one lasts a frame).
*/
class MainAudioFilePlayerComponent : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::Timer,
                                     public juce::FileDragAndDropTarget
{
public:
    explicit MainAudioFilePlayerComponent (AudioFilePlayerAudioProcessor& processor);
    ~MainAudioFilePlayerComponent() override;

    AudioFilePlayerAudioProcessor& getProcessor() const noexcept   { return processor; }

    /** Shows the block's whole state. */
    void refreshFromProcessor();

    /** The folder-load button: every audio file of a chosen folder into the lanes. */
    void loadFolderIntoLanes();

    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The audio files the choosers and drops accept. */
    static constexpr const char* filePatterns = "*.wav;*.aiff;*.aif;*.mp3;*.ogg;*.flac";

    /** A lane's length as shown: "12.35 sec (n samples)", or "2':5\" (n samples)" from a minute on. */
    static juce::String lengthText (double seconds, juce::int64 samples);

    /** The extension of a path (with its dot) when it is in the file name; else empty. */
    static juce::String extensionOf (const juce::String& path);

    /** True when a dropped path may be an audio file: no extension, or one the patterns hold. */
    static bool isAcceptedExtension (const juce::String& path);

    juce::String lastFolder;

    juce::ImageButton multiButton, singleButton, syncButton, folderButton, loopButton, clickButton, playButton, toStartButton;
    juce::Label barsCaption, beatsCaption, divsCaption, ticksCaption, bpmCaption, tracksCaption, timeCaption;
    juce::Label barsValue, beatsValue, divsValue, ticksValue, bpmValue, tracksValue, timeValue;
    juce::Label loopCaption;
    ClickLaneComponent clickLaneView;
    juce::OwnedArray<LaneComponent> laneViews;

private:
    juce::Label* valueLabels();
    int boxX() const noexcept   { return getWidth() / 2 - 128; }

    AudioFilePlayerAudioProcessor& processor;
    juce::Image backgroundTexture;

    static constexpr int laneHeight = 60;
};

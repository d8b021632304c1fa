#pragma once

#include "internalplugins/midifileplayer/MidiFilePlayerSongItem.h"
#include "internalplugins/midifileplayer/MidiFilePlayerTrackItem.h"
#include "ui/BarBeatLabelWithDialpad.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/KVButton.h"
#include "ui/KVColoredCheckbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiFilePlayerAudioProcessor;

/**
    What fills the MIDI File Player's editor: the position display, transport, start and
    end positions, quantisation and tempo choices, two MIDI options, the file row, the
    list of the 128 song slots and the list of the current song's tracks. MIDI files load
    through a file chooser or by dropping them on it, into the first empty slot.

    It changes the player only through its parameters, a few of its operations and the
    current song's start and end positions; its displays follow the updates the
    processor delivers (refreshFromProcessor, updateTrackItem, setPositionDisplay ...).

    Threads: message thread only.
*/
class MidiFilePlayerEditorComponent : public juce::Component,
                                      public juce::FileDragAndDropTarget,
                                      private juce::ComboBox::Listener,
                                      private juce::Button::Listener,
                                      private juce::Label::Listener
{
public:
    static constexpr int width = 800, height = 640;

    explicit MidiFilePlayerEditorComponent (MidiFilePlayerAudioProcessor&);
    ~MidiFilePlayerEditorComponent() override;

    MidiFilePlayerAudioProcessor& getProcessor() noexcept   { return processor; }

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** True when the path's extension is one of the MIDI file extensions (or empty). */
    static bool qualifiesAsMidiFile (const juce::String& path);

    //==============================================================================
    // Operations of the rows and handlers
    void selectSong (int slot);
    void chooseAndLoadMidiFile();
    void removeSong (int slot);
    bool parseBarBeat (const juce::String& text, int& bar, int& beat) const;
    bool isStartBeforeEnd() const;

    //==============================================================================
    // Displays
    void setPositionDisplay (int bar, int beat, int numerator, int denominator);
    void setBpmDisplay (double bpm);
    void setTrackCountDisplay (int n);
    void setFileNameDisplay (const juce::String& text);
    void setResolutionDisplay (int ticks);
    void resetLengthDisplay();
    void setStartText (int bar, int beat);
    void setEndText (int bar, int beat);
    void updateStartEndDisplay();
    void updateSongItem (int slot);
    void updateAllSongItems();
    void setControlsEnabled (bool on);
    void updateControlsEnabled();
    void updateTrackItem (int track);
    void refreshFromProcessor();

    //==============================================================================
    /** The song list: one row per slot; up and down select the neighbouring song. */
    class MidiFilePlayerSongListPanel : public juce::Component
    {
    public:
        MidiFilePlayerSongListPanel();
        void addSongItem (int slot, MidiFilePlayerEditorComponent& owner);
        void resized() override;
        void setSelectedRow (int row);
        int getSelectedRow() const noexcept                  { return selectedRow; }
        bool keyPressed (const juce::KeyPress&) override;
        MidiFilePlayerSongItem* getRow (int row) const;
        int getNumRows() const noexcept                      { return getNumChildComponents(); }

    private:
        int selectedRow = -1;
    };

    /** The track list: one row per track of the current song, or the EMPTY hint. */
    class MidiFilePlayerTrackListPanel : public juce::Component
    {
    public:
        void addItem (MidiFilePlayerTrackItem*);
        void removeAllItems();
        void resized() override;
        void paint (juce::Graphics&) override;
        MidiFilePlayerTrackItem* getRow (int row) const;
        int getNumRows() const noexcept                      { return rows.size(); }

    private:
        juce::OwnedArray<MidiFilePlayerTrackItem> rows;
    };

    //==============================================================================
    // The controls, public for the editor's tests and its own helpers.
    juce::Component listFrame, pnlTransport, pnlMisc, pnlTime, pnlStartStop, pnlDisplay;
    juce::Viewport vpTracks, vpSongList;
    juce::Label lblFilename;
    juce::ComboBox optionsQuantize, optionTempoSync;
    juce::TextButton btnEnableAllTracks { "Enable all" }, btnDisableAllTracks { "Disable all" };
    juce::DrawableButton btnLoop { "btnLoop", juce::DrawableButton::ImageFitted };
    juce::DrawableButton btnPlay { "btnPlay", juce::DrawableButton::ImageFitted };
    juce::DrawableButton btnSyncStartStopToGlobalPlayhead { "btnSyncStartStopToGlobalPlayhead", juce::DrawableButton::ImageFitted };
    KVColoredCheckbox cbBlockPCMessages { "Block PC Messages" }, cbUseGMNames { "Show GM Instruments" };
    KVButton btnRemoveSelectedFile { "btnRemoveSelectedFile" }, btnLoadMIDIFile { "btnLoadMIDIFile" };
    KVTouchKeypad::BarBeatLabelWithDialpad lblStartBar { "lblStartBar", "1:1" }, lblStopBar { "lblStopBar", "5:1" };
    juce::TextButton btnPlayFromStartPosition { "START" }, btnPlayToEndPosition { "STOP" };
    juce::Label labelCurrentBar, labelCurrentBeat, labelTotalLength, laMessages, labelMidiFileResolution, labelTimeSignature;
    KVTouchKeypad::DblLabelWithDialpad midifileBPM { "midifileBPM", "120.0" };
    juce::OwnedArray<juce::Label> headings;

    MidiFilePlayerSongListPanel* songList = nullptr;
    MidiFilePlayerTrackListPanel* trackList = nullptr;

    /** Boxes shown to the performer (title, message); tests catch them here. Empty:
        a box on screen. */
    std::function<void (const juce::String& title, const juce::String& message)> onMessageBox;

private:
    MidiFilePlayerAudioProcessor& processor;
    std::unique_ptr<juce::FileChooser> chooser;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void labelTextChanged (juce::Label*) override;
    void applyManualTempo (double bpm);
    void showBox (const juce::String& title, const juce::String& message);
    juce::Label& addHeading (const juce::String& text, juce::Component& parent, juce::Justification);
    float parameter (int index) const;
    void setParameter (int index, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilePlayerEditorComponent)
};

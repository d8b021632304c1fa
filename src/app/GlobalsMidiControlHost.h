#pragma once

#include "midicontrol/MidiControlHost.h"

/**
    What the MIDI control listener reaches of the application: the MIDI-in lamp of
    Globals, the setlist view of the main window, the setlists and the panel edit mode.
    Globals installs it for its life.

    Threads: MIDI input threads and the message thread; the setlist view is changed on
    the message thread only (posted).
*/
class GlobalsMidiControlHost : public MidiControlHost
{
public:
    void lightMidiInLamp() override;
    void lightMidiOutLamp() override;
    bool handleSetlistProgramChange (int program) override;
    void showSetlistView (int program) override;
    bool isPanelEditMode() override;

    int getNumSongs() override;
    int getCurrentSongIndex() override;
    int getNumSongParts() override;
    int getCurrentSongPartIndex() override;
    void selectSong (int songIndex, int partIndex) override;
    void selectSongPart (int partIndex) override;
    void nextSongPart (bool ignoreRestriction) override;
    void songPartSnapshot (SnapshotOperation operation) override;

    void passToRigManager (const juce::String& deviceName, const juce::MidiMessage& message) override;
    juce::StringArray getMidiInputNames() override;
    juce::StringArray getMidiOutputNames() override;
    RigManager* getApplicationRigManager() override;
    juce::Result applyRigSetup (const RigManager& edited) override;
};

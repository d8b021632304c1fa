#pragma once

#include "engine/EngineHost.h"

class EngineContext;

/**
    The engine's host in the application: the main window's status line, the audio
    system of Globals, the master volume control, the script log window, the OSC server,
    the main window's editor area and the current song of the setlists. Built by Globals
    before the engine context, which it is handed to; it reads the context's setlist
    mode once the context exists (attach).
*/
class ApplicationEngineHost : public EngineHost
{
public:
    /** The context whose setlist mode decides whether a song's script is current. */
    void attach (EngineContext& context) noexcept   { engine = &context; }

    void showStatusMessage (const juce::String& text) override;
    void restartAudioSystem() override;
    void setMasterVolume (float position) override;
    void clearScriptLog() override;
    void setOSCSuspended (bool suspended) override;
    void sendTempoToRemoteClient() override;
    void sendGlobalTransposeToRemoteClient() override;
    void sendSongTransposeToRemoteClient (int semitones) override;
    void emptyMainWindowEditorArea() override;

    /** The front view's global panel strip, as the performer set it. */
    bool isGlobalPanelShown() override;
    void showGlobalPanel (bool show) override;

    /** The current song of the current setlist, in setlist mode; null otherwise.
        Read by the beat, play-head and transpose callbacks of the gig. */
    KVScriptManager* getCurrentSongScript() override;

    /** The MIDI beside a recording's audio, through MIDI control's recorder: its file is
        written when recording stops. */
    void startMidiRecording (const juce::File& folder) override;
    void stopMidiRecording() override;

    /** The tuner view's mode goes off, when the view exists and is on. */
    void leaveTunerMode() override;

private:
    EngineContext* engine = nullptr;
};

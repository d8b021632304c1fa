#pragma once

#include <juce_core/juce_core.h>

class KVScriptManager;

/**
    What the engine asks of the application and its windows: the status line, the audio
    system, the master volume control, the script log, OSC, the main window's editor area,
    the current song's script, the MIDI recorder and the tuner. Implemented once by the application layer
    and handed to the engine context at start-up; every call is made on the message thread, except
    leaveTunerMode, which comes from the thread that switches rackspaces.
*/
class EngineHost
{
public:
    virtual ~EngineHost() = default;

    /** Shows a text on the main window's status line (a "###" colour prefix colours it). */
    virtual void showStatusMessage (const juce::String& text) = 0;

    /** Closes and reopens the audio device with the same set-up. */
    virtual void restartAudioSystem() = 0;

    /** Sets the master volume control's position (0..1) and the gain it gives. */
    virtual void setMasterVolume (float position) = 0;

    /** Empties the script log window. */
    virtual void clearScriptLog() = 0;

    /** Suspends OSC while a gig file is read or written (true) and resumes it (false). */
    virtual void setOSCSuspended (bool suspended) = 0;

    /** Tell the remote OSC client of a change: the tempo was set ("/CurrentBPM"), the
        transpose applied ("/CurrentGlobalTranspose"), the song transpose changed
        ("/CurrentSongTranspose"). Called on the thread that made the change (the message
        thread, a MIDI input thread, the script thread or Link's); the messages are only
        queued for OSC's send thread. Nothing by default. */
    virtual void sendTempoToRemoteClient() {}
    virtual void sendGlobalTransposeToRemoteClient() {}
    virtual void sendSongTransposeToRemoteClient (int semitones)   { juce::ignoreUnused (semitones); }

    /** Whether the main window's front view shows the global rackspace's panels below
        the front panels, as the performer set its strip (kept while edit mode hides
        them); the gig file stores it. False without a main window. */
    virtual bool isGlobalPanelShown()              { return false; }

    /** Shows or hides the global rackspace's panels there (nothing without a main
        window, or when they already are so). */
    virtual void showGlobalPanel (bool show)       { juce::ignoreUnused (show); }

    /** Empties the main window's area that shows a block editor (nothing without a main window). */
    virtual void emptyMainWindowEditorArea() = 0;

    /** The current song's script in setlist mode, or null when the song has none. */
    virtual KVScriptManager* getCurrentSongScript() = 0;

    /** Starts recording the incoming MIDI into a recording's folder (the background
        rackspace's recording; the application owns the MIDI recorder). */
    virtual void startMidiRecording (const juce::File& folder) = 0;

    /** Stops it: the MIDI file is written. Nothing when none runs. */
    virtual void stopMidiRecording() = 0;

    /** Switches tuner mode off when it is on (the current and the global rackspace play
        again), before a rackspace switch; nothing when there is no tuner. Called on the
        switching thread (the message thread, a MIDI input thread or the script thread). */
    virtual void leaveTunerMode() = 0;
};

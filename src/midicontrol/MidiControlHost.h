#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class RigManager;

/**
    What the MIDI control listener reaches of the application above it: the MIDI-in
    lamp, the Rig Manager window, the setlists and their view, the panel edit mode.
    The application implements it and hands it to its MIDI control listener at
    start-up (MIDIControlListener::attachHost); what needs it reaches it through the
    listener of its engine context (MIDIControlListener::hostOf) or is handed it by
    constructor (the Rig Manager window, the message editor). The defaults answer as
    an application without these parts would (nothing handled, no songs).

    Threads: called on MIDI input threads under the MIDI-callback lock (the global
    actions and program changes) or on the message thread (keyboard macros). An
    implementation never waits for the message thread: what must happen there is
    posted.
*/
class MidiControlHost
{
public:
    virtual ~MidiControlHost() = default;

    /** True while panel edit mode is on. */
    virtual bool isPanelEditMode()   { return false; }

    /** Lights the MIDI-in lamp for 150 ms unless it is lit. */
    virtual void lightMidiInLamp() {}

    /** Lights the MIDI-out lamp for 150 ms unless it is lit (any thread). */
    virtual void lightMidiOutLamp() {}

    /** Passes a message to the Rig Manager window while it is visible. */
    virtual void passToRigManager (const juce::String& /*deviceName*/, const juce::MidiMessage&) {}

    /** The enabled MIDI inputs (excluded ports left out), in list order. */
    virtual juce::StringArray getMidiInputNames()    { return {}; }

    /** The enabled MIDI outputs, in list order. */
    virtual juce::StringArray getMidiOutputNames()   { return {}; }

    /** The application's rig setup (message thread), or null. */
    virtual RigManager* getApplicationRigManager()   { return nullptr; }

    /** Hands an edited rig setup to the application (message thread): everything that
        refers to aliases follows it and the option "rig_setup" is saved. */
    virtual juce::Result applyRigSetup (const RigManager&)   { return juce::Result::fail ("There is no application to apply the rigs to."); }

    /** A program change in setlist mode: true when the current setlist used it. */
    virtual bool handleSetlistProgramChange (int /*program*/)   { return false; }

    /** Shows the setlist view and selects the song of that number (-1: the view only). */
    virtual void showSetlistView (int /*program*/) {}

    /** True while the lyrics window shows its song list. */
    virtual bool isSongListVisibleInLyrics()   { return false; }

    //==============================================================================
    // The current setlist: songs and parts (none: -1 and 0).

    virtual int getNumSongs()               { return 0; }
    virtual int getCurrentSongIndex()       { return -1; }
    virtual int getNumSongParts()           { return 0; }
    virtual int getCurrentSongPartIndex()   { return -1; }

    /** Selects a song of the current setlist and its part. */
    virtual void selectSong (int /*songIndex*/, int /*partIndex*/) {}

    /** Selects a part of the current song. */
    virtual void selectSongPart (int /*partIndex*/) {}

    /** The next part of the current song, at its last part the next song's first. */
    virtual void nextSongPart (bool /*ignoreRestriction*/) {}

    enum class SnapshotOperation { take, push, cancel };

    /** Takes, applies or clears the current song part's snapshot. */
    virtual void songPartSnapshot (SnapshotOperation) {}
};

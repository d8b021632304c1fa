#pragma once

/*
    Stepping through rackspaces, songs and song parts: shared by the global MIDI
    actions, the keyboard macros and other callers. Each reads the GigManager, the
    setlists (through MidiControlHost) and the options, and does nothing when its
    precondition fails (wrong mode, no such song or part, an index outside the list).

    Any thread: the MIDI actions call them on MIDI input threads under the
    MIDI-callback lock, the keyboard macros on the message thread. Each is handed the
    engine context it acts on (the gig, setlist mode, the options).
*/

class EngineContext;

/** Outside setlist mode: the next (previous) rackspace, at its first variation. */
void selectNextRackspace (EngineContext&);
void selectPreviousRackspace (EngineContext&);

/** In setlist mode: the current song part's snapshot is taken, applied or cleared. */
void takeSongPartSnapshot (EngineContext&);
void pushSongPartSnapshot (EngineContext&);
void cancelSongPartSnapshot (EngineContext&);

/** In setlist mode: the previous part; at the first part of a song, unless
    "songPartSwitchingOnly", the first part of the previous song. */
void selectPreviousSongPart (EngineContext&);

/** In setlist mode: the next part, at the last part the next song's first. */
void selectNextSongPart (EngineContext&);

/** While songs are in view: the next (previous) song of the current setlist. */
void selectNextSong (EngineContext&);
void selectPreviousSong (EngineContext&);

/** Outside setlist mode without "setlistAlwaysMidi": the previous variation;
    otherwise the previous song part. */
void selectPrevious (EngineContext&);

/** True in setlist mode or while the lyrics window shows its song list. */
bool areSongsInView (EngineContext&);

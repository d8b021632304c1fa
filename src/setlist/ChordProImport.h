#pragma once

#include <juce_core/juce_core.h>

class SetlistCollection;

/**
    Lyrics-and-chords files imported as songs of "All Songs": each file's title names
    the song (a new one, or an existing one after a question), its subtitle the artist,
    and the song links to the file inside the lyrics folder. Files from outside the
    folder are copied into it first (after one question); an existing file of the same
    name there is replaced only when the performer agrees, and a file that could not be
    copied is reported and not linked.

    Threads: message thread; the setlist lock is held only for the model edits.
*/
struct ChordProImport
{
    /** Asks for the files and imports them. */
    static void importInteractive (SetlistCollection& collection);

    /** Imports the files; returns the problems met (one line each), empty when none. */
    static juce::StringArray importFiles (SetlistCollection& collection, const juce::Array<juce::File>& files, const juce::File& lyricsFolder);
};

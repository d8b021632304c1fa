#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class SetlistProgressWindow;
class Song;
class Setlist;
class SetlistCollection;

/**
    Song files (".kvsong", root "SONGFILE": the rackspaces the song's parts use, in
    first-use order, then the "SONG"), setlist exports to song files and to a
    stand-alone gig, song-file imports and the setlist made from the rackspaces.

    Every file is written whole or not at all; every failure is reported to the caller.
    Threads: message thread. None of these holds the setlist lock while a dialog runs or
    the message loop is pumped.
*/
struct SongFile
{
    /** What to do with a rackspace of a song file that the gig already has. */
    enum Decision { ask = 0, reimport = 1, useExisting = 2 };

    static std::unique_ptr<juce::XmlElement> createXml (const Song& song);

    /** Writes an element as a UTF-8 XML file, whole or not at all. */
    static juce::Result writeXml (const juce::XmlElement& element, const juce::File& file);

    /** Writes the song file. */
    static juce::Result exportSong (const Song& song, const juce::File& file);

    /** Imports one song file into the current setlist; empty on success, else
        "Invalid song file." (followed by the reason when the file could not be read as
        XML: not a regular file, too large, not UTF-8, nested too deep, not
        well-formed) or "Song already exists.". batch: one of several files (the
        caller keeps the collection loading across them and clears it); else the loading
        flag is cleared here on every way out. decision is shared across a batch. */
    static juce::String importSong (SetlistCollection& collection, const juce::File& file, int& decision, bool batch);

    /** Imports several files under the progress window "Importing..." (each file steps
        it and lets the message loop run for 100 ms); the report lists "name : problem"
        lines (empty: none). */
    static juce::String importSongsWithReport (SetlistCollection& collection, const juce::Array<juce::File>& files);

    /** Imports the song files among the files (those that exist) as
        importSongsWithReport does, shows its report in an "Import issues" box when
        there is one, and logs and shows the outcome. */
    static void importSongFilesAndReport (SetlistCollection& collection, const juce::Array<juce::File>& files);

    /** A name cleaned into a single file-name component: no path separators, no
        characters file systems refuse, no leading dots (so never "." or ".."), at most
        128 characters; "unnamed" when nothing is left. */
    static juce::String toFileNameComponent (const juce::String& name);

    /** Writes each song of the setlist to "<folder>/<setlist name>/<song name>.kvsong";
        equal cleaned names get " (2)", " (3)"... Returns the number written; failures
        are listed in problems (one line each). */
    static int exportSetlistSongs (const Setlist& setlist, const juce::File& parentFolder, juce::File& targetFolder,
                                   juce::StringArray& problems);

    /** A song's name and its song-file element, taken under the setlist lock so that
        the files can be written without it. */
    struct SongToExport
    {
        juce::String name;
        std::unique_ptr<juce::XmlElement> xml;
    };

    /** The song-file elements of every song of the setlist, in order (under the lock). */
    static std::vector<SongToExport> collectSongs (const Setlist& setlist);

    /** Writes the songs as exportSetlistSongs does; with a progress window, each song
        steps it ("Exporting " + name) and lets the message loop run for 50 ms. */
    static int writeSongFiles (const juce::String& setlistName, const std::vector<SongToExport>& songs,
                               const juce::File& parentFolder, juce::File& targetFolder, juce::StringArray& problems,
                               SetlistProgressWindow* progress);

    /** The stand-alone gig of a setlist: only the rackspaces its songs use, renumbered,
        its songs as "All Songs" and the setlist itself as setlist 1 (unless it is "All
        Songs"); it opens on the first of its own rackspaces. */
    static std::unique_ptr<juce::XmlElement> createGigXmlForSetlist (const Setlist& setlist);

    /** The pieces of a setlist's stand-alone gig, taken under the setlist lock: the gig
        element with its rackspaces (no "SETLISTS" yet), each song's element with its
        parts renumbered, and the setlist's own element (none for "All Songs"). */
    struct GigForSetlist
    {
        std::unique_ptr<juce::XmlElement> root;
        std::vector<SongToExport> songs;
        std::unique_ptr<juce::XmlElement> setlist;
    };

    static GigForSetlist collectGigForSetlist (const Setlist& setlist);

    /** Puts the pieces together without the lock: "SETLISTS" with the songs, then the
        setlist, as the root's last child. With a progress window each song steps it
        ("Exporting " + name) and lets the message loop run for 50 ms. Null when there
        was no gig. */
    static std::unique_ptr<juce::XmlElement> assembleGig (GigForSetlist pieces, SetlistProgressWindow* progress);
    static juce::Result exportSetlistToGigFile (const Setlist& setlist, const juce::File& file);

    /** A new setlist with a song per rackspace and a part per variation. */
    static Setlist* createSetlistFromRackspaces (SetlistCollection& collection);
};

#pragma once

#include "base/ProgramChangeKey.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

class Song;
class SetlistCollection;

/**
    An ordered list of songs with a current song and its own program-change
    assignments. "All Songs" (entry 0 of the collection) owns every song; the other
    setlists refer to its songs.

    Assignments are kept twice and always mirror each other: the program-change map
    (combined value program + 256 x bank -> song index, part index) and the
    part-assignment map (song index -> (part index, value) in the order added). A value
    answers at most one part, a part has at most one value; song indices follow every
    move and removal.

    Element "SETLIST": "name", "activeSong", one "SONG" (with "uid") per song, each with
    a "SONG_PART" ("partIndex", "partPC") per assigned part.

    Threads: edited on the message thread; read and selected by program changes on MIDI
    input threads. Both hold the collection's setlist lock (SetlistCollection::ModelLock).
*/
class Setlist
{
public:
    Setlist (SetlistCollection* collection, const juce::String& name, bool isAllSongs);
    ~Setlist();

    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Needs the collection's "All Songs" filled: songs are found by uid. */
    static std::unique_ptr<Setlist> restoreFromXml (SetlistCollection* collection, const juce::XmlElement& element);

    const juce::String& getName() const noexcept   { return name; }
    void setName (const juce::String& newName)     { name = newName; }
    bool isAllSongsList() const noexcept           { return isAllSongs; }

    int getNumSongs() const noexcept               { return (int) songs.size(); }
    /** The collection the setlist belongs to. */
    SetlistCollection* getCollection() const noexcept   { return collection; }

    Song* getSong (int index) const noexcept;
    int indexOfSong (const Song* song) const;
    Song* findSongByName (const juce::String& name) const;
    Song* findSongByUid (const juce::String& uid) const;

    void addSong (Song* song, bool keepSelection);
    Song* addNewSong (const juce::String& name);
    /** Takes ownership of a song made elsewhere (an import) and adds it. */
    Song* adoptSong (std::unique_ptr<Song> song, bool keepSelection);
    void removeSongAt (int index);
    void removeSong (Song* song);
    void moveSong (int from, int to, bool quiet);

    int getCurrentSongIndex() const noexcept       { return currentSong; }
    Song* getCurrentSong() const noexcept          { return getSong (currentSong); }
    int getCurrentSongPartIndex() const;

    bool selectSong (int songIndex, int partIndex);
    void selectSongByName (const juce::String& songName, int partIndex);
    void selectSongAndPartByName (const juce::String& songName, const juce::String& partName);
    void nextSongPart (bool ignoreRestriction);
    juce::String getNextSongName() const;
    juce::String getPreviousSongName() const;

    // Program-change assignments
    void setProgramChange (int songIndex, int partIndex, int program, int bank, bool quiet);
    int getProgramChangeForSongPart (int songIndex, int partIndex) const;
    void removeProgramChangesOfSong (Song* song);
    void songPartMoved (Song* song, int fromPart, int toPart);
    /** The part a combined value answers; false when none. */
    bool lookUpProgramChange (int combinedValue, int& songIndex, int& partIndex) const;
    bool songHasAssignments (int songIndex) const;
    void clearProgramChanges();

    /** Renumbering tools; the values are raw (program 0..127, bank 0..16383). */
    void numberFirstParts (int program, int bank);
    void numberEveryPart (int program, int bank);
    void numberWithBanks (int firstBank);
    void sortSongsByProgramChange();
    void sortSongsByName();

    const std::map<int, std::pair<int, int>>& getProgramChangeMap() const noexcept   { return pcMap; }
    const std::map<int, std::vector<std::pair<int, int>>>& getPartAssignmentMap() const noexcept   { return partMap; }

    static int combine (int program, int bank) noexcept   { return ProgramChangeKey (program, bank).getPacked(); }
    static int programOf (int value) noexcept             { return ProgramChangeKey::fromPacked (value).getProgram(); }
    static int bankOf (int value) noexcept                { return ProgramChangeKey::fromPacked (value).getBank(); }

private:
    friend class SetlistCollection;

    SetlistCollection* collection;
    std::vector<Song*> songs;
    juce::String name;
    bool isAllSongs;
    int currentSong = -1;
    std::map<int, std::pair<int, int>> pcMap;
    std::map<int, std::vector<std::pair<int, int>>> partMap;   // song -> (part, value)

    void changed (const char* notification, bool quiet) const;
    void broadcast (const char* notification) const;   // nothing without a collection
    void markGigChanged() const;
    void reAdd (const std::map<int, std::pair<int, int>>& copy, const std::function<int (int)>& songIndexFor, int skipSong);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setlist)
};

#pragma once

#include "setlist/SongPart.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class SetlistCollection;

/**
    A song: an ordered list of song parts with the song's tempo, signature, key,
    transpose and lyrics file, and the program change it sends to the song MIDI output
    when a setlist selects it. "All Songs" owns every song.

    Element "SONG": attributes "songName", "songArtist", "overrideTime", "bpm",
    "sigNum", "sigDen", "rootNote", "usesMinorKey", "transpose", "backingTrack", "uid",
    "locked", "sendPC", "pcToSend", "bankToSend", "songCordsLyrics" in this order, then
    one "SONG_PART" per part and "SCRIPT_CONTENT" with the song's script text.

    Threads: message thread, except selectPart() (any thread that selects, under the
    setlist lock).
*/
class Song
{
public:
    /** The default parts come from option "defaultParts"; a fresh uid. */
    Song (SetlistCollection* collection, const juce::String& name);
    ~Song();

    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A new song from a "SONG" element; importing: the uid stays fresh and the parts
        find their rackspaces by uid (through uidMap when given). */
    static std::unique_ptr<Song> restoreFromXml (SetlistCollection* collection, const juce::XmlElement& element,
                                                 bool importing, const std::map<juce::String, juce::String>* uidMap);

    /** Makes the part current and activates it; false for an index outside the list. */
    bool selectPart (int index);

    SongPart* getCurrentSongPart() const noexcept   { return parts[currentPartIndex]; }
    int getCurrentPartIndex() const noexcept        { return currentPartIndex; }
    int getNumParts() const noexcept                { return parts.size(); }
    SongPart* getPart (int index) const noexcept    { return parts[index]; }
    int getPartIndex (const SongPart* part) const   { return parts.indexOf (part); }
    int getPartIndexByName (const juce::String& name) const;

    SongPart* addPart (const juce::String& name);
    bool removeCurrentPart();
    void duplicateCurrentPart();
    /** Moves a part within the list (the setlists' assignments follow it). */
    void movePart (int from, int to);

    /** A copy under a unique name with a fresh uid, not yet in any setlist. */
    std::unique_ptr<Song> createDuplicate (const juce::String& name) const;

    void setLocked (bool shouldBeLocked);
    void setLyricsFile (const juce::String& path);

    /** Sends bank select and program change to the song MIDI output ("songMidiOutDev",
        channel "songMidiOutCh") when sendPC is on. */
    void sendSongMidiOut() const;

    /** The three messages sendSongMidiOut sends on channel index c (0..15). */
    static juce::Array<juce::MidiMessage> makeSongMidiOutMessages (int channelIndex, int program, int bank);

    /** Appends each rackspace index a part uses, once, in first-use order. */
    void collectUsedRackspaces (juce::Array<int>& rackspaceIndices) const;

    const juce::String& getName() const noexcept   { return name; }
    void setName (const juce::String& newName)     { name = newName; }
    const juce::String& getUid() const noexcept    { return uid; }
    const juce::String& getScriptText() const noexcept   { return scriptText; }
    void setScriptText (const juce::String& text)  { scriptText = text; }
    SetlistCollection* getCollection() const noexcept   { return collection; }

    juce::String artist;
    bool overrideTime = false;
    float bpm = 120.0f;
    int sigNum = 4, sigDen = 4;
    int rootNote = 0;
    bool usesMinorKey = false;
    int transpose = 0;
    juce::String lyricsFile;
    juce::String backingTrack;
    bool locked = false;
    bool sendPC = false;
    int pcToSend = 0;
    int bankToSend = 0;

    /** The key's text for a root note 0..11 ("C", "C#/Db" ... "B"); "C" otherwise. */
    static juce::String getKeyName (int rootNote);

    /** The parts' names of option text "defaultParts" ("Part 1" for a blank text). */
    static juce::StringArray splitDefaultParts (const juce::String& optionText);

private:
    friend class Setlist;
    friend class SetlistCollection;

    SetlistCollection* collection;
    juce::String name;
    juce::String uid;
    juce::String scriptText;
    juce::OwnedArray<SongPart> parts;
    int currentPartIndex = 0;

    static juce::String makeUid();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};

#pragma once

#include "scripthost/KVScriptManager.h"
#include "setlist/SongPart.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class MidiEventScriptCallbackSystem;
class EngineContext;
class SetlistCollection;

/**
    A song: an ordered list of song parts with the song's tempo, signature, key,
    transpose and lyrics file, and the program change it sends to the song MIDI output
    when a setlist selects it. "All Songs" owns every song.

    Element "SONG": attributes "songName", "songArtist", "overrideTime", "bpm",
    "sigNum", "sigDen", "rootNote", "usesMinorKey", "transpose", "backingTrack", "uid",
    "locked", "sendPC", "pcToSend", "bankToSend", "songCordsLyrics" in this order, then
    one "SONG_PART" per part and "SCRIPT_CONTENT" with the song's script text.

    A song owns a script (kind "Song"): "$activate" runs when a setlist makes the song
    current, "$songpart" (old, new part index) when a part is selected, "$deactivate" is
    looked up and kept; the MIDI event callbacks are kept per MIDI input alias of the
    current rig. The script compiles when the song is read (unless scripts are off for
    this run); a compile error then shows its warning box later, never under a lock.

    Threads: message thread, except selectPart() (any thread that selects, under the
    setlist lock) and the callbacks it queues (run on the script callback thread).
*/
class Song : public KVScriptManager
{
public:
    /** The default parts come from option "defaultParts"; a fresh uid. */
    Song (SetlistCollection* collection, const juce::String& name);
    ~Song() override;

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
    /** The script's text (held by the script owner). */
    juce::String getScriptText() const              { return getSource(); }
    void setScriptText (const juce::String& text)  { setSource (text); }
    SetlistCollection* getCollection() const noexcept   { return collection; }

    /** The engine context of the song's collection (null without a collection). */
    EngineContext* findContext() const noexcept;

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

    //==============================================================================
    // The song as a script owner.

    juce::String getScriptOwnerName() const override        { return name; }
    ScriptOwnerKind getScriptOwnerKind() const override     { return ScriptOwnerKind::song; }

    /** The gig's current rackspace (null when there is none). */
    KVScriptRackspace* getOwningRackSpace() override;

    void markOwnerChanged() override;

    /** Looks "$songpart" up ("$activate" and "$deactivate" are the owner's system
        callbacks) and binds the MIDI event callbacks. Message thread. */
    void resolveOwnerCallbacks() override;

    /** "$songpart" back to -1 and the MIDI event callbacks gone (those on the message
        thread: a stop on the script thread leaves them to it). */
    void clearOwnerCallbacks() override;
    void releaseEventSources() override;

    /** For each enabled MIDI input the current rig gives an alias, in input order, the
        script's MIDI event callbacks for that alias; an alias without any keeps no
        entry. Message thread. */
    void bindMidiEventCallbacks();
    void clearMidiEventCallbacks();

    /** The MIDI event callbacks bound for an alias (null: none). Message thread. */
    const MidiEventScriptCallbackSystem* getMidiEventCallbacks (const juce::String& alias) const;
    juce::StringArray getMidiEventCallbackAliases() const;

    /** Compiles the script of a song just read; a compile error shows the warning box
        (unless the option to ignore them on loading is on) once the message loop runs
        again. Nothing for a song without a script. Message thread. */
    void compileAfterReading();

    /** Queues "$activate" when the script has it: a setlist made the song current. Any
        thread. */
    void fireActivate();

    /** Queues "$songpart" (old, new part index) when the script has it. Any thread. */
    void fireSongPartChanged (int oldIndex, int newIndex);

    /** The "$songpart" callback's address (-1: none). */
    CallbackSlot songPartCallback;

    /** The key's text for a root note 0..11 ("C", "C#/Db" ... "B"); "C" otherwise. */
    static juce::String getKeyName (int rootNote);

    /** The parts' names of option text "defaultParts" ("Part 1" for a blank text). */
    static juce::StringArray splitDefaultParts (const juce::String& optionText);

    /** The tempo and signature override as a song and a song part write it:
        "overrideTime", "bpm", "sigNum", "sigDen", in that order. */
    static void writeTimeOverride (juce::XmlElement& e, bool overrideTime, float bpm, int sigNum, int sigDen);

private:
    void broadcast (const char* notification) const;   // nothing without a collection
    void markGigChanged() const;

    friend class Setlist;
    friend class SetlistCollection;

    SetlistCollection* collection;
    juce::String name;
    juce::String uid;
    juce::OwnedArray<SongPart> parts;
    std::map<juce::String, std::unique_ptr<MidiEventScriptCallbackSystem>> midiEventCallbacks;
    std::atomic<int> bindingGeneration { 0 };
    int currentPartIndex = 0;

    static juce::String makeUid();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};

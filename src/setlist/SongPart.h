#pragma once

#include "midi/TargetedMidiMessage.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class Song;
class RackSpacePreset;

/**
    One step of a song on stage: a rackspace and one of its variations, an optional
    tempo and signature of its own, an optional snapshot of widget values that replaces
    the variation while the part is active, and MIDI messages sent when it becomes
    active. Its song owns it; its program-change number lives in the setlists.

    Element "SONG_PART": "songPartName", "overrideTime", "bpm", "sigNum", "sigDen",
    "rackspace", "rackspaceID" (only for an existing rackspace), "variation", "partPC"
    (only when "All Songs" assigns one), "midiOut" (always), then the snapshot's
    "PRESET" child.

    Threads: read, written and edited on the message thread; activated on the thread
    that selects the part (message thread, a MIDI input thread in setlist mode, the
    script thread) under the setlist lock (SetlistCollection::ModelLock).
*/
class SongPart
{
public:
    /** Takes the song's tempo and signature and the gig's current rackspace and its
        current variation. */
    SongPart (Song* song, const juce::String& name);
    ~SongPart();

    /** The "SONG_PART" element. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A new part read from a "SONG_PART" element. importing: the element comes from
        outside this gig (a song file or a copy), so the rackspace is found by its uid,
        mapped through uidMap (may be null) when it holds the uid. */
    static std::unique_ptr<SongPart> restoreFromXml (Song* song, const juce::XmlElement& element, bool importing,
                                                     const std::map<juce::String, juce::String>* uidMap);

    /** Makes the part sound: in setlist mode the rackspace and variation (or snapshot)
        switch; tempo and signature always apply (or the gig's come back); in setlist
        mode the part's MIDI messages go out. When the switch is refused because another
        one is running, the part is left pending with the collection and activated
        (tempo and MIDI included) once that switch has ended, unless a later selection
        replaced it. Returns false only in that case. */
    bool activate();

    /** Sends the messages, in order, to open MIDI outputs, "Local KV Port" or a MIDI
        block of the part's rackspace by handle; unreachable targets are skipped. */
    void sendMidiMessages (const juce::Array<TargetedMidiMessage>& messages) const;

    /** Changes rackspace and variation (only while the setlist view shows); drops the
        snapshot; activates the part at once when it is the one playing. */
    void setRackspaceAndVariation (int rackspaceIndex, int variationIndex, bool quiet);

    void setName (const juce::String& newName);
    const juce::String& getName() const noexcept      { return name; }
    const juce::String& getNameKey() const noexcept   { return nameKey; }

    juce::Array<TargetedMidiMessage> getMidiMessages() const   { return midiMessages; }
    void setMidiMessages (const juce::Array<TargetedMidiMessage>& m)   { midiMessages = m; }

    /** Empty when every message target can be reached, else the first problem. */
    juce::String checkMidiTargets() const;

    void takeSnapshot();
    void clearSnapshot (bool quiet);
    void updateVariationFromSnapshot();
    RackSpacePreset* getSnapshot() const noexcept   { return snapshot.get(); }

    /** The rackspace list changed: keep the index on the same rackspace. A part on the
        deleted rackspace loses its snapshot and takes the new current rackspace and
        its current variation. */
    void rackspaceDeleted (int deletedIndex, int newCurrentRackspace, int newCurrentVariation);
    void rackspaceMoved (int from, int to);
    /** A variation of the part's rackspace was deleted: a part on it takes the new
        current one, parts on later variations move down by one. */
    void variationDeleted (int rackspace, int deletedVariation, int newCurrentVariation);

    Song* getSong() const noexcept   { return song; }

    bool overrideTime = false;
    float bpm = 120.0f;
    int sigNum = 4, sigDen = 4;
    int rackspaceIndex = -1;
    int variationIndex = -1;

private:
    Song* song;
    juce::String name, nameKey;
    juce::Array<TargetedMidiMessage> midiMessages;
    std::unique_ptr<RackSpacePreset> snapshot;

    void applyTimeProperties() const;
    void broadcastChange() const;   // "songPartChanged" on the collection's bus

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPart)
};

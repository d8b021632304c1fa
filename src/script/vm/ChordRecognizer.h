#pragma once

#include "script/vm/KVSRTBaseObject.h"

#include <vector>

class MidiEventTracker;

/*
    The run-time object behind the script type "ChordRecognizer": a table of chord
    definitions (exact semitone distances above the lowest note, a name and where the
    root lies above the lowest note), kept sorted by the distances, that names the
    chord of a tracker's held notes. Every recognizer starts with the default table
    and has its own copy; scripts add and remove definitions.

    Used by the thread that runs the script; takes its storage from a pool of its own.
*/
class ChordRecognizer : public KVSRTBaseObject
{
public:
    struct ChordDefinition
    {
        std::vector<int> intervals;
        juce::String name;
        int rootOffset = 0;
    };

    ChordRecognizer();

    /** Inserts a definition in order; an equal one goes after the one the search
        stopped at. */
    void addChord (const std::vector<int>& intervals, const juce::String& name, int rootOffset = 0);

    /** Removes one definition with equal distances; nothing when there is none. */
    void removeChord (const std::vector<int>& intervals);

    /** The definition with equal distances, or nullptr. */
    const ChordDefinition* findChord (const std::vector<int>& intervals) const;

    /** The root's note name, a blank and the chord's name for the held notes (each note
        once); for distances no definition has, the name is empty. */
    juce::String getChordName (const MidiEventTracker& notes) const;

    const std::vector<ChordDefinition>& getDefinitions() const noexcept    { return definitions; }

    /** Each definition's distances, each followed by a blank, one line per definition. */
    juce::String describe() const override;

    KV_DECLARE_POOLED_ALLOCATION (ChordRecognizer)

private:
    std::vector<ChordDefinition> definitions;

    /** The index of a definition with equal distances found by the table's binary
        search, or -1. */
    int search (const std::vector<int>& intervals) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordRecognizer)
};

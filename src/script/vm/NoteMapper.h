#pragma once

#include "script/vm/KVSRTBaseObject.h"

#include <array>
#include <vector>

/*
    The run-time object behind the script type "NoteMapper": for each input note
    (0..127) the list of notes it plays, each note itself at first. A scale folds every
    octave counted from a root onto twelve steps (a step of -1 plays nothing).

    Used by the thread that runs the script; takes its storage from a pool of its own.
*/
class NoteMapper : public KVSRTBaseObject
{
public:
    NoteMapper();

    /** Every note maps to itself again. */
    void reset();

    /** Maps every note through the scale from the root (any integer: a negative root
        counts down, so -10 is the same root as 2). Every list is emptied first; a scale
        without exactly 12 entries, or with one outside -1..11, throws std::out_of_range
        and leaves every list empty. */
    void setScale (int root, const std::vector<int>& scale);

    /** The note (mod 128) plays the target, or nothing for a target outside 0..127. */
    void mapNote (int note, int target);

    /** The note (mod 128) plays the chord's notes as they are. */
    void mapNoteToChord (int note, const std::vector<int>& chord);

    const std::vector<int>& getMappedNotes (int note) const    { return mappings[(size_t) (note & 127)]; }

    juce::String describe() const override     { return "NoteMapper"; }

    KV_DECLARE_POOLED_ALLOCATION (NoteMapper)

private:
    std::array<std::vector<int>, 128> mappings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteMapper)
};

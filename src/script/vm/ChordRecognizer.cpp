/*
 * Names a chord by looking up its intervals in a list of definitions kept in lexicographical
 * order. The constructor fills the list through addChord, which keeps the order that the binary
 * search relies on. To name held notes, getChordName turns them into distances from the first
 * note, searches for exactly those distances and derives the root from the definition found.
 */
#include "script/vm/ChordRecognizer.h"
#include "script/vm/MidiEventTracker.h"

#include <algorithm>

namespace
{
    // The intervals are semitones above the base note, starting with 0. rootOffset is the distance
    // from the base note to the root: { 0, 5 } has offset 5, so G with the C above it is named
    // after C.
    struct DefaultChord
    {
        std::vector<int> intervals;
        const char* name;
        int rootOffset;
    };

    const DefaultChord defaultTable[] =
    {
        { { 0, 1 },         "No3rd Maj7th",             1 },
        { { 0, 2 },         "No3rd 7th",                0 },
        { { 0, 2, 7 },      "Sus2",                     0 },
        { { 0, 3 },         "Minor",                    0 },
        { { 0, 3, 6 },      "Diminished root",          0 },
        { { 0, 3, 6, 9 },   "Diminished",               0 },
        { { 0, 3, 7 },      "Minor",                    0 },
        { { 0, 3, 7, 8 },   "Maj7 1st",                 0 },
        { { 0, 3, 7, 9 },   "Minor 6th",                0 },
        { { 0, 3, 7, 10 },  "Min7",                     0 },
        { { 0, 3, 7, 12 },  "Minor",                    0 },
        { { 0, 3, 8 },      "Min 6th",                  0 },
        { { 0, 3, 9 },      "Diminished 1st",           0 },
        { { 0, 4 },         "Major 3",                  0 },
        { { 0, 4, 5, 9 },   "Maj7 2nd",                 0 },
        { { 0, 4, 7 },      "Major",                    0 },
        { { 0, 4, 7, 9 },   "6th",                      0 },
        { { 0, 4, 7, 10 },  "7",                        0 },
        { { 0, 4, 7, 11 },  "Maj7",                     0 },
        { { 0, 4, 7, 12 },  "Major",                    0 },
        { { 0, 4, 8 },      "Augmented",                0 },
        { { 0, 4, 9 },      "6th",                      0 },
        { { 0, 5 },         "Perfect 5",                5 },
        { { 0, 5, 7 },      "Sus4",                     0 },
        { { 0, 5, 8 },      "Minor 2nd",                0 },
        { { 0, 5, 9 },      "Major 2nd",                0 },
        { { 0, 5, 10 },     "Sus2 first/Sus4 second",   0 },
        { { 0, 6 },         "Tritone",                  0 },
        { { 0, 6, 9 },      "Diminished 2nd",           0 },
        { { 0, 7 },         "Perfect 5",                0 },
        { { 0, 7, 12, 15 }, "Minor",                    0 },
        { { 0, 7, 12, 16 }, "Major",                    0 },
        { { 0, 8 },         "Augmented 6",              0 },
        { { 0, 9 },         "Major 6th",                0 },
        { { 0, 10 },        "Minor 7th",                0 },
        { { 0, 11 },        "Major 7th",                0 },
    };

    const char* const rootNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // A shorter list sorts before a longer one that starts with it: { 0, 3 } comes before { 0, 3,
    // 6 }, and { 0, 3, 7, 12 } before { 0, 3, 8 }.
    bool isLess (const std::vector<int>& a, const std::vector<int>& b)
    {
        return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end());
    }
}

ChordRecognizer::ChordRecognizer()
{
    for (auto& chord : defaultTable)
        addChord (chord.intervals, chord.name, chord.rootOffset);
}

// Finds the insertion point by binary search. Adding { 0, 4, 7 } to { 0, 3, 7 } and { 0, 5 } first
// drops the upper half, as it is smaller than { 0, 5 }, then lands at position 1 behind { 0, 3, 7
// }.
void ChordRecognizer::addChord (const std::vector<int>& intervals, const juce::String& name, int rootOffset)
{
    size_t first = 0, last = definitions.size(), position = 0;
    bool stopped = false;

    while (first < last)
    {
        if (definitions[first].intervals == intervals)
        {
            // A definition with the same intervals is kept, and the new one goes in right after
            // it.
            position = first + 1;
            stopped = true;
            break;
        }

        const auto half = (first + last) / 2;
        const bool notSmaller = ! isLess (intervals, definitions[half].intervals);

        if (half == first)
        {
            // One candidate is left, so the new definition goes directly before or after it.
            position = notSmaller ? first + 1 : first;
            stopped = true;
            break;
        }

        if (notSmaller)
            first = half;
        else
            last = half;
    }

    // Reached only when the list is empty, because otherwise the loop ends through one of its
    // breaks.
    if (! stopped)
        position = first;

    definitions.insert (definitions.begin() + (std::ptrdiff_t) position, ChordDefinition { intervals, name, rootOffset });
}

// Returns the index of a definition with exactly these intervals, or -1. When several have the
// same intervals, which of them is found depends on how the halving falls.
int ChordRecognizer::search (const std::vector<int>& intervals) const
{
    size_t first = 0, last = definitions.size();

    while (first < last)
    {
        if (definitions[first].intervals == intervals)
            return (int) first;

        const auto half = (first + last) / 2;

        // Only the entry at first is left, and it was compared above.
        if (half == first)
            return -1;

        // An equal entry at half moves first onto it, so the next pass finds it.
        if (! isLess (intervals, definitions[half].intervals))
            first = half;
        else
            last = half;
    }

    return -1;
}

// Removes at most one definition; others with the same intervals stay. Unknown intervals change
// nothing.
void ChordRecognizer::removeChord (const std::vector<int>& intervals)
{
    const int found = search (intervals);

    if (found >= 0)
        definitions.erase (definitions.begin() + found);
}

// The pointer refers to an element of the list, so use it before a chord is added or removed.
const ChordRecognizer::ChordDefinition* ChordRecognizer::findChord (const std::vector<int>& intervals) const
{
    const int found = search (intervals);
    return found >= 0 ? &definitions[(size_t) found] : nullptr;
}

// Notes 60, 64 and 67 become { 0, 4, 7 } and give "C Major". Distances are not folded into one
// octave, so adding 72 and 76 gives { 0, 4, 7, 12, 16 }, which has no default definition.
juce::String ChordRecognizer::getChordName (const MidiEventTracker& notes) const
{
    std::vector<int> distances;
    notes.forEachHeldNote ([&distances] (int note) { distances.push_back (note); });

    const int base = distances.empty() ? 0 : distances.front();

    for (auto& d : distances)
        d -= base;

    const auto* chord = findChord (distances);
    // Without a definition the first note itself serves as the root, and the name after it stays
    // empty.
    const int root = base + (chord != nullptr ? chord->rootOffset : 0);
    // The offset can push the root past the top MIDI note: 125 plus 5 is 130, which gets no root
    // name.
    const juce::String rootText = juce::isPositiveAndBelow (root, 128) ? rootNames[root % 12] : "";
    return rootText + " " + (chord != nullptr ? chord->name : juce::String());
}

// Lists the intervals of one definition per line in search order, without names or root offsets.
juce::String ChordRecognizer::describe() const
{
    juce::String text;

    for (auto& chord : definitions)
    {
        for (auto interval : chord.intervals)
            text << interval << " ";

        text << "\n";
    }

    return text;
}

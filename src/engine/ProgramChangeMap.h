#pragma once

#include "base/ProgramChangeKey.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

/**
    The program-change numbering of a gig: which key (program + 256 x bank, bank =
    MSB x 128 + LSB) selects which rackspace and variation, and which keys each
    rackspace owns. A key belongs to one variation at a time; giving it to another
    takes it away from the first. The GigManager keeps one and answers program
    changes through it.

    Threads: any. One lock of its own, held only inside these calls and never across
    a switch, so MIDI input threads read the map while the message thread edits it.
*/
class ProgramChangeMap
{
public:
    /** The highest bank (MSB 127, LSB 127). */
    static constexpr int maxBank = ProgramChangeKey::maxBank;

    /** The rackspace and variation of an assigned key; false when it has none. */
    bool find (int key, int& rackspaceIndex, int& variationIndex) const;

    /** True when the rackspace owns at least one key. */
    bool ownsKeys (int rackspaceIndex) const;

    /** The key of a variation (the last one given to it), -1 when it has none. */
    int getKeyOfVariation (int rackspaceIndex, int variationIndex) const;

    /** Takes every key of the variation away, then gives it the key (none for a key,
        rackspace or variation below 0). */
    void assign (int rackspaceIndex, int variationIndex, int key);

    /** Takes every key of the rackspace away. */
    void removeRackspace (int rackspaceIndex);

    /** The rackspaces above a deleted index move one index down. */
    void renumberAfterDeletion (int deletedIndex);

    /** The rackspace at from moved to destination: its keys follow it, and so do
        those of the rackspaces between. */
    void moveRackspace (int from, int destination);

    /** Renumbers the variations of one rackspace (the function gives a variation's
        new index for its old one). */
    void renumberVariations (int rackspaceIndex, const std::function<int (int)>& newIndexOf);

    /** Takes every key away. */
    void clear();

    /** The key after the highest assigned key: 0 when none, -1 when it cannot grow. */
    int getNextFreeKey() const;

    /** The entries of a rackspace in the order they were given (each the key in the low
        32 bits and the variation index in the high 32 bits); empty when it owns none. */
    juce::Array<juce::int64> getEntriesOfRackspace (int rackspaceIndex) const;

    /** The rackspaces that own keys, in the order of their lowest key. */
    std::vector<int> getOwnersInKeyOrder() const;

private:
    void assignLocked (int rackspaceIndex, int variationIndex, int key);

    mutable juce::CriticalSection lock;
    std::map<int, std::pair<int, int>> owners;                 // key -> (rackspace, variation)
    std::map<int, juce::Array<juce::int64>> keysOfRackspace;   // rackspace -> key | variation << 32
};

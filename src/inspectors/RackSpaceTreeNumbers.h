#pragma once

#include "base/ProgramChangeKey.h"

#include <juce_core/juce_core.h>

class ProgramChangeMap;

/**
    The number texts of the rackspace list's rows, worked out from the gig's
    program-change numbering (a key is program + 256 x bank, bank = MSB x 128 + LSB),
    and the index arithmetic of moving a row.

    A rackspace row shows the program of its first permanent number ("*" in front when
    it owns more than one), "-" when another variation owns program <index> in bank 0
    (so the automatic mapping no longer reaches it), else its own index: program i
    selects rackspace i. Programs are shown from 1 unless "zeroBasedPC" is set.

    Threads: any (pure functions; the map takes its own lock).
*/
class RackSpaceTreeNumbers
{
public:
    /** What a row shows in its number column and, top right, as its bank. */
    struct RowNumber
    {
        juce::String number;   ///< empty: no number
        int bank = 0;          ///< MSB x 128 + LSB; 0 shows nothing
    };

    /** The number of a rackspace row. Rows from 128 on without a permanent number show
        nothing: the automatic mapping only reaches programs 0 to 127. */
    static RowNumber forRackspace (const ProgramChangeMap& map, int rackspaceIndex, bool zeroBased);

    /** The permanent number of a variation as the rows keep it: the program (-1 when
        it has none) and the bank (0 when none), from the first entry of the variation. */
    static void findVariationNumber (const juce::Array<juce::int64>& entriesOfRackspace, int variationIndex,
                                     int& programNumber, int& bankNumber);

    /** The number of a variation row. */
    static RowNumber forVariation (int programNumber, int bankNumber, bool zeroBased);

    /** "MSB:LSB" for a bank above 0, else empty. */
    static juce::String bankText (int bank);

    /** Where an item at index ends up after the item at from moved to to (the ones
        between shift by one place). */
    static int indexAfterMove (int index, int from, int to) noexcept;

    static int programOfKey (int key) noexcept   { return ProgramChangeKey::fromPacked (key).getProgram(); }
    static int bankOfKey (int key) noexcept      { return ProgramChangeKey::fromPacked (key).getBank(); }
};

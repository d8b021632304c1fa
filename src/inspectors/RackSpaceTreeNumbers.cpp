/*
 * Turns packed program-change entries into the number and bank a row displays, and computes how
 * indexes shift when a row moves. An entry carries the variation in its upper 32 bits and the key
 * in its lower 32, and both row lookups unpack it through the same two helpers. Nothing is stored
 * between calls.
 */
#include "inspectors/RackSpaceTreeNumbers.h"

#include "base/MusicalText.h"
#include "engine/ProgramChangeMap.h"

namespace
{
// Example: variation 2 with key 261 is packed as 8589934853; the low half gives 261, which is
// program 5 in bank 1.
int keyOfEntry (juce::int64 entry) noexcept         { return (int) (juce::uint32) (entry & 0xffffffff); }
int variationOfEntry (juce::int64 entry) noexcept   { return (int) (entry >> 32); }
} // namespace

RackSpaceTreeNumbers::RowNumber RackSpaceTreeNumbers::forRackspace (const ProgramChangeMap& map, int rackspaceIndex,
                                                                    bool zeroBased)
{
    const int offset = zeroBased ? 0 : 1;
    RowNumber row;
    const auto entries = map.getEntriesOfRackspace (rackspaceIndex);

    if (! entries.isEmpty())
    {
        // Only the first entry is shown: two entries starting with key 261 give "*6" and bank 1
        // when counting from 1.
        const int key = keyOfEntry (entries.getFirst());
        row.number = (entries.size() > 1 ? "*" : "") + juce::String (programOfKey (key) + offset);
        row.bank = bankOfKey (key);
        return row;
    }

    int owner = -1, variation = -1;

    // The rackspace has no entries here, so a hit on its own index belongs to another one.
    // Rackspace 3 shows "4" if key 3 is free, else "-".
    if (rackspaceIndex >= 0 && map.find (rackspaceIndex, owner, variation))
        row.number = "-";
    else if (rackspaceIndex >= 0 && rackspaceIndex <= 127)
        row.number = juce::String (rackspaceIndex + offset);

    return row;
}

void RackSpaceTreeNumbers::findVariationNumber (const juce::Array<juce::int64>& entries, int variationIndex,
                                                int& programNumber, int& bankNumber)
{
    programNumber = -1;
    bankNumber = 0;

    for (auto entry : entries)
    {
        if (variationOfEntry (entry) == variationIndex)
        {
            programNumber = programOfKey (keyOfEntry (entry));
            bankNumber = bankOfKey (keyOfEntry (entry));
            return;
        }
    }
}

RackSpaceTreeNumbers::RowNumber RackSpaceTreeNumbers::forVariation (int programNumber, int bankNumber, bool zeroBased)
{
    RowNumber row;

    if (programNumber != -1)
        row.number = juce::String (programNumber + (zeroBased ? 0 : 1));

    row.bank = bankNumber;
    return row;
}

juce::String RackSpaceTreeNumbers::bankText (int bank)
{
    return bank > 0 ? formatBankProgramNumber (bank) : juce::String();
}

// Moving 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2, while 0 and 4 stay. Moving 3 to 1 sends 1 to 2
// and 2 to 3.
int RackSpaceTreeNumbers::indexAfterMove (int index, int from, int to) noexcept
{
    if (index == from)
        return to;

    if (from < to && index > from && index <= to)
        return index - 1;

    if (to < from && index >= to && index < from)
        return index + 1;

    return index;
}

/*
 * Keeps two views of the same assignments in step: owners leads from a key to its rackspace and
 * variation, keysOfRackspace from a rackspace to its packed keys. Every edit changes both under
 * one lock; a key left in only one of them would make find and getKeyOfVariation disagree. A
 * rackspace whose list becomes empty has to lose its entry too, because ownsKeys asks only whether
 * the entry exists. assignLocked is the inner step of assign and moveRackspace, and relies on its
 * caller holding the lock.
 */
#include "engine/ProgramChangeMap.h"

#include <algorithm>

namespace
{
    juce::int64 packEntry (int key, int variation)
    {
        // Key 5 with variation 2 packs to 2 x 4294967296 + 5 = 8589934597. The cast through an
        // unsigned type keeps the sign bits of a negative key out of the variation's half.
        return (juce::int64) (juce::uint32) key | ((juce::int64) variation << 32);
    }

    int entryKey (juce::int64 entry)        { return (int) (juce::uint32) (entry & 0xffffffff); }
    int entryVariation (juce::int64 entry)  { return (int) (entry >> 32); }
}

bool ProgramChangeMap::find (int key, int& rackspaceIndex, int& variationIndex) const
{
    const juce::ScopedLock sl (lock);
    auto it = owners.find (key);

    if (it == owners.end())
        return false;

    rackspaceIndex = it->second.first;
    variationIndex = it->second.second;
    return true;
}

bool ProgramChangeMap::ownsKeys (int rackspaceIndex) const
{
    const juce::ScopedLock sl (lock);
    return keysOfRackspace.count (rackspaceIndex) != 0;
}

juce::Array<juce::int64> ProgramChangeMap::getEntriesOfRackspace (int rackspaceIndex) const
{
    const juce::ScopedLock sl (lock);
    auto it = keysOfRackspace.find (rackspaceIndex);
    // The list is copied while the lock is held, so the caller can walk it without the lock.
    return it != keysOfRackspace.end() ? it->second : juce::Array<juce::int64>();
}

int ProgramChangeMap::getKeyOfVariation (int rackspaceIndex, int variationIndex) const
{
    const juce::ScopedLock sl (lock);
    auto it = keysOfRackspace.find (rackspaceIndex);

    if (it == keysOfRackspace.end())
        return -1;

    int key = -1;

    // There is no early exit, so a later entry for the same variation overrides an earlier one.
    for (auto entry : it->second)
        if (entryVariation (entry) == variationIndex)
            key = entryKey (entry);

    return key;
}

void ProgramChangeMap::assignLocked (int r, int v, int key)
{
    // A key owned by another variation moves to this one.
    auto owner = owners.find (key);

    if (owner != owners.end())
    {
        auto list = keysOfRackspace.find (owner->second.first);

        if (list != keysOfRackspace.end())
        {
            // Runs from the end because remove shifts the later entries down, which would make a
            // forward loop skip one.
            for (int i = list->second.size(); --i >= 0;)
                if (entryKey (list->second.getUnchecked (i)) == key)
                    list->second.remove (i);

            if (list->second.isEmpty())
                keysOfRackspace.erase (list);
        }

        owners.erase (owner);
    }

    owners[key] = { r, v };
    keysOfRackspace[r].add (packEntry (key, v));
}

void ProgramChangeMap::assign (int r, int v, int key)
{
    const juce::ScopedLock sl (lock);
    auto list = keysOfRackspace.find (r);

    if (list != keysOfRackspace.end())
    {
        for (int i = list->second.size(); --i >= 0;)
        {
            const auto entry = list->second.getUnchecked (i);

            if (entryVariation (entry) == v)
            {
                owners.erase (entryKey (entry));
                list->second.remove (i);
            }
        }

        if (list->second.isEmpty())
            keysOfRackspace.erase (list);
    }

    // Tested after the removal above, so that a key of -1 simply clears the variation's
    // assignment.
    if (key < 0 || r < 0 || v < 0)
        return;

    assignLocked (r, v, key);
}

void ProgramChangeMap::removeRackspace (int r)
{
    const juce::ScopedLock sl (lock);

    for (auto it = owners.begin(); it != owners.end();)
    {
        if (it->second.first == r)
            it = owners.erase (it);
        else
            ++it;
    }

    keysOfRackspace.erase (r);
}

// Relies on removeRackspace having been called for the deleted index, as ~RackSpace arranges
// through the gig; entries left there would collide with those moving down. When 1 is deleted, 2
// becomes 1 and 3 becomes 2. The second map is built anew because the keys of a std::map cannot be
// changed in place.
void ProgramChangeMap::renumberAfterDeletion (int deletedIndex)
{
    const juce::ScopedLock sl (lock);

    for (auto& pc : owners)
        if (pc.second.first > deletedIndex)
            --pc.second.first;

    std::map<int, juce::Array<juce::int64>> renumbered;

    for (auto& [r, list] : keysOfRackspace)
        renumbered[r > deletedIndex ? r - 1 : r] = list;

    keysOfRackspace.swap (renumbered);
}

void ProgramChangeMap::moveRackspace (int from, int destination)
{
    const juce::ScopedLock sl (lock);
    auto movedEntries = keysOfRackspace.count (from) != 0 ? keysOfRackspace[from] : juce::Array<juce::int64>();
    auto oldOwners = owners;
    owners.clear();
    keysOfRackspace.clear();

    // Moving 1 to 3 turns 2 into 1 and 3 into 2; moving 3 to 1 turns 1 into 2 and 2 into 3.
    // Rackspaces outside that range keep their index.
    auto renumber = [from, destination] (int r)
    {
        if (from < destination && r > from && r <= destination)   return r - 1;
        if (destination < from && r >= destination && r < from)   return r + 1;
        return r;
    };

    for (auto& [key, owner] : oldOwners)
        if (owner.first != from)
            assignLocked (renumber (owner.first), owner.second, key);

    for (auto entry : movedEntries)
        assignLocked (destination, entryVariation (entry), entryKey (entry));
}

// The function is called twice for each key, once per view, so it has to give the same answer for
// the same index both times. It runs with the lock held.
void ProgramChangeMap::renumberVariations (int r, const std::function<int (int)>& newIndexOf)
{
    const juce::ScopedLock sl (lock);

    for (auto& pc : owners)
        if (pc.second.first == r)
            pc.second.second = newIndexOf (pc.second.second);

    auto list = keysOfRackspace.find (r);

    if (list != keysOfRackspace.end())
        for (auto& entry : list->second)
            entry = packEntry (entryKey (entry), newIndexOf (entryVariation (entry)));
}

void ProgramChangeMap::clear()
{
    const juce::ScopedLock sl (lock);
    owners.clear();
    keysOfRackspace.clear();
}

int ProgramChangeMap::getNextFreeKey() const
{
    const juce::ScopedLock sl (lock);

    if (owners.empty())
        return 0;

    // The map is ordered, so its last entry has the highest key; gaps below it are not filled.
    // After program 5 of bank 0 comes key 6, after program 127 of bank 0 comes program 0 of bank
    // 1, which is key 256.
    const int highest = owners.rbegin()->first;
    const auto key = ProgramChangeKey::fromPacked (highest);
    const int program = key.getProgram(), bank = key.getBank();

    if (program < 127)
        return ProgramChangeKey (program + 1, bank).getPacked();

    if (bank < maxBank)
        return ProgramChangeKey (0, bank + 1).getPacked();

    return -1;
}

std::vector<int> ProgramChangeMap::getOwnersInKeyOrder() const
{
    const juce::ScopedLock sl (lock);
    std::vector<int> result;

    // Walking in key order meets each rackspace first at its lowest key, and the search drops its
    // later ones.
    for (auto& pc : owners)
        if (std::find (result.begin(), result.end(), pc.second.first) == result.end())
            result.push_back (pc.second.first);

    return result;
}

/*
 * Keeps one sorted set of keys per input name in a map and mirrors each change into the "OMNI"
 * set. Adding a key that is already there changes nothing.
 */
#include "engine/ConsumedEventTable.h"

ConsumedEventTable::ConsumedEventTable() = default;
ConsumedEventTable::~ConsumedEventTable() = default;

void ConsumedEventTable::add (const juce::String& inputName, int key)
{
    sets[inputName].add (key);
    sets[omniName].add (key);
}

void ConsumedEventTable::remove (const juce::String& inputName, int key)
{
    // Indexing makes a missing set, so removing from an unknown input leaves an empty one, which
    // getInputNames then lists.
    sets[inputName].removeValue (key);
    sets[omniName].removeValue (key);
}

bool ConsumedEventTable::contains (const juce::String& inputName, int key) const
{
    // Uses find because indexing would insert a set during a mere lookup.
    auto it = sets.find (inputName);
    return it != sets.end() && it->second.contains (key);
}

juce::StringArray ConsumedEventTable::getInputNames() const
{
    juce::StringArray names;
    for (auto& s : sets)
        names.add (s.first);
    return names;
}

juce::SortedSet<int> ConsumedEventTable::getKeys (const juce::String& inputName) const
{
    auto it = sets.find (inputName);
    return it != sets.end() ? it->second : juce::SortedSet<int>();
}

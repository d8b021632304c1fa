#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

/**
    Groups of items addressed by a key: an ordered map from key to an array of items.
    Rackspaces keep their widget link groups ("A" to "Z") and radio-button groups (1 to
    99) in it. The container does not own the items; an emptied group stays in the map.

    The walks read the group's size again after every call, so a function that adds or
    removes items of the same group never makes a walk read past the end. No walk
    creates a missing group.

    Threads: message thread.
*/
template <typename KeyType, typename ItemType, typename IndexType = int>
class NamedGroupsOfItems
{
public:
    /** True when a group with that key exists (it may be empty). */
    bool hasGroup (const KeyType& key) const
    {
        return groups.find (key) != groups.end();
    }

    /** The group's array, created empty when missing. */
    juce::Array<ItemType>& getGroup (const KeyType& key)
    {
        return groups[key];
    }

    /** The number of items, 0 when the group does not exist. */
    IndexType groupSize (const KeyType& key) const
    {
        auto it = groups.find (key);
        return it != groups.end() ? (IndexType) it->second.size() : (IndexType) 0;
    }

    /** Calls the function for every item of the group. */
    void forEachInGroup (const KeyType& key, const std::function<void (ItemType)>& function)
    {
        forEachInGroupUntil (key, [&] (ItemType item) { function (item); return false; });
    }

    /** Calls the function for every item of the group except those equal to skipped. */
    void forEachInGroupExcept (const KeyType& key, ItemType skipped, const std::function<void (ItemType)>& function)
    {
        forEachInGroupUntil (key, [&] (ItemType item)
        {
            if (! (item == skipped))
                function (item);

            return false;
        });
    }

    /** Calls the function for the items of the group until it returns true. */
    void forEachInGroupUntil (const KeyType& key, const std::function<bool (ItemType)>& function)
    {
        auto it = groups.find (key);

        if (it == groups.end())
            return;

        auto& items = it->second;

        for (IndexType i = 0; i < (IndexType) items.size(); ++i)
            if (function (items.getUnchecked ((int) i)))
                return;
    }

    /** Drops every group. */
    void clear()   { groups.clear(); }

private:
    std::map<KeyType, juce::Array<ItemType>> groups;
};

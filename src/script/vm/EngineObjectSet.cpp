#include "script/vm/EngineObjectSet.h"

#include <algorithm>

void EngineObjectSet::add (const void* object)
{
    const auto key = reinterpret_cast<std::uintptr_t> (object);

    if (key <= removedKey)
        return;

    if ((used + 1) * 2 > keys.size())
        rehash ((live + 1) * 4 > keys.size() ? keys.size() * 2 : keys.size());

    // One pass along the probe sequence: the key itself (nothing to do), else the first
    // removed slot on the way, else the empty slot that ends it.
    size_t freeSlot = SIZE_MAX;

    for (size_t i = hash (key) & mask;; i = (i + 1) & mask)
    {
        if (keys[i] == key)
            return;

        if (keys[i] == removedKey)
        {
            if (freeSlot == SIZE_MAX)
                freeSlot = i;

            continue;
        }

        if (keys[i] == emptyKey)
        {
            if (freeSlot == SIZE_MAX)
            {
                freeSlot = i;
                ++used;
            }

            break;
        }
    }

    keys[freeSlot] = key;
    ++live;
}

void EngineObjectSet::remove (const void* object) noexcept
{
    const auto index = findIndex (reinterpret_cast<std::uintptr_t> (object));

    if (index == SIZE_MAX)
        return;

    keys[index] = removedKey;
    --live;
}

void EngineObjectSet::clear() noexcept
{
    std::fill (keys.begin(), keys.end(), emptyKey);
    used = live = 0;
}

void EngineObjectSet::rehash (size_t newCapacity)
{
    newCapacity = std::max (newCapacity, (size_t) 64);
    std::vector<std::uintptr_t> old (newCapacity, emptyKey);
    old.swap (keys);
    mask = keys.size() - 1;
    used = live = 0;

    for (auto key : old)
    {
        if (key == emptyKey || key == removedKey)
            continue;

        size_t i = hash (key) & mask;

        while (keys[i] != emptyKey)
            i = (i + 1) & mask;

        keys[i] = key;
        ++used;
        ++live;
    }
}

#include "script/vm/EngineObjectSet.h"

#include <algorithm>

void EngineObjectSet::add (const void* object)
{
    const auto key = reinterpret_cast<std::uintptr_t> (object);

    if (key <= removedKey || findIndex (key) != SIZE_MAX)
        return;

    if ((used + 1) * 2 > keys.size())
        rehash ((live + 1) * 4 > keys.size() ? keys.size() * 2 : keys.size());

    size_t i = hash (key) & mask;

    while (keys[i] != emptyKey && keys[i] != removedKey)
        i = (i + 1) & mask;

    if (keys[i] == emptyKey)
        ++used;

    keys[i] = key;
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

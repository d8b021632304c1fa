#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/*
    The addresses of the run-time objects one engine owns (those of its global
    variables and those of the current run), for the interpreter's reference checks:
    a reference found here names a live object of this engine, so the interpreter may
    use it without asking the process-wide register, which takes a lock.

    Open addressing with linear probing over the address; a key of 0 is an empty slot
    and a key of 1 a removed one. The table grows when more than half of its slots are
    taken, and is rebuilt without its removed slots when they fill it.

    Not thread-safe: used by the thread that runs the engine's script (runs are
    serialised by the engine's run gate) and by loading, which holds that gate.
*/
class EngineObjectSet
{
public:
    /** Adds an address (nothing happens for one already in the set). */
    void add (const void* object);

    /** Removes an address; nothing happens for one not in the set. */
    void remove (const void* object) noexcept;

    /** True when the address is in the set. */
    bool contains (const void* object) const noexcept
    {
        return findIndex (reinterpret_cast<std::uintptr_t> (object)) != SIZE_MAX;
    }

    /** Empties the set (keeping its storage). */
    void clear() noexcept;

    /** The number of addresses in the set. */
    size_t size() const noexcept    { return live; }

private:
    static constexpr std::uintptr_t emptyKey = 0, removedKey = 1;

    static size_t hash (std::uintptr_t key) noexcept
    {
        return (size_t) ((key >> 4) * 0x9E3779B97F4A7C15ull >> 24);
    }

    size_t findIndex (std::uintptr_t key) const noexcept
    {
        if (key <= removedKey || keys.empty())
            return SIZE_MAX;

        for (size_t i = hash (key) & mask;; i = (i + 1) & mask)
        {
            if (keys[i] == key)
                return i;

            if (keys[i] == emptyKey)
                return SIZE_MAX;
        }
    }

    void rehash (size_t newCapacity);

    std::vector<std::uintptr_t> keys;
    size_t mask = 0, used = 0, live = 0;
};

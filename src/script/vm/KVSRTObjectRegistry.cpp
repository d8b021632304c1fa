/*
 * Maps object addresses to kinds in hash tables split over 16 shards, each with its own mutex, so
 * that threads working on different addresses seldom wait for each other. The registry functions
 * pick a shard from the address bits and hand it the address as an integer key. The shard's add,
 * remove, find and size take the lock; findIndex and rehash do not, and rely on their caller
 * holding it.
 */
#include "script/vm/KVSRTObjectRegistry.h"

#include <mutex>
#include <new>
#include <vector>

namespace
{
    // Open addressing with linear probing; a key of 0 is an empty slot and a key of 1
    // a removed one. Each shard grows (or is rebuilt without its removed slots) when
    // more than half of its slots are taken.
    class Shard
    {
    public:
        void add (std::uintptr_t key, KVSRTObjectRegistry::Kind kind)
        {
            std::lock_guard<std::mutex> lock (mutex);

            // Removed slots count in used, because probes stop only at an empty slot. With 256
            // slots the 129th taken slot triggers this: more than 64 live keys double the table,
            // fewer rebuild it at the same size. The initial table of no slots also lands here.
            if ((used + 1) * 2 > keys.size())
                rehash (live * 4 > keys.size() ? keys.size() * 2 : keys.size());

            const size_t mask = keys.size() - 1;
            size_t firstRemoved = SIZE_MAX;

            for (size_t i = hash (key) & mask;; i = (i + 1) & mask)
            {
                if (keys[i] == key)
                {
                    kinds[i] = kind;
                    return;
                }

                // The search goes on past a removed slot, since the key may sit further along;
                // filling the slot at once could register one address twice.
                if (keys[i] == removedKey && firstRemoved == SIZE_MAX)
                    firstRemoved = i;

                if (keys[i] == emptyKey)
                {
                    // A reused slot was already counted in used when it was first filled.
                    if (firstRemoved != SIZE_MAX)
                        i = firstRemoved;
                    else
                        ++used;

                    keys[i] = key;
                    kinds[i] = kind;
                    ++live;
                    return;
                }
            }
        }

        void remove (std::uintptr_t key)
        {
            std::lock_guard<std::mutex> lock (mutex);

            if (const auto index = findIndex (key); index != SIZE_MAX)
            {
                // Writing emptyKey here would cut the probe chain and hide keys placed beyond this
                // slot.
                keys[index] = removedKey;
                kinds[index] = KVSRTObjectRegistry::Kind::none;
                --live;
            }
        }

        KVSRTObjectRegistry::Kind find (std::uintptr_t key)
        {
            std::lock_guard<std::mutex> lock (mutex);
            const auto index = findIndex (key);
            return index != SIZE_MAX ? kinds[index] : KVSRTObjectRegistry::Kind::none;
        }

        int size()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return (int) live;
        }

    private:
        static constexpr std::uintptr_t emptyKey = 0, removedKey = 1;

        static size_t hash (std::uintptr_t key) noexcept
        {
            // The multiplication runs before the shift by 20, so a table of 256 slots is indexed
            // by bits 20 to 27 of the product.
            return (size_t) ((key >> 3) * 0x9E3779B97F4A7C15ull >> 20);
        }

        size_t findIndex (std::uintptr_t key) const noexcept
        {
            // Before the first add there are no slots, and the mask below would wrap to SIZE_MAX.
            if (keys.empty())
                return SIZE_MAX;

            const size_t mask = keys.size() - 1;

            for (size_t i = hash (key) & mask;; i = (i + 1) & mask)
            {
                if (keys[i] == key)
                    return i;

                if (keys[i] == emptyKey)
                    return SIZE_MAX;
            }
        }

        void rehash (size_t newCapacity)
        {
            // Starting at 256 and only doubling keeps the size a power of two, which the masks
            // need.
            newCapacity = std::max (newCapacity, (size_t) 256);
            // Both allocations come before the swaps, so a std::bad_alloc leaves the shard's table
            // as it was.
            std::vector<std::uintptr_t> oldKeys (newCapacity, emptyKey);
            std::vector<KVSRTObjectRegistry::Kind> oldKinds (newCapacity, KVSRTObjectRegistry::Kind::none);
            oldKeys.swap (keys);
            oldKinds.swap (kinds);

            const size_t mask = keys.size() - 1;
            used = live = 0;

            for (size_t j = 0; j < oldKeys.size(); ++j)
            {
                if (oldKeys[j] == emptyKey || oldKeys[j] == removedKey)
                    continue;

                size_t i = hash (oldKeys[j]) & mask;

                // Keys in the old table are unique, so the first empty slot will do.
                while (keys[i] != emptyKey)
                    i = (i + 1) & mask;

                keys[i] = oldKeys[j];
                kinds[i] = oldKinds[j];
                ++used;
                ++live;
            }
        }

        std::mutex mutex;
        std::vector<std::uintptr_t> keys;
        std::vector<KVSRTObjectRegistry::Kind> kinds;
        size_t used = 0, live = 0;
    };

    constexpr int numShards = 16;

    Shard* getShards() noexcept
    {
        // Never destroyed: objects with static storage unregister during exit.
        static Shard* const shards = new Shard[numShards];
        return shards;
    }

    Shard& shardFor (const void* object) noexcept
    {
        const auto key = reinterpret_cast<std::uintptr_t> (object);
        // For example, address 0x1230 gives 0x123, which is 291, and 291 % 16 picks shard 3.
        return getShards()[(key >> 4) % numShards];
    }
}

void KVSRTObjectRegistry::add (const void* object, Kind kind) noexcept
{
    if (object == nullptr)
        return;

    try
    {
        shardFor (object).add (reinterpret_cast<std::uintptr_t> (object), kind);
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory: the object stays unregistered, and references to it are
        // refused as invalid.
    }
}

void KVSRTObjectRegistry::remove (const void* object) noexcept
{
    if (object != nullptr)
        shardFor (object).remove (reinterpret_cast<std::uintptr_t> (object));
}

KVSRTObjectRegistry::Kind KVSRTObjectRegistry::find (const void* object) noexcept
{
    if (object == nullptr)
        return Kind::none;

    return shardFor (object).find (reinterpret_cast<std::uintptr_t> (object));
}

int KVSRTObjectRegistry::size() noexcept
{
    int total = 0;

    // Shards are locked one after another, so changes on other threads during the loop may be
    // counted or missed.
    for (int i = 0; i < numShards; ++i)
        total += getShards()[i].size();

    return total;
}

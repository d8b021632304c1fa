#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/**
    A bounded queue of fixed records with a fixed number of slots, allocated with the
    queue: any number of threads may push and pop at the same time without a lock (each
    slot carries a sequence number that says whose turn it is). A push into a full queue
    fails at once and is counted.

    Record must be trivially copyable enough to be assigned without allocating (plain
    numbers and fixed arrays). Capacity must be a power of two.

    Threads: any; push and pop never block, allocate or make a system call.
*/
template <typename Record, size_t Capacity>
class FixedRecordQueue
{
public:
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "the capacity must be a power of two");
    static constexpr size_t capacity = Capacity;

    FixedRecordQueue() noexcept
    {
        for (size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const Record& record) noexcept
    {
        auto pos = tail.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& slot = slots[pos & (capacity - 1)];
            const auto seq = slot.sequence.load (std::memory_order_acquire);
            const auto diff = (std::intptr_t) seq - (std::intptr_t) pos;

            if (diff == 0)
            {
                if (tail.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    slot.record = record;
                    slot.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                dropped.fetch_add (1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                pos = tail.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (Record& record) noexcept
    {
        auto pos = head.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& slot = slots[pos & (capacity - 1)];
            const auto seq = slot.sequence.load (std::memory_order_acquire);
            const auto diff = (std::intptr_t) seq - (std::intptr_t) (pos + 1);

            if (diff == 0)
            {
                if (head.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    record = slot.record;
                    slot.sequence.store (pos + capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = head.load (std::memory_order_relaxed);
            }
        }
    }

    /** True when no record is waiting (a snapshot: a push may land right after). */
    bool isEmpty() const noexcept
    {
        return tail.load (std::memory_order_seq_cst) == head.load (std::memory_order_seq_cst);
    }

    /** Pushes refused because the queue was full, since creation. */
    juce::int64 getNumDropped() const noexcept   { return dropped.load(); }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Record record {};
    };

    std::array<Slot, capacity> slots;
    alignas (64) std::atomic<size_t> head { 0 };
    alignas (64) std::atomic<size_t> tail { 0 };
    std::atomic<juce::int64> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (FixedRecordQueue)
};

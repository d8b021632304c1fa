#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstring>

/**
    What the audio thread hands the OSC sender: one small message in a fixed record,
    so that pushing it neither allocates nor locks. The address and the host are kept
    as NUL-terminated bytes; a message that does not fit is refused by its maker.
*/
struct OSCRealtimeRecord
{
    static constexpr int maxAddressLength = 127;
    static constexpr int maxHostLength = 63;
    static constexpr int maxArguments = 8;

    struct Argument
    {
        char type = 'i';     ///< 'i' or 'f'
        juce::int32 i = 0;
        float f = 0.0f;
    };

    char address[maxAddressLength + 1] {};
    char host[maxHostLength + 1] {};   ///< empty: the remote client
    int port = -1;                     ///< negative: the remote client's port
    int numArguments = 0;
    std::array<Argument, maxArguments> arguments {};

    /** Copies the address; false when it is empty or too long. */
    bool setAddress (const char* text) noexcept
    {
        const auto length = std::strlen (text);
        if (length == 0 || length > (size_t) maxAddressLength)
            return false;
        std::memcpy (address, text, length + 1);
        return true;
    }

    bool addInt (juce::int32 value) noexcept
    {
        if (numArguments >= maxArguments)
            return false;
        arguments[(size_t) numArguments++] = { 'i', value, 0.0f };
        return true;
    }

    bool addFloat (float value) noexcept
    {
        if (numArguments >= maxArguments)
            return false;
        arguments[(size_t) numArguments++] = { 'f', 0, value };
        return true;
    }
};

/**
    A bounded queue of OSCRealtimeRecord with a fixed number of slots, allocated once:
    any number of threads may push and pop at the same time without a lock (each slot
    carries a sequence number that says whose turn it is). A push into a full queue
    fails at once and is counted.

    Threads: any; push and pop never block, allocate or make a system call.
*/
class OSCRealtimeQueue
{
public:
    static constexpr size_t capacity = 1024;   // a power of two

    OSCRealtimeQueue() noexcept
    {
        for (size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const OSCRealtimeRecord& record) noexcept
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

    bool pop (OSCRealtimeRecord& record) noexcept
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

    /** Pushes refused because the queue was full. */
    juce::int64 getNumDropped() const noexcept   { return dropped.load(); }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        OSCRealtimeRecord record;
    };

    std::array<Slot, capacity> slots;
    alignas (64) std::atomic<size_t> head { 0 };
    alignas (64) std::atomic<size_t> tail { 0 };
    std::atomic<juce::int64> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (OSCRealtimeQueue)
};

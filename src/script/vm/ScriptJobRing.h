#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

/**
    A double-ended queue of jobs kept in one ring of slots, which grows (doubling, its
    jobs moved over in order) only when it is full and never shrinks: once the ring has
    reached the size its queue needs, queueing and taking jobs allocate nothing, so a
    MIDI input thread can queue a callback without touching the heap. A slot that a job
    leaves holds an empty job again (whatever the job owned is released then).

    T must be default-constructible and movable. Not thread-safe: its owner's lock
    guards it.
*/
template <typename T>
class ScriptJobRing
{
public:
    /** A ring of at least the given number of slots (a power of two, at least 16). */
    explicit ScriptJobRing (std::size_t initialSlots = 16)
    {
        std::size_t n = 16;

        while (n < initialSlots)
            n *= 2;

        slots.resize (n);
    }

    bool empty() const noexcept             { return count == 0; }
    std::size_t size() const noexcept       { return count; }
    std::size_t getNumSlots() const noexcept { return slots.size(); }

    T& front() noexcept                     { return slots[head]; }
    T& back() noexcept                      { return slots[slotOf (count - 1)]; }

    void push_back (T&& job)
    {
        makeRoomForOne();
        slots[slotOf (count)] = std::move (job);
        ++count;
    }

    void push_front (T&& job)
    {
        makeRoomForOne();
        head = (head + slots.size() - 1) & mask();
        slots[head] = std::move (job);
        ++count;
    }

    void pop_front()
    {
        slots[head] = T();
        head = (head + 1) & mask();
        --count;
    }

    void pop_back()
    {
        slots[slotOf (count - 1)] = T();
        --count;
    }

    /** Moves every job, in order, to the end of the vector; the ring is left empty
        with all its slots. */
    void moveAllTo (std::vector<T>& destination)
    {
        destination.reserve (destination.size() + count);

        while (! empty())
        {
            destination.push_back (std::move (front()));
            pop_front();
        }
    }

    void clear()
    {
        while (! empty())
            pop_front();
    }

private:
    std::size_t mask() const noexcept                   { return slots.size() - 1; }
    std::size_t slotOf (std::size_t i) const noexcept   { return (head + i) & mask(); }

    void makeRoomForOne()
    {
        if (count < slots.size())
            return;

        std::vector<T> bigger (slots.size() * 2);

        for (std::size_t i = 0; i < count; ++i)
            bigger[i] = std::move (slots[slotOf (i)]);

        slots.swap (bigger);
        head = 0;
    }

    std::vector<T> slots;
    std::size_t head = 0, count = 0;
};

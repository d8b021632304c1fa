#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/**
    A bounded queue of parameter changes (index and value) that any number of threads
    fill and one thread empties, in the order they were added.

    Adding neither allocates nor takes a lock, so plug-ins may report from the audio
    thread: the cells are made once, at construction, and each cell carries a sequence
    number that producers claim with one atomic step. When the queue is full the change
    is not stored and counted as dropped; the reader then knows that it must read the
    parameters again.

    Threads: push from any thread; pop and takeDroppedCount from one reading thread.
*/
class ParameterChangeQueue
{
public:
    /** Capacity is rounded up to a power of two (at least 2). */
    explicit ParameterChangeQueue (int capacity = 4096);
    ~ParameterChangeQueue();

    struct Change
    {
        int index = 0;
        float value = 0.0f;
    };

    /** Adds a change; false (and counted) when the queue is full. Wait-free but for
        the retries of competing producers. */
    bool push (int index, float value) noexcept;

    /** Takes the oldest change; false when the queue is empty. */
    bool pop (Change& change) noexcept;

    /** The changes dropped since the last call, and resets the count. */
    int takeDroppedCount() noexcept   { return dropped.exchange (0); }

    int getCapacity() const noexcept  { return (int) mask + 1; }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Change change;
    };

    std::unique_ptr<Cell[]> cells;
    size_t mask = 0;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeQueue)
};

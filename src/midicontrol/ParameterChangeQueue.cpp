/*
 * Implements a ring of cells in which a sequence number per cell tells whose turn it is. A
 * sequence equal to a position means free for that push, position + 1 means filled for pop, and
 * pop then moves it one lap ahead.
 */
#include "midicontrol/ParameterChangeQueue.h"

ParameterChangeQueue::ParameterChangeQueue (int capacity)
{
    size_t size = 2;
    // A capacity of 5 gives size 8, so that position & mask can stand for a modulo.
    while (size < (size_t) juce::jmax (2, capacity))
        size <<= 1;

    cells.reset (new Cell[size]);
    mask = size - 1;

    for (size_t i = 0; i < size; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

ParameterChangeQueue::~ParameterChangeQueue() = default;

bool ParameterChangeQueue::push (int index, float value) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

        if (difference == 0)
        {
            // The cell is free for this position: claim the position.
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.change = { index, value };
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            // The cell still holds the change of one lap earlier: the ring is full.
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            // Another producer took this position; try again from the current one.
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool ParameterChangeQueue::pop (Change& change) noexcept
{
    const auto position = dequeuePosition.load (std::memory_order_relaxed);
    auto& cell = cells[position & mask];
    const auto sequence = cell.sequence.load (std::memory_order_acquire);

    if ((std::ptrdiff_t) sequence - (std::ptrdiff_t) (position + 1) < 0)
        return false;   // empty, or its producer has not finished writing

    change = cell.change;
    dequeuePosition.store (position + 1, std::memory_order_relaxed);
    // Frees the cell for the next lap: with 8 cells, position 3 leaves 3 + 7 + 1 = 11.
    cell.sequence.store (position + mask + 1, std::memory_order_release);
    return true;
}

/*
 * Keeps timed messages in a heap over the first count slots of a fixed vector: push adds to it,
 * hasDueEntry looks at its top and pop takes that off, so pop needs a count above 0.
 */
#include "midi/MidiMessagePriorityQueue.h"
#include "base/AudioThreadCode.h"

#include <algorithm>

namespace
{
// A heap of the earliest due time: std::push_heap builds a max-heap, so compare reversed.
bool later (const MidiMessagePriorityQueue::Entry& a, const MidiMessagePriorityQueue::Entry& b) noexcept
{
    return a.dueMs > b.dueMs;
}
} // namespace

MidiMessagePriorityQueue::MidiMessagePriorityQueue (int capacity)
    : slots ((size_t) juce::jmax (1, capacity))
{
}

bool MidiMessagePriorityQueue::push (const juce::MidiMessage& message, double dueMs, bool runsInputPath)
{
    if (count >= (int) slots.size())
        return false;

    auto& slot = slots[(size_t) count];
    slot.message = message;
    slot.dueMs = dueMs;
    slot.runsInputPath = runsInputPath;
    ++count;
    std::push_heap (slots.begin(), slots.begin() + count, later);
    return true;
}

KV_AUDIO_THREAD_CODE bool MidiMessagePriorityQueue::hasDueEntry (double nowMs) const noexcept
{
    return count > 0 && slots.front().dueMs <= nowMs;
}

const MidiMessagePriorityQueue::Entry& MidiMessagePriorityQueue::pop() noexcept
{
    jassert (count > 0);
    // Moves the earliest entry to the last used slot; lowering count then puts it outside the
    // heap, unchanged until a push writes there.
    std::pop_heap (slots.begin(), slots.begin() + count, later);
    --count;
    return slots[(size_t) count];
}

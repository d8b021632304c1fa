#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    Messages waiting for their time: a binary heap ordered by time stamp (milliseconds
    of the high-resolution clock), earliest on top, each with a flag that says whether
    it runs the block's input path when due (true) or is emitted as it stands (false).

    The heap's slots are allocated once: pushing past the capacity drops the message
    (false). Taking the top entry out never frees memory: the slot keeps the message
    until a later push overwrites it (on the pushing thread), so the audio thread can
    take entries without touching the heap.

    Threads: every call under the owner's lock (the queue has none of its own).
*/
class MidiMessagePriorityQueue
{
public:
    static constexpr int defaultCapacity = 1024;

    explicit MidiMessagePriorityQueue (int capacity = defaultCapacity);

    /** Adds a message due at the time (ms); false when the queue is full. */
    bool push (const juce::MidiMessage& message, double dueMs, bool runsInputPath);

    /** True when an entry is due at or before the time. */
    bool hasDueEntry (double nowMs) const noexcept;

    /** Takes the earliest entry off: its bytes are valid until the next push. */
    struct Entry
    {
        juce::MidiMessage message;
        double dueMs = 0.0;
        bool runsInputPath = false;
    };
    const Entry& pop() noexcept;

    bool isEmpty() const noexcept   { return count == 0; }
    int size() const noexcept       { return count; }
    void clear() noexcept           { count = 0; }

private:
    std::vector<Entry> slots;
    int count = 0;
};

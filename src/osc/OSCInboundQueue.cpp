/*
 * Bounded hand-over of messages between two threads, where two flags under the lock limit it to
 * one outstanding drain and one drop report per busy spell.
 */
#include "osc/OSCInboundQueue.h"

OSCInboundQueue::OSCInboundQueue (size_t maxMessages) : capacity (maxMessages)
{
}

bool OSCInboundQueue::push (std::vector<OSCInboundMessage>&& incoming, bool& startedDropping)
{
    startedDropping = false;
    juce::int64 refused = 0;
    bool mustDrain = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (auto& m : incoming)
        {
            if (messages.size() >= capacity)
            {
                // Counting goes on to the end of the batch: with room for one, three incoming
                // messages give one kept and two refused.
                ++refused;
                continue;
            }
            messages.push_back (std::move (m));
        }

        if (refused > 0 && ! droppedSinceEmpty)
            droppedSinceEmpty = startedDropping = true;

        if (! messages.empty() && ! drainOutstanding)
            drainOutstanding = mustDrain = true;
    }
    // Atomic, so it needs no lock.
    dropped += refused;
    return mustDrain;
}

bool OSCInboundQueue::takeBatch (std::vector<OSCInboundMessage>& out, size_t maxCount)
{
    out.clear();
    const std::lock_guard<std::mutex> guard (lock);
    while (! messages.empty() && out.size() < maxCount)
    {
        out.push_back (std::move (messages.front()));
        messages.pop_front();
    }

    // The drain flag stays set, so push asks for no second drain and the caller must continue this
    // one.
    if (! messages.empty())
        return true;

    drainOutstanding = false;
    droppedSinceEmpty = false;
    return false;
}

void OSCInboundQueue::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    messages.clear();
    drainOutstanding = false;
    droppedSinceEmpty = false;
}

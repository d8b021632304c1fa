#pragma once

#include "scripthost/OSCAddressHandler.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

/**
    A received message as the receive thread hands it to the message thread: with the
    routes its address resolved to in the current rackspace's, the global rackspace's
    and the server's tables, and the gig and rackspaces they belong to (compared, never
    reached). The message thread runs the message-thread handlers of these routes while
    the gig, its current and global rackspace are the same and none of the tables
    changed since; otherwise it resolves the address again.
*/
struct OSCInboundMessage
{
    explicit OSCInboundMessage (juce::OSCMessage m) : message (std::move (m)) {}

    juce::OSCMessage message;
    const void* gig = nullptr;
    const void* current = nullptr;
    const void* global = nullptr;
    OSCAddressHandler::Resolution atCurrent, atGlobal, atServer;
};

/**
    The messages the OSC receive thread hands to the message thread.

    The receive thread pushes each datagram's messages; the message thread takes them in
    batches of a bounded size, so a flood of datagrams never keeps the message loop busy
    with one long turn (or with one posted call per datagram, which a loop that runs its
    posted calls until none is left would never get out of). A full queue refuses further
    messages and counts them: under a flood the newest are the ones dropped, and the
    order of what is kept is the order of arrival.

    At most one drain is outstanding: push answers true only when the queue went from idle
    to holding messages, and the caller then arranges one drain on the message thread;
    takeBatch marks the queue idle again when it hands over the last message, so a push
    after that arranges a new drain.

    Threads: push from the receive thread, takeBatch from the message thread; the lock is a
    leaf held only while messages are moved in or out.
*/
class OSCInboundQueue
{
public:
    explicit OSCInboundQueue (size_t maxMessages);

    /** Appends the messages that fit; true when the caller must arrange a drain.
        startedDropping is set when this push refused the first messages since the queue
        was last empty (the moment to tell the log once). */
    bool push (std::vector<OSCInboundMessage>&& messages, bool& startedDropping);

    /** Moves at most maxCount messages into out (cleared first); true while more remain
        (the drain stays outstanding), false when the queue is now idle. */
    bool takeBatch (std::vector<OSCInboundMessage>& out, size_t maxCount);

    /** Drops everything held; the queue is idle afterwards. */
    void clear();

    /** Messages refused because the queue was full, since it was made. */
    juce::int64 getNumDropped() const noexcept   { return dropped.load(); }

private:
    const size_t capacity;
    mutable std::mutex lock;
    std::deque<OSCInboundMessage> messages;
    bool drainOutstanding = false;
    bool droppedSinceEmpty = false;
    std::atomic<juce::int64> dropped { 0 };
};

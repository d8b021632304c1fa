// The hand-over of received messages from the OSC receive thread to the message thread.

#include "osc/OSCInboundQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Messages carrying consecutive numbers, so that a test can tell which ones came out and in what
// order: numbered (3, 3) holds 3, 4 and 5.
std::vector<OSCInboundMessage> numbered (int first, int count)
{
    std::vector<OSCInboundMessage> out;
    for (int i = first; i < first + count; ++i)
        out.emplace_back (juce::OSCMessage ("/N", (juce::int32) i));
    return out;
}
} // namespace

// push returns true when the caller has to ask for a drain, and takeBatch returns true while
// messages remain. Asking again during a drain would be redundant; not asking after an idle spell
// would leave messages lying.
TEST (OSCInboundQueue, OneDrainIsAskedForPerIdleSpellAndBatchesKeepTheOrder)
{
    OSCInboundQueue queue (100);
    // Starts out true so that the check after the first push proves push writes the flag even when
    // nothing is dropped.
    bool startedDropping = true;

    EXPECT_TRUE (queue.push (numbered (0, 3), startedDropping)) << "idle to busy: a drain is needed";
    EXPECT_FALSE (startedDropping);
    EXPECT_FALSE (queue.push (numbered (3, 3), startedDropping)) << "the drain asked for takes these too";

    std::vector<OSCInboundMessage> batch;
    // Six messages are queued: 0 to 3 are taken, 4 and 5 remain.
    EXPECT_TRUE (queue.takeBatch (batch, 4)) << "two remain";
    ASSERT_EQ (batch.size(), 4u);
    EXPECT_FALSE (queue.push (numbered (6, 1), startedDropping)) << "still draining";
    // Takes 4, 5 and the late 6. The size of 3 also shows that the batch is replaced, not appended
    // to.
    EXPECT_FALSE (queue.takeBatch (batch, 4)) << "the last ones: idle again";
    ASSERT_EQ (batch.size(), 3u);
    EXPECT_EQ (batch[2].message[0].getInt32(), 6);

    EXPECT_TRUE (queue.push (numbered (7, 1), startedDropping)) << "after idle a new drain is needed";
    // Clearing must end the busy state along with the messages, or the next push would return
    // false and nobody would drain it.
    queue.clear();
    EXPECT_TRUE (queue.push (numbered (8, 1), startedDropping)) << "clearing leaves it idle";
    EXPECT_FALSE (queue.takeBatch (batch, 10));
    EXPECT_EQ (batch[0].message[0].getInt32(), 8);
    EXPECT_FALSE (queue.takeBatch (batch, 10)) << "an empty queue hands over nothing";
    EXPECT_TRUE (batch.empty());
}

TEST (OSCInboundQueue, AFullQueueKeepsTheOldestCountsTheRestAndSaysSoOncePerSpell)
{
    OSCInboundQueue queue (5);
    bool startedDropping = false;

    queue.push (numbered (0, 4), startedDropping);
    // One place is left of five: 4 fits, 5 and 6 are dropped. The next push loses 7 and 8 as well,
    // which brings the running count to 4.
    queue.push (numbered (4, 3), startedDropping);
    EXPECT_TRUE (startedDropping);
    EXPECT_EQ (queue.getNumDropped(), 2);
    queue.push (numbered (7, 2), startedDropping);
    EXPECT_FALSE (startedDropping) << "the same spell of dropping";
    EXPECT_EQ (queue.getNumDropped(), 4);

    std::vector<OSCInboundMessage> batch;
    EXPECT_FALSE (queue.takeBatch (batch, 10));
    ASSERT_EQ (batch.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (batch[(size_t) i].message[0].getInt32(), i);

    // Six messages into an emptied queue of five: the last one is dropped, and the flag is raised
    // again.
    queue.push (numbered (0, 6), startedDropping);
    EXPECT_TRUE (startedDropping) << "a new spell after the queue emptied";
}

TEST (OSCInboundQueue, EveryMessagePushedIsTakenOrCountedWhileBothSidesRun)
{
    // Small against 20000 pushes, so the queue may overflow whenever the receiver gets ahead.
    // Drops leave gaps in the numbers, which is why the order check asks for rising numbers, not
    // consecutive ones.
    OSCInboundQueue queue (64);
    std::atomic<bool> done { false };
    constexpr int pushes = 20000;

    std::thread receiver ([&]
    {
        bool startedDropping = false;
        for (int i = 0; i < pushes; ++i)
            queue.push (numbered (i, 1), startedDropping);
        done = true;
    });

    juce::int64 taken = 0;
    int last = -1;
    bool ordered = true;
    std::vector<OSCInboundMessage> batch;
    for (;;)
    {
        // Read before the batch is taken. The other way round, the last push could land between an
        // empty take and the read, and the loop would end with messages still queued.
        const bool finished = done.load();
        queue.takeBatch (batch, 8);
        for (auto& m : batch)
        {
            ordered = ordered && m.message[0].getInt32() > last;
            last = m.message[0].getInt32();
        }
        taken += (juce::int64) batch.size();
        if (finished && batch.empty())
            break;
    }
    receiver.join();

    EXPECT_TRUE (ordered);
    EXPECT_EQ (taken + queue.getNumDropped(), pushes);
}

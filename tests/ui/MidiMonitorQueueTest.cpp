// The hand-over ring of the MIDI monitor: records that wrap around the end of the
// ring arrive whole and in order, a full ring drops and counts, long source names are
// cut on a character boundary.

#include "ui/MidiMonitorQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Makes a message whose bytes depend on the seed, so a mixed-up or shifted record is noticed. The
// mask keeps data bytes below 0x80, as system exclusive data requires. The raw message is two
// bytes longer than length, for the start and end bytes.
juce::MidiMessage sysex (int length, int seed)
{
    juce::MemoryBlock body ((size_t) length);
    for (int i = 0; i < length; ++i)
        static_cast<juce::uint8*> (body.getData())[i] = (juce::uint8) ((seed + i) & 0x7f);
    return juce::MidiMessage::createSysExMessage (body.getData(), length);
}
} // namespace

TEST (MidiMonitorQueue, RecordsWrapAroundWholeAndInOrder)
{
    MidiMonitorQueue queue (1000);   // small, so that records keep crossing the end
    int sent = 0, received = 0;

    for (int round = 0; round < 200; ++round)
    {
        // Body lengths jump about between 1 and 120 (for sent = 2 it is 1 + 74 = 75), so the
        // records meet the end of the ring at changing places. Three at a time fit, so no push may
        // fail.
        for (int k = 0; k < 3; ++k, ++sent)
            ASSERT_TRUE (queue.push ("In " + juce::String (sent), sysex (1 + (sent * 37) % 120, sent), sent, sent % 2 == 1));

        // The reader rebuilds each expected record from its own count alone, which checks order
        // and content together.
        queue.drain ([&] (const juce::String& source, bool outgoing, juce::MidiMessage&& m)
        {
            EXPECT_EQ (source, "In " + juce::String (received));
            EXPECT_EQ (outgoing, received % 2 == 1);
            EXPECT_EQ (m.getTimeStamp(), (double) received);
            const auto expected = sysex (1 + (received * 37) % 120, received);
            // Sizes must agree first, since the comparison below reads that many bytes from both.
            ASSERT_EQ (m.getRawDataSize(), expected.getRawDataSize());
            EXPECT_EQ (memcmp (m.getRawData(), expected.getRawData(), (size_t) m.getRawDataSize()), 0);
            ++received;
        });
    }

    EXPECT_EQ (received, sent);
    EXPECT_EQ (queue.getNumDropped(), 0);
}

TEST (MidiMonitorQueue, AFullRingDropsAndCountsAndLongNamesAreCut)
{
    MidiMonitorQueue queue (256);
    int accepted = 0;
    // Nothing is drained in this loop, so the ring has to fill up. How many records fit is left
    // open; accepted and dropped must add up to 50.
    for (int i = 0; i < 50; ++i)
        accepted += queue.push ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i, false) ? 1 : 0;

    EXPECT_GT (accepted, 0);
    EXPECT_LT (accepted, 50);
    EXPECT_EQ (queue.getNumDropped(), 50 - accepted);
    EXPECT_EQ (queue.getNumDropped(), 0);   // the count restarts once read
    EXPECT_FALSE (queue.push ("Keys", sysex (400, 0), 0, false));   // never fits

    // Returns the number of records handed over, and also makes room for the next push.
    EXPECT_EQ (queue.drain ([] (auto&&...) {}), accepted);

    // Each character takes two bytes, so a cut in the middle of one would spoil the last character
    // and fail the startsWith check.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100);   // 200 bytes of UTF-8
    ASSERT_TRUE (queue.push (longName, juce::MidiMessage::noteOff (1, 60), 0, false));
    queue.drain ([&] (const juce::String& source, bool, juce::MidiMessage&&)
    {
        EXPECT_TRUE (longName.startsWith (source));
        EXPECT_GT (source.length(), 50);
        EXPECT_LE ((int) source.getNumBytesAsUTF8(), MidiMonitorQueue::maxSourceBytes);
    });
}

TEST (MidiMonitorQueue, SeveralWritersLoseNothingThatFits)
{
    MidiMonitorQueue queue;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&queue, t] {
            // The channel tells the writer and the time stamp its position, so the reader can
            // check each writer separately.
            for (int i = 0; i < 500; ++i)
                queue.push ("In " + juce::String (t), juce::MidiMessage::controllerEvent (t + 1, 7, i % 128), i, false);
        });

    int taken = 0;
    // Starts at -1 because the first time stamp of each writer is 0 and must count as later.
    std::vector<int> lastPerWriter (4, -1);
    auto take = [&] {
        taken += queue.drain ([&] (const juce::String& source, bool, juce::MidiMessage&& m)
        {
            const int writer = m.getChannel() - 1;
            EXPECT_EQ (source, "In " + juce::String (writer));
            EXPECT_GT ((int) m.getTimeStamp(), lastPerWriter[(size_t) writer]);   // each writer's order kept
            lastPerWriter[(size_t) writer] = (int) m.getTimeStamp();
        });
    };
    // These drains overlap with the writers; what is pushed afterwards is collected by the last
    // take, once all have been joined.
    for (int i = 0; i < 100; ++i)
        take();
    for (auto& w : writers)
        w.join();
    take();

    EXPECT_EQ (taken + queue.getNumDropped(), 2000);
    // The drains may all be over before the writers get going, so the default ring must be able to
    // hold all 4 x 500 records.
    EXPECT_EQ (taken, 2000);
}

// The scheduler's job ring: order at both ends across the wrap and through growth,
// and what a taken or dropped job leaves behind.

#include "script/vm/ScriptJobRing.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST (ScriptJobRing, KeepsOrderAtBothEndsAcrossTheWrapAndWhileGrowing)
{
    // Each step's jobs are numbered; the expected contents are kept beside in a vector.
    ScriptJobRing<int> ring (16);
    std::vector<int> expected;
    int next = 0;

    auto check = [&]
    {
        ASSERT_EQ (ring.size(), expected.size());
        std::vector<int> seen;
        ScriptJobRing<int> copy (16);

        while (! ring.empty())
        {
            seen.push_back (ring.front());
            copy.push_back (std::move (ring.front()));
            ring.pop_front();
        }

        EXPECT_EQ (seen, expected);

        while (! copy.empty())
        {
            ring.push_back (std::move (copy.front()));
            copy.pop_front();
        }
    };

    // Walk the head round the ring a few times, then fill past its size from the front
    // and the back (it grows with the head in the middle of its slots).
    for (int round = 0; round < 40; ++round)
    {
        ring.push_back (next++);
        expected.push_back (next - 1);
        ring.push_back (next++);
        expected.push_back (next - 1);
        ring.pop_front();
        expected.erase (expected.begin());
    }

    check();

    for (int i = 0; i < 50; ++i)
    {
        if (i % 3 == 0)
        {
            ring.push_front (next++);
            expected.insert (expected.begin(), next - 1);
        }
        else
        {
            ring.push_back (next++);
            expected.push_back (next - 1);
        }
    }

    check();
    EXPECT_GE (ring.getNumSlots(), 64u);
    EXPECT_EQ (ring.back(), expected.back());

    ring.pop_back();
    expected.pop_back();
    check();
}

TEST (ScriptJobRing, ATakenOrDroppedJobReleasesWhatItOwnsAndTheSlotsStay)
{
    ScriptJobRing<std::shared_ptr<int>> ring (16);
    auto owned = std::make_shared<int> (1);

    for (int i = 0; i < 20; ++i)
        ring.push_back (std::shared_ptr<int> (owned));

    EXPECT_EQ (owned.use_count(), 21);
    const auto slots = ring.getNumSlots();

    ring.pop_front();
    ring.pop_back();
    EXPECT_EQ (owned.use_count(), 19);

    std::vector<std::shared_ptr<int>> dropped;
    ring.moveAllTo (dropped);
    EXPECT_TRUE (ring.empty());
    EXPECT_EQ (dropped.size(), 18u);
    EXPECT_EQ (owned.use_count(), 19);   // now in the vector, none left in the ring's slots
    dropped.clear();
    EXPECT_EQ (owned.use_count(), 1);
    EXPECT_EQ (ring.getNumSlots(), slots);

    ring.push_back (std::shared_ptr<int> (owned));
    ring.clear();
    EXPECT_EQ (owned.use_count(), 1);
}

/*
 * Checks that posts are counted rather than merged, so two posts end two waits, and that a wait
 * given -1 lasts until another thread posts.
 */
#include "base/RealtimeWakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (RealtimeWakeup, APostBeforeTheWaitIsKeptAndAWaitWithoutPostTimesOut)
{
    RealtimeWakeup wakeUp;
    EXPECT_FALSE (wakeUp.wait (20));

    wakeUp.post();
    wakeUp.post();
    EXPECT_TRUE (wakeUp.wait (0));
    EXPECT_TRUE (wakeUp.wait (0)) << "each post ends one wait";
    EXPECT_FALSE (wakeUp.wait (0));
}

TEST (RealtimeWakeup, APostFromAnotherThreadEndsAWaitWithoutEnd)
{
    RealtimeWakeup wakeUp;
    std::atomic<bool> woken { false };

    std::thread worker ([&]
    {
        woken = wakeUp.wait (-1);
    });

    // Either thread may get there first.
    wakeUp.post();
    worker.join();
    EXPECT_TRUE (woken.load());
}

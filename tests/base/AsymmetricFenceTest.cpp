#include "base/AsymmetricFence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    /** Both sides of the handshake, round after round: the frequent side stores its flag
        and loads the other's with light() between, the seldom side the same with heavy().
        The result where each load misses the other side's store (both read 0) is the
        one a missing barrier allows (a store waiting in the processor's store buffer
        while the load after it goes ahead); it must never come. Returns how often it
        came. */
    int countBothMissed (int rounds, bool frequentSideLight)
    {
        std::atomic<int> frequentFlag { 0 }, seldomFlag { 0 };
        std::atomic<int> started { 0 }, finished { 0 };
        int seldomSaw = 0;
        int missed = 0;

        std::thread seldom ([&]
        {
            for (int r = 1; r <= rounds; ++r)
            {
                while (started.load (std::memory_order_acquire) < r) {}

                seldomFlag.store (1, std::memory_order_relaxed);
                AsymmetricFence::heavy();
                seldomSaw = frequentFlag.load (std::memory_order_relaxed);
                finished.fetch_add (1, std::memory_order_acq_rel);

                while (finished.load (std::memory_order_acquire) < 2 * r) {}
            }
        });

        for (int r = 1; r <= rounds; ++r)
        {
            frequentFlag.store (0, std::memory_order_relaxed);
            seldomFlag.store (0, std::memory_order_relaxed);
            started.store (r, std::memory_order_release);

            frequentFlag.store (1, std::memory_order_relaxed);

            if (frequentSideLight)
                AsymmetricFence::light();
            else
                std::atomic_thread_fence (std::memory_order_seq_cst);

            const int frequentSaw = seldomFlag.load (std::memory_order_relaxed);

            while (finished.load (std::memory_order_acquire) < 2 * r - 1) {}

            if (frequentSaw == 0 && seldomSaw == 0)
                ++missed;

            finished.fetch_add (1, std::memory_order_acq_rel);
        }

        seldom.join();
        return missed;
    }
}

TEST (AsymmetricFence, TheTwoSidesNeverBothMissTheOthersStore)
{
    AsymmetricFence::prepare();

    // With a full barrier on the frequent side as the control, and with the light half
    // the engine's runs use.
    EXPECT_EQ (countBothMissed (4000, false), 0);
    EXPECT_EQ (countBothMissed (20000, true), 0);
}

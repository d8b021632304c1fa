/*
 * Compares a peak search, and a combined scale, mix and peak pass, with answers worked out one
 * sample at a time. One helper supplies the input for both: a quiet sine with a single louder
 * sample planted at a chosen index. Lengths just below, at and just above multiples of four and
 * eight make whole steps and leftovers both count. Comparisons are exact, so a change in rounding
 * fails as surely as a missed sample.
 */
#include "engine/BlockPeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Samples whose loudest one sits where the case puts it, every length of the vector
    // loop's steps and their remainders.
    std::vector<float> samplesWithPeakAt (int length, int where, float peak)
    {
        std::vector<float> s ((size_t) length);

        // The sine stays within 0.25 in magnitude and the smallest planted peak is 0.5, so the
        // planted sample is the one maximum.
        for (int i = 0; i < length; ++i)
            s[(size_t) i] = 0.25f * std::sin (0.7f * (float) i);

        if (where >= 0 && where < length)
            s[(size_t) where] = peak;

        return s;
    }
}

TEST (BlockPeak, TheLargestMagnitudeWhereverItLiesAndWhateverItsSign)
{
    struct Case { int length, where; float peak; };
    // In the 67 and 65 case, steps of four end at 64, so the peak lies among the three leftover
    // samples.
    const Case cases[] = {
        { 1, 0, -0.5f }, { 3, 2, 0.9f }, { 4, 3, -1.5f }, { 7, 6, 0.75f }, { 8, 0, -2.0f },
        { 9, 8, -0.6f }, { 63, 62, 0.8f }, { 64, 33, -3.0f }, { 64, 63, 1.0f }, { 67, 65, -0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "length " << c.length << ", peak at " << c.where);
        const auto s = samplesWithPeakAt (c.length, c.where, c.peak);
        EXPECT_EQ (BlockPeak::of (s.data(), c.length), std::abs (c.peak));
    }

    const float silence[16] {};
    EXPECT_EQ (BlockPeak::of (silence, 16), 0.0f);
    EXPECT_EQ (BlockPeak::of (silence, 0), 0.0f);
    EXPECT_EQ (BlockPeak::of (nullptr, 16), 0.0f);
    // The infinity is negative, so its magnitude has to be taken before the comparison; a signed
    // maximum would give 0.
    const float loud[5] { 0.0f, -std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f };
    EXPECT_EQ (BlockPeak::of (loud, 5), std::numeric_limits<float>::infinity());
}

TEST (BlockPeak, ScalingAndAddingGivesTheResultsOfAMultiplyAnAddAndAPeak)
{
    for (int length : { 1, 3, 4, 5, 64, 67 })
    {
        for (float gain : { 1.0f, 0.5f, 1.9952623f, 0.0f })
        {
            for (bool mixed : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "length " << length << ", gain " << gain << (mixed ? ", mixed" : ", not mixed"));
                // The peak sits in the last sample, so a pass that skips the tail returns too
                // small a value.
                auto samples = samplesWithPeakAt (length, length - 1, -0.9f);
                std::vector<float> destination ((size_t) length), expectedSamples ((size_t) length), expectedMix ((size_t) length);
                float expectedPeak = 0.0f;

                for (int i = 0; i < length; ++i)
                {
                    destination[(size_t) i] = expectedMix[(size_t) i] = 0.1f * (float) (i % 5);
                    expectedSamples[(size_t) i] = samples[(size_t) i] * gain;
                    // The product is rounded to float before the sum. Fusing both into one
                    // rounding could change the last bit and fail the exact comparison.
                    expectedMix[(size_t) i] += expectedSamples[(size_t) i];
                    expectedPeak = std::max (expectedPeak, std::abs (expectedSamples[(size_t) i]));
                }

                // The peak is that of the scaled samples, not of the mix: a lone -0.9 at gain 0.5
                // gives 0.45. A null destination still scales in place.
                EXPECT_EQ (BlockPeak::scaleAndAdd (samples.data(), gain, mixed ? destination.data() : nullptr, length), expectedPeak);
                EXPECT_EQ (samples, expectedSamples);

                if (mixed)
                {
                    EXPECT_EQ (destination, expectedMix);
                }
            }
        }
    }

    float untouched[4] { 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_EQ (BlockPeak::scaleAndAdd (nullptr, 1.0f, untouched, 4), 0.0f);
    EXPECT_EQ (BlockPeak::scaleAndAdd (untouched, 2.0f, untouched, 0), 0.0f);
    EXPECT_EQ (untouched[3], 4.0f);
}

/*
 * Runs the peak, scale, add and gain ramp passes twice over the same random blocks, once narrow
 * and once wide, and compares the results as bits. awkwardSamples makes the input, run gives a
 * pass its own copy of it, and sameBits judges samples, mix and peak. The passes are called
 * through one lambda type, whatever arguments they take themselves, so a new pass needs just one
 * more entry in the table.
 */
#include "engine/BlockGainRamp.h"
#include "engine/BlockPeak.h"
#include "engine/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // Audio as a block may bring it, with what a broken plug-in may leave in it: not a
    // number, infinities, negative zeros and numbers too small to be normal, set at places
    // that fall in every lane of a step.
    std::vector<float> awkwardSamples (int length, unsigned seed, bool withOddValues)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-1.5f, 1.5f);
        std::vector<float> s ((size_t) length);

        for (auto& x : s)
            x = value (random);

        if (withOddValues && length > 0)
        {
            const float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), -0.0f, 1.0e-40f, -1.0e-41f };

            // The places step by 7 from the seed and wrap at the length. With length 8 and seed 25
            // they are 1, 0, 7, 6, 5 and 4; with length 7 and seed 22 all six fall on index 1,
            // where the last value written stays.
            for (size_t k = 0; k < std::size (odd); ++k)
                s[(k * 7 + seed) % (size_t) length] = odd[k];
        }

        return s;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        // The bytes are compared because == calls a not-a-number unequal to itself and -0 equal to
        // +0.
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    bool sameBits (float a, float b)   { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    // What a pass leaves: the samples, the mix and the peak it answers.
    struct Result
    {
        std::vector<float> samples, mix;
        float peak = 0.0f;
    };

    using Pass = std::function<float (float* samples, float* mix, int length, bool wide)>;

    Result run (bool wide, const Pass& pass, const std::vector<float>& samples, const std::vector<float>& mix)
    {
        // The vectors are copied here, as a pass works in place and the other width must start
        // from the same input.
        Result r { samples, mix, 0.0f };
        r.peak = pass (r.samples.data(), r.mix.data(), (int) samples.size(), wide);
        return r;
    }
}

TEST (WideVectors, ThePassesEightSamplesAStepGiveTheNarrowPassesResultsBitForBit)
{
    // GTEST_SKIP leaves the test at once, so no wide pass runs on a processor without the
    // instructions.
    if (! WideVectors::supported())
        GTEST_SKIP() << "this processor has no wide vector instructions";

    struct Named { const char* name; Pass pass; };
    // Lambdas that ignore the mix leave that buffer as it came, and those whose pass has no peak
    // answer 0, so the three comparisons below can stay the same for the whole table.
    const Named passes[] = {
        { "peak", [] (float* s, float*, int n, bool w) { return BlockPeak::of (s, n, w); } },
        { "scale and add at unity", [] (float* s, float* m, int n, bool w) { return BlockPeak::scaleAndAdd (s, 1.0f, m, n, w); } },
        { "scale and add", [] (float* s, float* m, int n, bool w) { return BlockPeak::scaleAndAdd (s, 0.7074f, m, n, w); } },
        { "scale without a mix", [] (float* s, float*, int n, bool w) { return BlockPeak::scaleAndAdd (s, 1.9952623f, nullptr, n, w); } },
        { "scale to silence", [] (float* s, float* m, int n, bool w) { return BlockPeak::scaleAndAdd (s, 0.0f, m, n, w); } },
        { "add and peak", [] (float* s, float* m, int n, bool w) { return BlockPeak::addAndPeak (m, s, n, w); } },
        { "ramp, mix and meter", [] (float* s, float* m, int n, bool w) { return BlockGainRamp::applyAndAdd (s, 0.0f, 0.025f, m, n, w); } },
        { "fade, mix and meter", [] (float* s, float* m, int n, bool w) { return BlockGainRamp::applyAndAdd (s, 0.9994667f, 0.9989333f, m, n, w); } },
        { "ramp and meter", [] (float* s, float*, int n, bool w) { return BlockGainRamp::applyAndAdd (s, 1.9952623f, 0.3f, nullptr, n, w); } },
        { "ramp", [] (float* s, float*, int n, bool w) { BlockGainRamp::apply (s, 0.3f, 0.95f, n, w); return 0.0f; } },
        { "ramped copy", [] (float* s, float* m, int n, bool w) { BlockGainRamp::copyAndApply (m, s, 1.0f, 0.975f, n, w); return 0.0f; } },
    };

    // The lengths lie on and around multiples of 8, so that the samples left after the last whole
    // step are tested: 67 leaves 3, 71 leaves 7, and lengths below 8 have no whole step.
    for (int length : { 1, 3, 4, 7, 8, 9, 12, 15, 16, 31, 63, 64, 65, 67, 71, 128, 512, 1000 })
    {
        for (bool odd : { false, true })
        {
            for (const auto& p : passes)
            {
                SCOPED_TRACE (testing::Message() << p.name << ", " << length << " samples" << (odd ? ", odd values" : ""));
                const auto samples = awkwardSamples (length, (unsigned) length * 3u + 1u, odd);
                const auto mix = awkwardSamples (length, (unsigned) length * 5u + 2u, false);

                const auto narrow = run (false, p.pass, samples, mix);
                const auto wide = run (true, p.pass, samples, mix);

                EXPECT_TRUE (sameBits (narrow.samples, wide.samples));
                EXPECT_TRUE (sameBits (narrow.mix, wide.mix));
                EXPECT_TRUE (sameBits (narrow.peak, wide.peak)) << "narrow " << narrow.peak << ", wide " << wide.peak;
            }
        }
    }
}

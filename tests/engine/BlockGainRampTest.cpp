#include "engine/BlockGainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    std::vector<float> someSamples (int length)
    {
        std::vector<float> s ((size_t) length);

        for (int i = 0; i < length; ++i)
            s[(size_t) i] = 0.8f * std::sin (0.37f * (float) i + 0.2f) - 0.05f;

        return s;
    }

    // The ramp as juce::AudioBuffer::applyGainRamp makes it: the shape the audio blocks
    // have always had.
    std::vector<float> rampedAsBefore (std::vector<float> s, float start, float end)
    {
        float* channels[] = { s.data() };
        juce::AudioBuffer<float> buffer (channels, 1, (int) s.size());
        buffer.applyGainRamp (0, 0, (int) s.size(), start, end);
        return s;
    }
}

TEST (BlockGainRamp, KeepsTheRampsShapeAndMixesAndMetersWhatItMade)
{
    struct Ramp { float start, end; };
    const Ramp ramps[] = { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.75f, 0.7f }, { 1.9952623f, 1.5f }, { 0.005f, 0.0f }, { 0.3f, 0.3f } };

    for (int length : { 1, 3, 4, 5, 63, 64, 67, 512 })
    {
        for (const auto& r : ramps)
        {
            for (bool mixed : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "length " << length << ", " << r.start << " to " << r.end << (mixed ? ", mixed" : ""));
                auto samples = someSamples (length);
                const auto input = samples;
                const auto expected = rampedAsBefore (samples, r.start, r.end);
                std::vector<float> mix ((size_t) length, 0.25f);

                const float peak = BlockGainRamp::applyAndAdd (samples.data(), r.start, r.end, mixed ? mix.data() : nullptr, length);

                // The first sample gets the start gain exactly; the rest follow the old
                // ramp to within rounding of the summed gain.
                EXPECT_EQ (samples[0], input[0] * r.start);
                float largest = 0.0f;

                for (int i = 0; i < length; ++i)
                {
                    const auto k = (size_t) i;
                    EXPECT_NEAR (samples[k], expected[k], 1.0e-6f * (float) length) << "sample " << i;
                    EXPECT_EQ (mix[k], mixed ? 0.25f + samples[k] : 0.25f) << "sample " << i;
                    largest = std::max (largest, std::abs (samples[k]));
                }

                EXPECT_EQ (peak, largest);

                // Without a mix or a meter the samples are the same.
                auto plain = input;
                BlockGainRamp::apply (plain.data(), r.start, r.end, length);
                EXPECT_EQ (plain, samples);

                // Nor when they are copied from elsewhere on the way; the source stays.
                std::vector<float> copied ((size_t) length, 7.0f);
                BlockGainRamp::copyAndApply (copied.data(), input.data(), r.start, r.end, length);
                EXPECT_EQ (copied, samples);
            }
        }
    }
}

TEST (BlockGainRamp, AFadeToSilenceEndsBelowItsLastStepAndNothingIsTouchedWithoutSamples)
{
    // A fade's last block, from its last gain down to 0: every sample is scaled down,
    // none is made louder, and the block ends within one step of silence.
    std::vector<float> ones (64, 1.0f);
    BlockGainRamp::apply (ones.data(), 0.04f, 0.0f, 64);

    for (size_t i = 1; i < ones.size(); ++i)
        EXPECT_LT (ones[i], ones[i - 1]);

    EXPECT_EQ (ones[0], 0.04f);
    EXPECT_GT (ones[63], 0.0f);
    EXPECT_LT (ones[63], 0.04f / 63.0f);

    float mix[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    EXPECT_EQ (BlockGainRamp::applyAndAdd (nullptr, 1.0f, 0.0f, mix, 4), 0.0f);
    EXPECT_EQ (BlockGainRamp::applyAndAdd (ones.data(), 1.0f, 0.0f, mix, 0), 0.0f);
    EXPECT_EQ (mix[0], 1.0f);
}

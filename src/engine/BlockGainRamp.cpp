/*
 * Applies a gain that moves linearly across a block, optionally mixing the result into a second
 * buffer and measuring its peak in the same pass. The public functions turn away null buffers and
 * empty blocks, then choose a variant of one shared template, whose two flags remove the mix and
 * the meter at compile time. Each variant takes eight samples a step, then four, then single ones,
 * carrying one position through all three loops. Nothing is kept between calls, so a continuous
 * fade needs each block to start at the gain where the last one ended.
 */
#include "engine/BlockGainRamp.h"
#include "base/AudioThreadCode.h"
#include "engine/BlockPeak.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    // With mixes the destination must not be null, and numSamples must be above zero because it
    // divides the gain difference. Source and samples may be the same buffer, since each step
    // loads its input before storing over it.
    template <bool mixes, bool meters>
    inline float ramp (const float* source, float* samples, float startGain, float endGain, float* destination, int numSamples) noexcept
    {
        // From 0 to 1 over 8 samples the increment is 0.125, so the gains run from 0 to 0.875 and
        // the end gain itself is not reached.
        const float increment = (endGain - startGain) / (float) numSamples;
        float peak = 0.0f;
        int i = 0;

       #if defined (__SSE2__)
        // Clears the sign bit of each float, which gives its magnitude: -0.5 becomes 0.5.
        const auto mask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto start = _mm_set1_ps (startGain);
        const auto step = _mm_set1_ps (increment);
        const auto four = _mm_set1_ps (4.0f);
        const auto eight = _mm_set1_ps (8.0f);
        // _mm_set_ps takes the highest lane first, so lane 0 holds index 0 and matches the first
        // sample loaded.
        auto index = _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f);
        auto largest = _mm_setzero_ps(), largest2 = _mm_setzero_ps();

        // Eight samples a step while the block lasts (the indices stay exact as floats).
        for (; i + 8 <= numSamples; i += 8)
        {
            const auto gain = _mm_add_ps (start, _mm_mul_ps (index, step));
            const auto gain2 = _mm_add_ps (start, _mm_mul_ps (_mm_add_ps (index, four), step));
            const auto v = _mm_mul_ps (_mm_loadu_ps (source + i), gain);
            const auto w = _mm_mul_ps (_mm_loadu_ps (source + i + 4), gain2);
            _mm_storeu_ps (samples + i, v);
            _mm_storeu_ps (samples + i + 4, w);

            if constexpr (mixes)
            {
                _mm_storeu_ps (destination + i, _mm_add_ps (_mm_loadu_ps (destination + i), v));
                _mm_storeu_ps (destination + i + 4, _mm_add_ps (_mm_loadu_ps (destination + i + 4), w));
            }

            if constexpr (meters)
            {
                largest = _mm_max_ps (largest, _mm_and_ps (v, mask));
                largest2 = _mm_max_ps (largest2, _mm_and_ps (w, mask));
            }

            index = _mm_add_ps (index, eight);
        }

        largest = _mm_max_ps (largest, largest2);

        // Runs at most once: of 13 samples, the loop above takes 0 to 7, this one 8 to 11 and the
        // scalar loop the last.
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto gain = _mm_add_ps (start, _mm_mul_ps (index, step));
            const auto v = _mm_mul_ps (_mm_loadu_ps (source + i), gain);
            _mm_storeu_ps (samples + i, v);

            if constexpr (mixes)
                _mm_storeu_ps (destination + i, _mm_add_ps (_mm_loadu_ps (destination + i), v));

            if constexpr (meters)
                largest = _mm_max_ps (largest, _mm_and_ps (v, mask));

            index = _mm_add_ps (index, four);
        }

        if constexpr (meters)
        {
            // Folds lanes 2 and 3 onto 0 and 1, then lane 1 onto 0: {1, 4, 2, 3} becomes 2 and 4
            // in the low lanes, then 4.
            largest = _mm_max_ps (largest, _mm_movehl_ps (largest, largest));
            largest = _mm_max_ss (largest, _mm_shuffle_ps (largest, largest, 1));
            peak = _mm_cvtss_f32 (largest);
        }
       #endif

        for (; i < numSamples; ++i)
        {
            const float v = source[i] * (startGain + (float) i * increment);
            samples[i] = v;

            if constexpr (mixes)
                destination[i] += v;

            if constexpr (meters)
                peak = std::max (peak, std::abs (v));
        }

        return peak;
    }
}

KV_AUDIO_THREAD_CODE float BlockGainRamp::applyAndAdd (float* samples, float startGain, float endGain, float* destination, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return 0.0f;

    // A still gain needs no index arithmetic.
    if (startGain == endGain)
        return BlockPeak::scaleAndAdd (samples, startGain, destination, numSamples);

    return destination != nullptr ? ramp<true, true> (samples, samples, startGain, endGain, destination, numSamples)
                                  : ramp<false, true> (samples, samples, startGain, endGain, nullptr, numSamples);
}

KV_AUDIO_THREAD_CODE void BlockGainRamp::apply (float* samples, float startGain, float endGain, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return;

    ramp<false, false> (samples, samples, startGain, endGain, nullptr, numSamples);
}

KV_AUDIO_THREAD_CODE void BlockGainRamp::copyAndApply (float* destination, const float* source, float startGain, float endGain,
                                                       int numSamples) noexcept
{
    // Checked before the division by numSamples in the ramp.
    if (destination == nullptr || source == nullptr || numSamples <= 0)
        return;

    ramp<false, false> (source, destination, startGain, endGain, nullptr, numSamples);
}

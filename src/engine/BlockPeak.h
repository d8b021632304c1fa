#pragma once

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

/**
    The peak of a block of samples for the meters of the audio thread: one pass over
    the block, four samples at a time where the processor allows, touching nothing else.

    The functions are defined here so that the audio thread's callers (the callback
    hub's meters, the audio output block's settled gain) run them inline, in the code
    they already fetch, rather than calling into code of their own in every block.

    Threads: any; nothing is allocated or locked.
*/
class BlockPeak
{
public:
    /** The largest magnitude among the samples; 0 for none. */
    static float of (const float* samples, int numSamples) noexcept
    {
        if (samples == nullptr || numSamples <= 0)
            return 0.0f;

        int i = 0;
        float peak = 0.0f;

       #if defined (__SSE2__)
        const auto mask = magnitudeMask();
        auto a = _mm_setzero_ps(), b = _mm_setzero_ps();

        for (; i + 8 <= numSamples; i += 8)
        {
            a = _mm_max_ps (a, _mm_and_ps (_mm_loadu_ps (samples + i), mask));
            b = _mm_max_ps (b, _mm_and_ps (_mm_loadu_ps (samples + i + 4), mask));
        }

        peak = largestOf (_mm_max_ps (a, b));
       #endif

        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        return peak;
    }

    /** Multiplies the samples by the gain in place, adds them into the destination
        (none: null) and returns the largest magnitude among them: the gain, the mix and
        the meter of an output in one pass. The results are those of a multiply, an add
        and a peak one after the other. */
    static float scaleAndAdd (float* samples, float gain, float* destination, int numSamples) noexcept
    {
        if (samples == nullptr || numSamples <= 0)
            return 0.0f;

        int i = 0;
        float peak = 0.0f;

       #if defined (__SSE2__)
        const auto mask = magnitudeMask();
        const auto g = _mm_set1_ps (gain);
        auto a = _mm_setzero_ps();

        if (destination != nullptr && gain == 1.0f)
        {
            // At unity the samples stay as they are (a product with 1 is the sample
            // itself): only the mix and the meter are left, eight samples a step.
            auto b = _mm_setzero_ps();

            for (; i + 8 <= numSamples; i += 8)
            {
                const auto v = _mm_loadu_ps (samples + i);
                const auto w = _mm_loadu_ps (samples + i + 4);
                _mm_storeu_ps (destination + i, _mm_add_ps (_mm_loadu_ps (destination + i), v));
                _mm_storeu_ps (destination + i + 4, _mm_add_ps (_mm_loadu_ps (destination + i + 4), w));
                a = _mm_max_ps (a, _mm_and_ps (v, mask));
                b = _mm_max_ps (b, _mm_and_ps (w, mask));
            }

            a = _mm_max_ps (a, b);
        }
        else if (destination != nullptr)
        {
            for (; i + 4 <= numSamples; i += 4)
            {
                const auto v = _mm_mul_ps (_mm_loadu_ps (samples + i), g);
                _mm_storeu_ps (samples + i, v);
                _mm_storeu_ps (destination + i, _mm_add_ps (_mm_loadu_ps (destination + i), v));
                a = _mm_max_ps (a, _mm_and_ps (v, mask));
            }
        }
        else
        {
            for (; i + 4 <= numSamples; i += 4)
            {
                const auto v = _mm_mul_ps (_mm_loadu_ps (samples + i), g);
                _mm_storeu_ps (samples + i, v);
                a = _mm_max_ps (a, _mm_and_ps (v, mask));
            }
        }

        peak = largestOf (a);
       #endif

        for (; i < numSamples; ++i)
        {
            const float v = samples[i] * gain;
            samples[i] = v;

            if (destination != nullptr)
                destination[i] += v;

            peak = std::max (peak, std::abs (v));
        }

        return peak;
    }

    /** Adds the source into the destination and returns the largest magnitude of the
        sums: a mix and its meter in one pass. */
    static float addAndPeak (float* destination, const float* source, int numSamples) noexcept
    {
        int i = 0;
        float peak = 0.0f;

       #if defined (__SSE2__)
        const auto mask = magnitudeMask();
        auto a = _mm_setzero_ps();

        for (; i + 4 <= numSamples; i += 4)
        {
            const auto v = _mm_add_ps (_mm_loadu_ps (destination + i), _mm_loadu_ps (source + i));
            _mm_storeu_ps (destination + i, v);
            a = _mm_max_ps (a, _mm_and_ps (v, mask));
        }

        peak = largestOf (a);
       #endif

        for (; i < numSamples; ++i)
        {
            const float v = destination[i] + source[i];
            destination[i] = v;
            peak = std::max (peak, std::abs (v));
        }

        return peak;
    }

private:
   #if defined (__SSE2__)
    static __m128 magnitudeMask() noexcept   { return _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)); }

    static float largestOf (__m128 v) noexcept
    {
        v = _mm_max_ps (v, _mm_movehl_ps (v, v));
        v = _mm_max_ss (v, _mm_shuffle_ps (v, v, 1));
        return _mm_cvtss_f32 (v);
    }
   #endif
};

#include "engine/BlockPeak.h"
#include "base/AudioThreadCode.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
#if defined (__SSE2__)
    inline __m128 magnitudeMask() noexcept   { return _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)); }

    inline float largestOf (__m128 v) noexcept
    {
        v = _mm_max_ps (v, _mm_movehl_ps (v, v));
        v = _mm_max_ss (v, _mm_shuffle_ps (v, v, 1));
        return _mm_cvtss_f32 (v);
    }
#endif
}

KV_AUDIO_THREAD_CODE float BlockPeak::of (const float* samples, int numSamples) noexcept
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

KV_AUDIO_THREAD_CODE float BlockPeak::scaleAndAdd (float* samples, float gain, float* destination, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return 0.0f;

    int i = 0;
    float peak = 0.0f;

   #if defined (__SSE2__)
    const auto mask = magnitudeMask();
    const auto g = _mm_set1_ps (gain);
    auto a = _mm_setzero_ps();

    if (destination != nullptr)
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

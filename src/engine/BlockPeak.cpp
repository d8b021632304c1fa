#include "engine/BlockPeak.h"
#include "base/AudioThreadCode.h"

#if KV_HAS_WIDE_VECTOR_CODE
 #include <immintrin.h>

// The wide passes of BlockPeak. Each keeps the narrow pass's accumulators lane for lane:
// where that pass keeps two (eight samples a step) the wide register holds both, its
// lower half the first; where it keeps one (four a step) the two halves of each wide
// step are taken into it one after the other. So the peaks are the same, whatever the
// samples hold, and so is every sample written.
namespace
{
    KV_WIDE_VECTOR_CODE inline __m256 wideMagnitudeMask() noexcept   { return _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)); }
    KV_WIDE_VECTOR_CODE inline __m128 narrowMagnitudeMask() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)); }

    // The two halves as the narrow pass combines its two accumulators.
    KV_WIDE_VECTOR_CODE inline __m128 halvesCombined (__m256 v) noexcept
    {
        return _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    }

    KV_WIDE_VECTOR_CODE inline float largestOf (__m128 v) noexcept
    {
        v = _mm_max_ps (v, _mm_movehl_ps (v, v));
        v = _mm_max_ss (v, _mm_shuffle_ps (v, v, 1));
        return _mm_cvtss_f32 (v);
    }
}

KV_AUDIO_THREAD_CODE KV_WIDE_VECTOR_CODE float BlockPeak::wideOf (const float* samples, int numSamples) noexcept
{
    int i = 0;
    const auto mask = wideMagnitudeMask();
    auto a = _mm256_setzero_ps();

    for (; i + 8 <= numSamples; i += 8)
        a = _mm256_max_ps (a, _mm256_and_ps (_mm256_loadu_ps (samples + i), mask));

    float peak = largestOf (halvesCombined (a));

    for (; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

KV_AUDIO_THREAD_CODE KV_WIDE_VECTOR_CODE float BlockPeak::wideScaleAndAdd (float* samples, float gain, float* destination,
                                                                           int numSamples) noexcept
{
    int i = 0;
    __m128 a;

    if (destination != nullptr && gain == 1.0f)
    {
        // At unity only the mix and the meter (two accumulators in the narrow pass).
        const auto mask = wideMagnitudeMask();
        auto both = _mm256_setzero_ps();

        for (; i + 8 <= numSamples; i += 8)
        {
            const auto v = _mm256_loadu_ps (samples + i);
            _mm256_storeu_ps (destination + i, _mm256_add_ps (_mm256_loadu_ps (destination + i), v));
            both = _mm256_max_ps (both, _mm256_and_ps (v, mask));
        }

        a = halvesCombined (both);
    }
    else
    {
        const auto mask = wideMagnitudeMask();
        const auto narrowMask = narrowMagnitudeMask();
        const auto g = _mm256_set1_ps (gain);
        a = _mm_setzero_ps();

        for (; i + 8 <= numSamples; i += 8)
        {
            const auto v = _mm256_mul_ps (_mm256_loadu_ps (samples + i), g);
            _mm256_storeu_ps (samples + i, v);

            if (destination != nullptr)
                _mm256_storeu_ps (destination + i, _mm256_add_ps (_mm256_loadu_ps (destination + i), v));

            const auto m = _mm256_and_ps (v, mask);
            a = _mm_max_ps (a, _mm256_castps256_ps128 (m));
            a = _mm_max_ps (a, _mm256_extractf128_ps (m, 1));
        }

        for (; i + 4 <= numSamples; i += 4)
        {
            const auto v = _mm_mul_ps (_mm_loadu_ps (samples + i), _mm256_castps256_ps128 (g));
            _mm_storeu_ps (samples + i, v);

            if (destination != nullptr)
                _mm_storeu_ps (destination + i, _mm_add_ps (_mm_loadu_ps (destination + i), v));

            a = _mm_max_ps (a, _mm_and_ps (v, narrowMask));
        }
    }

    float peak = largestOf (a);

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

KV_AUDIO_THREAD_CODE KV_WIDE_VECTOR_CODE float BlockPeak::wideAddAndPeak (float* destination, const float* source,
                                                                          int numSamples) noexcept
{
    int i = 0;
    const auto mask = wideMagnitudeMask();
    auto a = _mm_setzero_ps();

    for (; i + 8 <= numSamples; i += 8)
    {
        const auto v = _mm256_add_ps (_mm256_loadu_ps (destination + i), _mm256_loadu_ps (source + i));
        _mm256_storeu_ps (destination + i, v);
        const auto m = _mm256_and_ps (v, mask);
        a = _mm_max_ps (a, _mm256_castps256_ps128 (m));
        a = _mm_max_ps (a, _mm256_extractf128_ps (m, 1));
    }

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto v = _mm_add_ps (_mm_loadu_ps (destination + i), _mm_loadu_ps (source + i));
        _mm_storeu_ps (destination + i, v);
        a = _mm_max_ps (a, _mm_and_ps (v, narrowMagnitudeMask()));
    }

    float peak = largestOf (a);

    for (; i < numSamples; ++i)
    {
        const float v = destination[i] + source[i];
        destination[i] = v;
        peak = std::max (peak, std::abs (v));
    }

    return peak;
}
#endif

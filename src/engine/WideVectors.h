#pragma once

#include <atomic>

/**
    Whether the sample passes of the audio thread (the audio blocks' gains, ramps and
    meters, the callback hub's mixes and meters) run eight samples a step with the
    processor's wide vector instructions, or four a step with the narrow ones that every
    processor of the platform has.

    Both give the same samples and the same peaks, bit for bit: each sample goes through
    the same operations in the same order, and each peak is taken over the same lanes. The
    wide passes only take fewer instructions. They are used when the processor has them and
    the system keeps their registers across task switches (asked once, at start-up).

    The wide code is compiled for those instructions alone (KV_WIDE_VECTOR_CODE) and is
    only ever called after available() said yes.

    Threads: any; available() is one relaxed load.
*/
class WideVectors
{
public:
    /** True when the wide passes are used. */
    static bool available() noexcept   { return used.load (std::memory_order_relaxed); }

    /** True when this processor and system can run them. */
    static bool supported() noexcept;

    /** Uses the wide passes or the narrow ones (so that tests can set them against each
        other); the wide ones only where they are supported. */
    static void use (bool wide) noexcept;

private:
    static std::atomic<bool> used;
};

#if (defined (__x86_64__) || defined (__i386__)) && (defined (__GNUC__) || defined (__clang__))
 #define KV_HAS_WIDE_VECTOR_CODE 1
 #define KV_WIDE_VECTOR_CODE __attribute__ ((target ("avx")))
#else
 #define KV_HAS_WIDE_VECTOR_CODE 0
 #define KV_WIDE_VECTOR_CODE
#endif

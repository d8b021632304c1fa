#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

/**
    Turns denormals off for its scope, as juce::ScopedNoDenormals does, but leaves the
    processor's register alone when they are off already: the callback hub turns them
    off once for its whole callback, and each graph it plays then saves two writes of a
    register that stall the processor. A graph played from anywhere else (a priming
    block, a test) still turns them off itself.

    Threads: any; touches only the calling thread's register.
*/
class NoDenormalsUnlessOff
{
public:
   #if JUCE_USE_SSE_INTRINSICS
    NoDenormalsUnlessOff() noexcept
        : before (_mm_getcsr())
    {
        if (! alreadyOff())
            _mm_setcsr (before | mask);
    }

    ~NoDenormalsUnlessOff()
    {
        if (! alreadyOff())
            _mm_setcsr (before);
    }

private:
    // Flush to zero and denormals are zero, the bits juce::ScopedNoDenormals sets.
    static constexpr unsigned int mask = 0x8040;

    bool alreadyOff() const noexcept   { return (before & mask) == mask; }

    const unsigned int before;
   #else
    NoDenormalsUnlessOff() noexcept = default;

private:
    const juce::ScopedNoDenormals noDenormals;
   #endif

    JUCE_DECLARE_NON_COPYABLE (NoDenormalsUnlessOff)
};

#pragma once

/**
    The peak of a block of samples for the meters of the audio thread: one pass over
    the block, four samples at a time where the processor allows, touching nothing else.

    Threads: any; nothing is allocated or locked.
*/
class BlockPeak
{
public:
    /** The largest magnitude among the samples; 0 for none. */
    static float of (const float* samples, int numSamples) noexcept;

    /** Multiplies the samples by the gain in place, adds them into the destination
        (none: null) and returns the largest magnitude among them: the gain, the mix and
        the meter of an output in one pass. The results are those of a multiply, an add
        and a peak one after the other. */
    static float scaleAndAdd (float* samples, float gain, float* destination, int numSamples) noexcept;
};

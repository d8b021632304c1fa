#pragma once

/**
    A gain that moves across a block, for the audio blocks' gain smoothing and fades:
    the gain, the mix into an output and the meter in one pass, four samples at a time
    where the processor allows.

    The ramp has the shape of juce::AudioBuffer::applyGainRamp: sample i of n gets
    startGain + i * (endGain - startGain) / n, so the block starts at startGain and the
    next block's first sample would get endGain. Each sample's gain is worked out from
    its index rather than summed up sample by sample, so it can differ from the summed
    gain in the last bits only.

    Threads: any; nothing is allocated or locked.
*/
class BlockGainRamp
{
public:
    /** Multiplies the samples in place by the ramp from startGain to endGain, adds them
        into the destination (none: null) and returns the largest magnitude among them.
        A ramp that does not move is BlockPeak::scaleAndAdd. */
    static float applyAndAdd (float* samples, float startGain, float endGain, float* destination, int numSamples) noexcept;

    /** The same without a mix or a meter. */
    static void apply (float* samples, float startGain, float endGain, int numSamples) noexcept;

    /** The source copied into the destination with the ramp applied, in one pass: what a
        copy and apply give. The two may not overlap unless they are the same. */
    static void copyAndApply (float* destination, const float* source, float startGain, float endGain, int numSamples) noexcept;
};

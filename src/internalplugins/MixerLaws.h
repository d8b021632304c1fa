#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The gain, pan and balance laws that the audio mixer and the gain control blocks
    share, with their texts and the per-block ramp steps.

    Volume: a normalised value v (0 ... 1) gives the linear gain G x v^G with
    G = 10^0.3 (+6 dB at the top of the fader); unity sits at (1 / G)^(1 / G).
    Balance b (0 = left, 1 = right): a mono source is panned with constant power
    (sqrt (1 - b), sqrt (b)); a stereo source keeps both sides at full level in the
    centre and fades one side out toward the other end.

    Every input is brought into range first: a value that is not finite or lies
    outside 0 ... 1 never reaches a law as it came.

    Threads: pure functions, any thread (the audio thread included).
*/
class MixerLaws
{
public:
    /** The largest gain, 10^0.3. */
    static float maxGain() noexcept;

    /** The skew 1 / maxGain(). */
    static float skew() noexcept;

    /** The normalised volume that gives unity gain (about 0.7073654). */
    static float unityVolume() noexcept;

    /** The linear gain of a normalised volume (clamped to 0 ... 1 first). */
    static float volumeToGain (float volume) noexcept;

    /** The normalised volume of a linear gain, 0 ... 1. */
    static float gainToVolume (float gain) noexcept;

    /** "-∞" at or below 10^-4.95, else the gain in decibels to one decimal and "dB". */
    static juce::String gainText (float gain);

    /** "+0.25", "-0.5", "0": the distance from the centre to two decimals. */
    static juce::String balanceText (float balance);

    /** The left and right factors of a balance for a mono (pan) or stereo source. */
    static void balanceFactors (float balance, bool monoSource, float& left, float& right) noexcept;

    /** The largest change of gain per processed block for a maximum block size. */
    static float gainStepFor (int maximumBlockSize) noexcept;

    /** v brought into 0 ... 1; a value that is not finite gives the fallback. */
    static float clampUnit (float v, float fallback) noexcept;

    /** Moves current toward target by at most step. */
    static float stepToward (float current, float target, float step) noexcept;

    /** One block of a strip's gain: moves the current gain toward the target by at most
        step, ramping each channel linearly over the block with the end factors of the
        balance (left1, right1); with the gain at its target, ramps each channel from
        the start factors to the end factors, or multiplies it when they are equal.
        right may be null (a mono strip). Returns the new current gain. */
    static float applyGain (float* left, float* right, int numSamples, float current, float target, float step,
                            float left0, float right0, float left1, float right1) noexcept;

    /** Multiplies the samples by start + k x (end - start) / n, k = 0 ... n - 1. */
    static void applyRamp (float* samples, int numSamples, float start, float end) noexcept;

    /** The largest absolute sample of a channel, 0 for a missing one. */
    static float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept;
    static float peakOf (const float* samples, int numSamples) noexcept;
};

/*
 * Turns fader and balance positions into linear gain factors and display text, and applies the
 * factors to blocks of samples as linear ramps. A gain change is spread over blocks: gainStepFor
 * sets the step, stepToward takes one, and applyGain hands its two ends to applyRamp. Nothing but
 * constants is kept here, so the caller must hold the gain that applyGain returns and pass it as c
 * for the next block.
 */
#include "internalplugins/MixerLaws.h"

#include <cmath>

namespace
{
    // Computed once when the program starts, never on first use on the audio thread.
    const float gMax = (float) std::pow (10.0, 0.3);
    // gSkew and gUnity are computed from gMax, and initialisation follows definition order, so
    // gMax must stay above them.
    const float gSkew = 1.0f / gMax;
    const float gUnity = std::pow (1.0f / gMax, gSkew);
    const float gSilent = std::pow (10.0f, -4.95f);
}

float MixerLaws::maxGain() noexcept       { return gMax; }
float MixerLaws::skew() noexcept          { return gSkew; }
float MixerLaws::unityVolume() noexcept   { return gUnity; }

float MixerLaws::clampUnit (float v, float fallback) noexcept
{
    if (! std::isfinite (v))
        return fallback;

    return juce::jlimit (0.0f, 1.0f, v);
}

float MixerLaws::volumeToGain (float volume) noexcept
{
    const float v = clampUnit (volume, 0.0f);

    if (v >= 1.0f)
        return maxGain();

    if (v <= 0.0f)
        return 0.0f;

    // This is v^(1 / skew); the early return above keeps log away from 0. For v = 0.5: 1.995 x
    // 0.251 is about 0.50, or -6 dB.
    return juce::jmax (0.0f, maxGain() * std::exp (std::log (v) / skew()));
}

float MixerLaws::gainToVolume (float gain) noexcept
{
    if (! std::isfinite (gain) || gain <= 0.0f)
        return 0.0f;

    return juce::jmin (1.0f, std::pow (gain / maxGain(), skew()));
}

juce::String MixerLaws::gainText (float gain)
{
    // The negated comparison also sends NaN into this branch.
    if (! (gain > gSilent))
        return juce::CharPointer_UTF8 ("-\xe2\x88\x9e");

    const double db = juce::jmax (-100.0, 20.0 * std::log10 ((double) gain));
    const double rounded = std::floor (db * 10.0 + 0.5) / 10.0;
    return juce::String ((float) rounded) + "dB";
}

juce::String MixerLaws::balanceText (float balance)
{
    const float c = std::floor ((balance - 0.5f) * 100.0f + 0.05f) / 100.0f;
    return (c > 0.0f ? "+" : "") + juce::String (c);
}

void MixerLaws::balanceFactors (float balance, bool monoSource, float& left, float& right) noexcept
{
    const float b = clampUnit (balance, 0.5f);

    if (monoSource)
    {
        left = (float) std::sqrt (1.0 - (double) b);
        right = (float) std::sqrt ((double) b);
    }
    else
    {
        constexpr float span = 0.005f;
        // Amounts to 2 x (1 - b), capped at 1: b = 0.75 gives left 0.5 and right 1.
        left = juce::jmin (1.0f, (1.0f - b) / 100.0f / span);
        right = juce::jmin (1.0f, b / 100.0f / span);
    }
}

float MixerLaws::gainStepFor (int maximumBlockSize) noexcept
{
    // The step grows with the block, so the ramp speed per sample stays the same: 0.1 for 256
    // samples, 0.2 for 512.
    return (float) juce::jmax (1, maximumBlockSize) / 256.0f * 0.1f;
}

float MixerLaws::stepToward (float current, float target, float step) noexcept
{
    if (target - current > step)
        return current + step;

    if (target - current < -step)
        return current - step;

    // Landing exactly on the target lets applyGain's t != c test become false.
    return target;
}

float MixerLaws::peakOf (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()) || numSamples <= 0)
        return 0.0f;

    return buffer.getMagnitude (channel, 0, numSamples);
}

void MixerLaws::applyRamp (float* samples, int numSamples, float start, float end) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return;

    if (start == end)
    {
        juce::FloatVectorOperations::multiply (samples, start, numSamples);
        return;
    }

    const float increment = (end - start) / (float) numSamples;

    // The last sample stops one increment short of end, because the next block starts there: 0 to
    // 1 over four samples gives 0, 0.25, 0.5, 0.75.
    for (int k = 0; k < numSamples; ++k)
        samples[k] *= start + (float) k * increment;
}

float MixerLaws::applyGain (float* left, float* right, int numSamples, float c, float t, float step,
                            float left0, float right0, float left1, float right1) noexcept
{
    if (t != c)
    {
        const float next = stepToward (c, t, step);
        applyRamp (left, numSamples, c * left1, next * left1);
        applyRamp (right, numSamples, c * right1, next * right1);
        return next;
    }

    applyRamp (left, numSamples, t * left0, t * left1);
    applyRamp (right, numSamples, t * right0, t * right1);
    return t;
}

float MixerLaws::peakOf (const float* samples, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}

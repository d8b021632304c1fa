// The gain, pan and balance laws of the mixer and gain blocks against their worked
// values, and values from outside (NaN, beyond 0 ... 1) brought into range.
#include "internalplugins/MixerLaws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (MixerLaws, VolumeMapsToGainAndTextAsWorkedOut)
{
    struct Case { float volume; float gain; const char* text; };
    // The figures fit gain = 1.9952624 * volume ^ 1.9952624, where 1.9952624 is 10 ^ (6 / 20), or
    // +6 dB: at 0.5 that is 1.9952624 * 0.2508 = 0.50046. Texts are rounded to a tenth without a
    // trailing zero, so -6.01 shows as -6dB.
    const Case cases[] = {
        { 0.5f,       0.50046f, "-6dB" },
        { 0.7073654f, 1.0f,     "0dB" },
        { 0.75f,      1.12387f, "1dB" },
        { 1.0f,       1.9952624f, "6dB" },
        { 0.0f,       0.0f,     "-\xe2\x88\x9e" },
    };

    for (auto& c : cases)
    {
        const float g = MixerLaws::volumeToGain (c.volume);
        EXPECT_NEAR (g, c.gain, 1.0e-4f) << c.volume;
        EXPECT_EQ (MixerLaws::gainText (g), juce::String (juce::CharPointer_UTF8 (c.text))) << c.volume;
        EXPECT_NEAR (MixerLaws::gainToVolume (g), c.volume, 1.0e-5f) << c.volume;
    }

    EXPECT_NEAR (MixerLaws::unityVolume(), 0.7073654f, 1.0e-6f);
    // 1.1e-5 is about -99 dB and already reads as minus infinity.
    EXPECT_EQ (MixerLaws::gainText (1.1e-5f), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));
    EXPECT_EQ (MixerLaws::gainText (0.977f), "-0.2dB");
}

TEST (MixerLaws, ValuesFromOutsideNeverReachTheLawsUnclamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    EXPECT_EQ (MixerLaws::volumeToGain (nan), 0.0f);
    EXPECT_EQ (MixerLaws::volumeToGain (-inf), 0.0f);
    EXPECT_EQ (MixerLaws::volumeToGain (-3.0f), 0.0f);
    EXPECT_FLOAT_EQ (MixerLaws::volumeToGain (7.0f), MixerLaws::maxGain());
    // A finite 7 is held at full gain, but a value that is not finite counts as 0.
    EXPECT_FLOAT_EQ (MixerLaws::volumeToGain (inf), 0.0f);
    EXPECT_EQ (MixerLaws::gainToVolume (nan), 0.0f);
    EXPECT_EQ (MixerLaws::gainToVolume (100.0f), 1.0f);

    // No factor is -1, so a side left unwritten would show. NaN then counts as the centre, 0.5.
    float l = -1.0f, r = -1.0f;
    MixerLaws::balanceFactors (nan, true, l, r);
    EXPECT_NEAR (l, 0.70710677f, 1.0e-6f);
    EXPECT_NEAR (r, 0.70710677f, 1.0e-6f);
    MixerLaws::balanceFactors (4.0f, false, l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 1.0f);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
}

TEST (MixerLaws, PanAndBalanceFactorsAndTexts)
{
    struct Case { float balance; bool mono; float left; float right; const char* text; };
    // Mono keeps the power constant with sqrt (1 - balance) and sqrt (balance): at 0.75 the
    // squares 0.25 and 0.75 add up to 1. Stereo leaves the nearer side at 1 and lowers the other
    // in a straight line, 2 * (1 - 0.75) = 0.5. The text is balance - 0.5.
    const Case cases[] = {
        { 0.5f,  true,  0.70710677f, 0.70710677f, "0" },
        { 0.5f,  false, 1.0f, 1.0f,               "0" },
        { 0.0f,  false, 1.0f, 0.0f,               "-0.5" },
        { 0.75f, false, 0.5f, 1.0f,               "+0.25" },
        { 0.75f, true,  0.5f, 0.8660254f,         "+0.25" },
        { 0.25f, false, 1.0f, 0.5f,               "-0.25" },
        { 0.0f,  true,  1.0f, 0.0f,               "-0.5" },
    };

    for (auto& c : cases)
    {
        float l, r;
        MixerLaws::balanceFactors (c.balance, c.mono, l, r);
        EXPECT_NEAR (l, c.left, 1.0e-6f) << c.balance << (c.mono ? " mono" : " stereo");
        EXPECT_NEAR (r, c.right, 1.0e-6f) << c.balance << (c.mono ? " mono" : " stereo");
        EXPECT_EQ (MixerLaws::balanceText (c.balance), c.text) << c.balance;
    }
}

TEST (MixerLaws, AGainStepRampsLinearlyAndStopsAtTheTarget)
{
    EXPECT_FLOAT_EQ (MixerLaws::gainStepFor (256), 0.1f);
    EXPECT_FLOAT_EQ (MixerLaws::gainStepFor (512), 0.2f);

    std::vector<float> samples (4, 1.0f);
    // The step of 0.1 is spread over the block, 0.025 for each of the 4 samples. The last one gets
    // 0.925, and the 0.9 returned is where the next block starts.
    const float next = MixerLaws::applyGain (samples.data(), nullptr, 4, 1.0f, 0.0f, 0.1f, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ (next, 0.9f);
    EXPECT_FLOAT_EQ (samples[0], 1.0f);
    EXPECT_FLOAT_EQ (samples[1], 0.975f);
    EXPECT_FLOAT_EQ (samples[3], 0.925f);

    std::vector<float> near (4, 1.0f);
    // 0.95 + 0.1 would overshoot, so the gain stops at 1.
    EXPECT_FLOAT_EQ (MixerLaws::applyGain (near.data(), nullptr, 4, 0.95f, 1.0f, 0.1f, 1, 1, 1, 1), 1.0f);
}

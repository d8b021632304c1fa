// The gain control and audio mixer blocks inside a rackspace, played by the manual audio
// device as a driver would play them (the device's callback, the callback hub, the
// rackspace's graph player): their laws and ramps measured at the device's outputs with
// a constant signal on its inputs.
#include "../engine/EngineTestEnvironment.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/MixerLaws.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int blockSize = 256;

/** A rackspace of the environment with one block between the device's inputs and
    outputs: input i feeds the block's input i, its output i goes to device output i. */
struct OneBlockRack
{
    OneBlockRack (int inputs, int outputs, const juce::String& blockName, std::vector<float> inputLevels)
        : env (48000.0, blockSize, inputs, outputs), levels (std::move (inputLevels))
    {
        env.device().inputGenerator = [this] (int channel, float* data, int n)
        {
            juce::FloatVectorOperations::fill (data, channel < (int) levels.size() ? levels[(size_t) channel] : 0.0f, n);
        };

        node = (juce::uint32) rack.addPlugin (kvtest::internalDescription (blockName));
        auto* processor = rack.getProcessorForNode (node);
        EXPECT_NE (processor, nullptr) << blockName;

        if (processor != nullptr)
        {
            for (int c = 0; c < processor->getTotalNumInputChannels(); ++c)
                EXPECT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), c, node, c));
            for (int c = 0; c < processor->getTotalNumOutputChannels(); ++c)
                EXPECT_TRUE (rack.addConnection (node, c, rack.getState().getAudioOutputNodeId(), c));
        }

        rack.activate (true);
        EXPECT_TRUE (rack.getPlayback().isPlayerRegistered());
    }

    ~OneBlockRack()   { rack.deactivate (true, false); }

    template <typename Block>
    Block& block()
    {
        auto* b = dynamic_cast<Block*> (rack.getProcessorForNode (node));
        EXPECT_NE (b, nullptr);
        return *b;
    }

    /** One device block; the device's output of it. */
    const juce::AudioBuffer<float>& play()
    {
        EXPECT_TRUE (env.process (blockSize));
        return env.device().getLastOutput();
    }

    void settle (int blocks = 40)
    {
        for (int i = 0; i < blocks; ++i)
            play();
    }

    kvtest::EngineTestEnvironment env;
    std::vector<float> levels;
    RackSpace rack { env.context(), "Utility" };
    juce::uint32 node = 0;
};
} // namespace

TEST (UtilityBlocksOnTheManualDevice, GainLawsPanAndBalanceAtTheOutputs)
{
    {
        SCOPED_TRACE ("mono to stereo: constant power");
        OneBlockRack r (1, 2, "Gain and Balance Control (mono to stereo)", { 1.0f });
        auto& gain = r.block<GainControlAudioProcessor>();
        r.settle();
        auto& out = r.play();
        EXPECT_NEAR (out.getSample (0, 100), 0.70710677f, 1.0e-5f);
        EXPECT_NEAR (out.getSample (1, 100), 0.70710677f, 1.0e-5f);

        gain.setParameterValue (1, 0.25f);   // a quarter toward the left
        r.settle();
        auto& panned = r.play();
        EXPECT_NEAR (panned.getSample (0, 100), std::sqrt (0.75f), 1.0e-5f);
        EXPECT_NEAR (panned.getSample (1, 100), std::sqrt (0.25f), 1.0e-5f);

        // The fader: a normalised 0.5 is G x 0.5^G with G = 10^0.3, in the centre.
        gain.setParameterValue (1, 0.5f);
        gain.setParameterValue (0, 0.5f);
        r.settle();
        const float g = MixerLaws::maxGain() * std::pow (0.5f, MixerLaws::maxGain());
        EXPECT_NEAR (r.play().getSample (0, 10), g * 0.70710677f, 1.0e-5f);
    }

    {
        SCOPED_TRACE ("stereo balance");
        OneBlockRack r (2, 2, "Gain and Balance Control", { 0.5f, 0.5f });
        auto& gain = r.block<GainControlAudioProcessor>();
        r.settle();
        EXPECT_FLOAT_EQ (r.play().getSample (0, 10), 0.5f);
        EXPECT_FLOAT_EQ (r.play().getSample (1, 10), 0.5f);

        gain.setParameterValue (1, 0.25f);
        r.settle();
        auto& out = r.play();
        EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.5f);
        EXPECT_NEAR (out.getSample (1, 10), 0.25f, 1.0e-5f);
    }
}

TEST (UtilityBlocksOnTheManualDevice, GainMuteRampsOverTenDeviceBlocks)
{
    OneBlockRack r (1, 1, "Gain Control (mono)", { 1.0f });
    auto& gain = r.block<GainControlAudioProcessor>();
    r.settle();
    EXPECT_NEAR (r.play().getSample (0, 10), 1.0f, 1.0e-5f);

    // At unity with a step of 0.1 per block: ten device blocks, each a linear ramp
    // 0.1 lower, then silence.
    gain.setParameterValue (1, 1.0f);

    for (int k = 0; k < 10; ++k)
    {
        auto& out = r.play();
        const float start = 1.0f - 0.1f * (float) k;
        const float end = start - 0.1f;
        EXPECT_NEAR (out.getSample (0, 0), start, 1.0e-4f) << "block " << k;
        EXPECT_NEAR (out.getSample (0, blockSize / 2), start + (end - start) * 0.5f, 1.0e-4f) << "block " << k;
    }

    EXPECT_EQ (r.play().getMagnitude (0, 0, blockSize), 0.0f);

    // Unmuted: back up from silence, the first block a ramp from 0 toward 0.1.
    gain.setParameterValue (1, 0.0f);
    auto& back = r.play();
    EXPECT_NEAR (back.getSample (0, blockSize - 1), 0.1f * (blockSize - 1) / blockSize, 1.0e-4f);
}

TEST (UtilityBlocksOnTheManualDevice, MixerLawsSoloMuteAndRampAtTheOutputs)
{
    // Two stereo strips, both on output pair 1: strip 1 at 0.1, strip 2 at 0.2.
    OneBlockRack r (4, 4, "Audio Mixer (4ch)", { 0.1f, 0.1f, 0.2f, 0.2f });
    auto& mixer = r.block<AudioMixerProcessor>();
    constexpr int K = AudioMixerProcessor::kindsPerStrip;
    r.settle();

    auto& sum = r.play();
    EXPECT_NEAR (sum.getSample (0, 0), 0.3f, 1.0e-5f);
    EXPECT_NEAR (sum.getSample (1, 0), 0.3f, 1.0e-5f);
    EXPECT_EQ (sum.getMagnitude (2, 0, blockSize), 0.0f);

    // The second strip's fader at the top: +6 dB (10^0.3).
    mixer.setParameterValue (K + AudioMixerProcessor::volume, 1.0f);
    r.settle (80);
    EXPECT_NEAR (r.play().getSample (0, 0), 0.1f + 0.2f * MixerLaws::maxGain(), 1.0e-4f);
    mixer.setParameterValue (K + AudioMixerProcessor::volume, MixerLaws::unityVolume());
    r.settle (80);

    // Muting the second strip ramps it out over ten linear device blocks.
    mixer.setParameterValue (K + AudioMixerProcessor::mute, 1.0f);

    for (int k = 0; k < 10; ++k)
    {
        auto& out = r.play();
        const float start = 0.2f * (1.0f - 0.1f * (float) k);
        const float end = 0.2f * (1.0f - 0.1f * (float) (k + 1));
        EXPECT_NEAR (out.getSample (1, 0) - 0.1f, start, 1.0e-4f) << k;
        EXPECT_NEAR (out.getSample (1, blockSize / 2) - 0.1f, start + 0.5f * (end - start), 1.0e-4f) << k;
    }

    EXPECT_NEAR (r.play().getSample (0, 5), 0.1f, 1.0e-5f);

    // A solo on the muted strip overrides its mute and silences the first strip.
    mixer.setParameterValue (K + AudioMixerProcessor::solo, 1.0f);
    r.settle();
    EXPECT_NEAR (r.play().getSample (0, 5), 0.2f, 1.0e-4f);
}

/*
 * Checks the audio input and output blocks for gain mapping, gain ramps, fades, mutes, metering,
 * stored state and the editor. Some tests hand buffers straight to an output block's processBlock;
 * others wire both blocks into a RackSpace and let env.process run whole device callbacks. Gains
 * move a limited step per block, so tests of steady levels first run enough blocks for the ramps
 * to settle. The test signals are mostly constant, so an output sample shows directly which gain
 * was in force at that moment. Each test builds its own environment, so no gain, fade or message
 * carries over from one to the next.
 */
#include "EngineTestEnvironment.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "widgets/IOAudioProcessorEditor.h"
#include "widgets/VantorSlider.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Runs an output block alone on a constant signal and returns the last sample.
    float runOutputBlock (IOAudioProcessor& block, float input, int numSamples = 512)
    {
        // The buffer takes its channel count from the block, so a block of any width can be run.
        juce::AudioBuffer<float> buffer (block.getNumChannels(), numSamples);
        juce::MidiBuffer midi;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, numSamples);

        block.processBlock (buffer, midi);
        // The block works in place and may ramp across the buffer, so with an input of 1 the last
        // sample tells the gain reached at the block's end. Only channel 0 is read.
        return buffer.getSample (0, numSamples - 1);
    }
}

TEST (IOAudioProcessor, MapsGainsToParameterValuesAndBack)
{
    kvtest::EngineTestEnvironment env;
    using IO = IOAudioProcessor;

    struct Case { int type; float value; float gain; };
    // Input values scale linearly by 1.9952623, which is +6 dB: 0.06 gives 0.1197, while 0.05
    // gives 0.0998, falls under 0.1 and becomes 0. Outputs follow another curve with the same top:
    // unity sits at 0.7074, where linear scaling would give 1.41.
    const Case cases[] = {
        { IO::audioOutput, 1.0f,    1.9952623f },
        { IO::audioOutput, 0.7074f, 1.0f },
        { IO::audioOutput, 0.0f,    0.0f },
        { IO::audioInput,  0.05f,   0.0f },        // below 0.1 after scaling
        { IO::audioInput,  0.06f,   0.11971574f },
        { IO::audioInput,  1.0f,    1.9952623f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (IO::parameterValueToGain (c.type, c.value), c.gain, 2.0e-4f) << c.type << " " << c.value;

    // The inverse of the linear input scale: 1 / 1.9952623 = 0.5012.
    EXPECT_NEAR (IO::gainToParameterValue (IO::audioInput, 1.0f), 0.5012f, 1.0e-4f);
    EXPECT_NEAR (IO::gainToParameterValue (IO::audioOutput, 1.0f), 0.7074f, 1.0e-4f);
    // Gains outside the range are clamped to the ends of the parameter range, 0 and 1.
    EXPECT_EQ (IO::gainToParameterValue (IO::audioOutput, -1.0f), 0.0f);
    EXPECT_EQ (IO::gainToParameterValue (IO::audioOutput, 5.0f), 1.0f);

    // Setting the parameter on a block sets the channel gain.
    IOAudioProcessor out (env.context(), IO::audioOutput, nullptr);
    // Parameter 0 is the number of channels, so gain parameters count from 1 while setChannelGain
    // and getChannelGain count from 0: parameter 1 is the gain of channel 0.
    out.setParameterValue (1, 1.0f);
    EXPECT_NEAR (out.getChannelGain (0), 1.9952623f, 1.0e-6f);
    EXPECT_NEAR (out.getParameterValue (1), 1.0f, 1.0e-6f);
}

TEST (IOAudioProcessor, ShowsGainsInDecibels)
{
    kvtest::EngineTestEnvironment env;
    IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);

    struct Case { float gain; const char* text; };
    // The text is 20 * log10 (gain) with at most one decimal: 0.5 is -6.02 dB and reads "-6dB",
    // 0.7 is -3.098 dB and reads "-3.1dB". A gain of 0.00001 would be -100 dB, but gets a text of
    // its own instead of a number.
    const Case cases[] = { { 0.00001f, "-\xe2\x88\x9e" }, { 1.0f, "0dB" }, { 0.5f, "-6dB" },
                           { 1.9952623f, "6dB" }, { 0.7f, "-3.1dB" } };

    for (const auto& c : cases)
    {
        out.setChannelGain (0, c.gain);
        // One expected text holds bytes beyond ASCII, which juce::String's plain constructor does
        // not accept; fromUTF8 reads them properly.
        EXPECT_EQ (out.getParameterTextFor (1), juce::String::fromUTF8 (c.text)) << c.gain;
    }
}

TEST (IOAudioProcessor, NamesItsParametersAndHasNoPrograms)
{
    kvtest::EngineTestEnvironment env;
    IOAudioProcessor in (env.context(), IOAudioProcessor::audioInput, nullptr);
    IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);

    // With n channels the order is: the channel count at 0, gains at 1 to n, levels at n + 1 to
    // 2n, the overall level at 2n + 1, then n mutes. For two channels that makes 8 parameters,
    // with the mutes at 6 and 7. Code that computes an index by hand depends on this order.
    EXPECT_EQ (in.getParameters().size(), 3 * 2 + 2);
    EXPECT_EQ (in.getParameterNameFor (0), "Number of channels");
    EXPECT_EQ (in.getParameterNameFor (2), "Input Gain (Channel 2)");
    EXPECT_EQ (out.getParameterNameFor (1), "Output Volume (Channel 1)");
    EXPECT_EQ (out.getParameterNameFor (4), "Output Level (Channel 2)");
    EXPECT_EQ (out.getParameterNameFor (5), "Overall Output Level");
    EXPECT_EQ (out.getParameterNameFor (7), "Channel 2 Muting");
    // Index 8 is one past the last parameter and yields an empty name.
    EXPECT_EQ (out.getParameterNameFor (8), "");
    // The channel count is reported as it is, not scaled to the range 0 to 1 as gains are.
    EXPECT_EQ (out.getParameterValue (0), 2.0f);

    EXPECT_EQ (out.getNumPrograms(), 0);
    EXPECT_EQ (out.getProgramName (0), "");
    EXPECT_FALSE (out.bypassable);

    EXPECT_EQ (out.getName(), "Audio Out (Manual Device)");
    // An output block names its inputs and an input block its outputs, the sides that get wired in
    // a rackspace. The index counts from 0, the number in the name from 1.
    EXPECT_EQ (out.getInputChannelName (1), "Channel 2 (Out 2)");
    EXPECT_EQ (in.getOutputChannelName (0), "Channel 1 (In 1)");

    juce::PluginDescription d;
    out.fillInPluginDescription (d);
    // The id is the hash of the name, so a changed block name also changes the id in its
    // description.
    EXPECT_EQ (d.uniqueId, out.getName().hashCode());
    EXPECT_EQ (d.category, "I/O devices");
    EXPECT_EQ (d.pluginFormatName, "Internal");
}

TEST (IOAudioProcessor, GainsMoveByTheRampStepPerBlock)
{
    kvtest::EngineTestEnvironment env;
    IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);
    out.prepareToPlay (48000.0, 512);
    // A step of 0.2 per block of 512 means a move over the whole way from 1 to 0 takes five
    // blocks.
    EXPECT_FLOAT_EQ (out.getRampStep(), 0.2f);

    out.setChannelGain (0, 0.0f);
    for (int i = 0; i < 5; ++i)
        runOutputBlock (out, 1.0f);

    // Repeated steps of 0.2 can leave a small rounding remainder, so this block is compared with a
    // tolerance; the next one has to be exactly 0.
    EXPECT_NEAR (runOutputBlock (out, 1.0f), 0.0f, 1.0e-6f);
    EXPECT_EQ (runOutputBlock (out, 1.0f), 0.0f);

    // From 0 to 1 in five blocks of 512 (a ramp ends one sample short of its target).
    out.setChannelGain (0, 1.0f);
    // Stopping one sample short leaves each end about 0.2 / 512 = 0.0004 below the value listed,
    // which the tolerance of 0.001 covers.
    const float ends[] = { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f };

    for (auto expected : ends)
        EXPECT_NEAR (runOutputBlock (out, 1.0f), expected, 1.0e-3f);

    EXPECT_EQ (runOutputBlock (out, 1.0f), 1.0f);

    // A change smaller than the step ramps across one block on an output...
    out.setChannelGain (0, 0.9f);
    // The first sample matters here as well, and runOutputBlock returns only the last, so the
    // buffer is filled and processed by hand.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);
    out.processBlock (buffer, midi);
    // The block begins at the old gain of 1 and ends one sample short of the new one, at about
    // 0.9002.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (0, 511), 0.9f, 1.0e-3f);
}

TEST (IOAudioProcessor, ASmallInputGainChangeTakesFullEffectInTheNextBlock)
{
    kvtest::EngineTestEnvironment env;
    // Declared after env and therefore destroyed before it, which matters because the rackspace is
    // built on env's context.
    RackSpace r (env.context(), "Input");
    r.addConnection (r.getState().getAudioInputNodeId(), 0, r.getState().getAudioOutputNodeId(), 0);
    env.device().inputGenerator = [] (int, float* d, int n) { juce::FloatVectorOperations::fill (d, 1.0f, n); };
    r.activate (true);

    // Ten blocks let the gains settle, so that afterwards only the change to 0.9 can alter the
    // output.
    for (int i = 0; i < 10; ++i)
        env.process (512);

    r.getState().getAudioInputBlock()->setChannelGain (0, 0.9f);
    env.process (512);
    const auto& out = env.device().getLastOutput();
    // The very first sample already has the new gain. The output block in the test above would
    // still be at 1 here, since it ramps even a change smaller than its step.
    EXPECT_NEAR (out.getSample (0, 0), 0.9f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (0, 511), 0.9f, 1.0e-5f);
}

TEST (IOAudioProcessor, SettledGainsScaleEverySampleOfABlockOfAnyLength)
{
    // Once the gains have settled, the input block copies and the output block mixes at
    // the set gains in one pass, four samples at a time and the rest one by one: every
    // sample gets the same gain whatever the block's length, and the meter its peak.
    struct Case { int length; float inGain, outGain, master; };
    // The lengths leave different remainders after steps of four: 256 none, 255 three, 66 two, and
    // 3 consists of a remainder only.
    const Case cases[] = {
        { 256, 1.0f, 1.0f, 1.0f },    // unity everywhere: a plain copy and add
        { 255, 0.5f, 1.0f, 1.0f },
        { 3,   1.0f, 0.25f, 1.0f },   // shorter than one step of four
        { 66,  1.5f, 0.5f, 0.8f },
    };

    // Each sample has its own value and the channels differ in size and sign, so a shifted sample,
    // a swapped channel or a skipped remainder shows up.
    auto input = [] (int channel, int i) { return (channel == 0 ? 0.01f : -0.02f) * (float) (i + 1); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.length << " samples, input gain " << c.inGain << ", output gain " << c.outGain << ", master " << c.master);
        kvtest::EngineTestEnvironment env (48000.0, 256);
        env.device().inputGenerator = [input] (int channel, float* d, int n)
        {
            for (int i = 0; i < n; ++i)
                d[i] = input (channel, i);
        };

        RackSpace r (env.context(), "Settled");

        for (int channel = 0; channel < 2; ++channel)
            ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), channel, r.getState().getAudioOutputNodeId(), channel));

        auto* in = r.getState().getAudioInputBlock();
        auto* out = r.getState().getAudioOutputBlock();
        in->setAllChannelGains (c.inGain);
        out->setAllChannelGains (c.outGain);
        env.context().setMasterGain (c.master);
        r.activate (true);

        // The gains were set before activation but may still ramp; only after they have settled
        // does a single factor hold for the whole block.
        for (int block = 0; block < 60; ++block)
            env.process (c.length);

        const auto& result = env.device().getLastOutput();
        float peak = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < c.length; ++i)
            {
                // Float products depend on their grouping, so this mirrors the signal path: the
                // input gain first, then output gain and master as one factor. For the last case,
                // sample 65 of channel 1 gives 1.32 * 1.5 * 0.4 = 0.792 in size.
                const float expected = (input (channel, i) * c.inGain) * (c.outGain * c.master);
                ASSERT_FLOAT_EQ (result.getSample (channel, i), expected) << "channel " << channel << ", sample " << i;
                peak = std::max (peak, std::abs (expected));
            }
        }

        // outputLevel is one value for the whole block, so it is compared with the peak over both
        // channels.
        EXPECT_NEAR (out->outputLevel.load(), peak, peak * 1.0e-4f);
        r.deactivate (true, false);
    }
}

TEST (IOAudioProcessor, AnInputChannelAtGainZeroIsSilenceWhateverTheDeviceBrings)
{
    // A gain of 0 clears the channel: a device that delivers garbage (not a number,
    // infinities) on a channel turned down to nothing is not heard, nor metered.
    kvtest::EngineTestEnvironment env (48000.0, 64);
    RackSpace r (env.context(), "Turned down");

    for (int channel = 0; channel < 2; ++channel)
        ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), channel, r.getState().getAudioOutputNodeId(), channel));

    auto* in = r.getState().getAudioInputBlock();
    // The two channels reach 0 by different ways: one through the input scale's cut-off, the other
    // through the parameter's lowest value.
    in->setParameterValue (1, 0.05f);   // below 0.1 after scaling: 0
    in->setParameterValue (2, 0.0f);
    ASSERT_EQ (in->getChannelGain (0), 0.0f);
    ASSERT_EQ (in->getChannelGain (1), 0.0f);
    r.activate (true);

    // The gains move down to 0 on a plain signal first (a ramp scales what it gets).
    env.device().inputGenerator = [] (int, float* d, int n) { juce::FloatVectorOperations::fill (d, 0.5f, n); };

    for (int block = 0; block < 60; ++block)
        env.process (64);

    // Multiplying by 0 would not silence this signal, because both NaN * 0 and infinity * 0 are
    // NaN. The test passes only if the channel is cleared instead of scaled.
    env.device().inputGenerator = [] (int channel, float* d, int n)
    {
        for (int i = 0; i < n; ++i)
            d[i] = channel == 0 ? std::numeric_limits<float>::quiet_NaN()
                                : (i % 2 == 0 ? std::numeric_limits<float>::infinity() : 0.5f);
    };

    // The many blocks also let the meter fall: halving from 0.5 takes 19 blocks to get below
    // 0.000001. A NaN in the level would fail that comparison too, since NaN is not less than
    // anything.
    for (int block = 0; block < 200; ++block)
        env.process (64);

    const auto& result = env.device().getLastOutput();

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (result.getSample (channel, i), 0.0f) << "channel " << channel << ", sample " << i;

    // The level the output block measured halves towards nothing, block by block.
    EXPECT_LT (r.getState().getAudioOutputBlock()->outputLevel.load(), 1.0e-6f);
    r.deactivate (true, false);
}

TEST (IOAudioProcessor, VirtualOutputsAreMixedIntoThePhysicalOnesOnlyWhenRouted)
{
    for (bool route : { true, false })
    {
        SCOPED_TRACE (route ? "routed" : "not routed");
        kvtest::EngineTestEnvironment env (48000.0, 256, 2, 4);
        // Both settings are in place before the rackspace is made, whose output block then has 4
        // physical and 2 virtual channels, 6 in all.
        env.context().state().virtualOutputChannels = 2;
        env.context().state().routeVirtualOutputs = route;
        env.device().inputGenerator = [] (int c, float* d, int n) { juce::FloatVectorOperations::fill (d, c == 0 ? 0.25f : 0.5f, n); };

        RackSpace r (env.context(), "Virtual");
        ASSERT_EQ (r.getState().getAudioOutputBlock()->getNumChannels(), 6);
        // The virtual channels follow the physical ones, so with four device outputs they are
        // channels 4 and 5.
        ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), 0, r.getState().getAudioOutputNodeId(), 4));
        ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), 1, r.getState().getAudioOutputNodeId(), 5));
        r.activate (true);

        for (int i = 0; i < 20; ++i)
            env.process (256);

        const auto& out = env.device().getLastOutput();
        // When routed, the first virtual channel lands on physical channel 0 and the second on 1.
        // Physical channel 2 has no virtual partner and stays silent in both cases.
        EXPECT_NEAR (out.getSample (0, 100), route ? 0.25f : 0.0f, 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, 100), route ? 0.5f : 0.0f, 1.0e-6f);
        EXPECT_EQ (out.getSample (2, 100), 0.0f);
        r.deactivate (true, false);
    }
}

TEST (IOAudioProcessor, AMutedOutputChannelIsMeteredButNotHeard)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Muted");
    r.addConnection (r.getState().getAudioInputNodeId(), 0, r.getState().getAudioOutputNodeId(), 0);
    env.device().inputGenerator = [] (int, float* d, int n) { juce::FloatVectorOperations::fill (d, 0.5f, n); };
    // Mutes count channels from 1, unlike gains: this mutes the channel that setChannelGain calls
    // 0, the one wired above.
    r.getState().getAudioOutputBlock()->setChannelMuted (1, true);
    env.deliverMessages();
    env.messages.clear();
    r.getState().getAudioOutputBlock()->setChannelMuted (1, true);
    r.getState().getAudioOutputBlock()->setChannelMuted (9, true);   // outside the channels: nothing
    r.activate (true);

    for (int i = 0; i < 10; ++i)
        env.process (512);

    // The mute silences the device output completely, while outputLevel still follows the 0.5 that
    // arrives at the block.
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 512), 0.0f);
    EXPECT_GT (r.getState().getAudioOutputBlock()->outputLevel.load(), 0.4f);
    EXPECT_TRUE (r.getState().getAudioOutputBlock()->isChannelMuted (1));
    // With two channels, 2 * 2 + 2 = 6 is the mute parameter of channel 1; the tolerance of 0 asks
    // for exactly 1.
    EXPECT_NEAR (r.getState().getAudioOutputBlock()->getParameterValue (2 * 2 + 2), 1.0f, 0.0f);

    env.deliverMessages();
    // The messages were cleared after the first mute, so the one counted here comes from muting
    // channel 1 again: setting a mute that is already set still notifies. The call for channel 9
    // adds none.
    EXPECT_EQ (env.messages.count ("MSG_CHANNEL_MUTING_CHANGED"), 1);
}

TEST (IOAudioProcessor, LoudestChannelModePassesOnlyTheLoudestInput)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Loudest");

    for (int c = 0; c < 2; ++c)
        r.addConnection (r.getState().getAudioInputNodeId(), c, r.getState().getAudioOutputNodeId(), c);

    r.getState().getAudioInputBlock()->loudestChannelOnly = true;
    r.activate (true);

    env.device().inputGenerator = [] (int c, float* d, int n) { juce::FloatVectorOperations::fill (d, c == 0 ? 0.2f : 0.6f, n); };
    for (int i = 0; i < 10; ++i)
        env.process (512);

    // The quieter channel is cleared, not just turned down, hence the exact comparison; the louder
    // one passes at its own level.
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 512), 0.0f);
    EXPECT_NEAR (env.device().getLastOutput().getMagnitude (1, 0, 512), 0.6f, 1.0e-6f);

    // Silence everywhere: channel 1 stays, the others are cleared (all silent anyway).
    env.device().inputGenerator = nullptr;
    env.process (512);
    // Without a channel argument, getMagnitude looks at all channels of the buffer.
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 512), 0.0f);
}

TEST (IOAudioProcessor, AHalfSecondFadeAt48kWith512SampleBlocksLasts47Blocks)
{
    kvtest::EngineTestEnvironment env (48000.0, 512);
    IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);
    out.prepareToPlay (48000.0, 512);
    // In JUCE the base class gets its sample rate and block size through this call; calling
    // prepareToPlay directly does not store them there.
    out.setRateAndBufferSizeDetails (48000.0, 512);

    out.startFadeOut (0.5f);
    // Half a second at 48000 Hz is 24000 samples, or 46.875 blocks of 512, and the fade falls by
    // the same share in each block.
    EXPECT_NEAR (out.getFadeStep(), 1.0f / 46.875f, 1.0e-7f);

    int lastAudible = 0;

    for (int block = 1; block <= 60; ++block)
        if (runOutputBlock (out, 1.0f) > 0.0f)
            lastAudible = block;

    // After 46 blocks 1 - 46 / 46.875 = 0.019 is left, so that block still ends above 0. The next
    // step would go below 0, so block 47 ends in silence.
    EXPECT_EQ (lastAudible, 46);
    EXPECT_EQ (out.getFadeGain(), 0.0f);

    // A finished fade stays at 0 however many blocks follow. Only the reset makes the block
    // audible again, and then at full gain within the next block, with no ramp up.
    out.resetFade();
    EXPECT_FALSE (out.isFading());
    EXPECT_NEAR (runOutputBlock (out, 1.0f), 1.0f, 1.0e-6f);
}

TEST (IOAudioProcessor, AGainThatMovesDuringAFadeStillFadesWithIt)
{
    // Gains set while the rackspace fades out (a fader moved, or one still on its way
    // when the switch came): the block keeps falling with the fade and never jumps back.
    struct Case { float gainBefore, gainDuringFade; };
    // The cases cover a gain that falls during the fade, one that rises, and one that rises from
    // silence.
    const Case cases[] = { { 1.0f, 0.5f }, { 0.5f, 1.0f }, { 0.0f, 1.0f } };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.gainBefore) + " -> " + juce::String (tc.gainDuringFade));
        kvtest::EngineTestEnvironment env (48000.0, 512);
        IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);
        out.prepareToPlay (48000.0, 512);
        out.setRateAndBufferSizeDetails (48000.0, 512);

        out.setChannelGain (0, tc.gainBefore);
        for (int i = 0; i < 10; ++i)
            runOutputBlock (out, 1.0f);

        // The gain moves in the fade's first block; the fade takes 0.1 s (about ten blocks).
        out.startFadeOut (0.1f);
        // The order matters: the gain has settled, the fade is started, and only then does the
        // gain change, so ramp and fade run in the same blocks.
        out.setChannelGain (0, tc.gainDuringFade);

        // With an input of 1 the settled gain is also the last sample heard before the fade.
        float previousEnd = tc.gainBefore;

        for (int block = 0; block < 15; ++block)
        {
            juce::AudioBuffer<float> buffer (out.getNumChannels(), 512);
            juce::MidiBuffer midi;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);

            // A wholly silent block is accepted only if the one before ended under two fade steps.
            // The step is 512 / 4800 = 0.107, so a drop to silence from above about 0.213 counts
            // as a jump.
            out.processBlock (buffer, midi);

            // Each block starts where the last ended (or is the fade's silent end) and stays
            // under the fade's envelope of the louder of the two gains.
            if (buffer.getMagnitude (0, 0, 512) > 0.0f)
                EXPECT_NEAR (buffer.getSample (0, 0), previousEnd, 1.0e-3f) << "block " << block;
            else
                EXPECT_LT (previousEnd, 2.0f * out.getFadeStep()) << "block " << block;

            // This is the fade's value at the start of the block, its highest point there. The
            // louder gain is used because the ramp may be anywhere between the two: in the first
            // case block 3 may reach 1 - 3 * 0.107 = 0.68.
            const float envelope = juce::jmax (0.0f, 1.0f - (float) block * out.getFadeStep())
                                     * juce::jmax (tc.gainBefore, tc.gainDuringFade);
            EXPECT_LE (buffer.getMagnitude (0, 0, 512), envelope + 1.0e-3f) << "block " << block;
            previousEnd = buffer.getSample (0, 511);
        }

        // The fade needs 9.375 blocks, so after 15 the output has to be exactly 0, whatever the
        // gain did meanwhile.
        EXPECT_EQ (previousEnd, 0.0f);
    }
}

TEST (IOAudioProcessor, KeepsGainsAndMutesInItsState)
{
    kvtest::EngineTestEnvironment env;
    IOAudioProcessor a (env.context(), IOAudioProcessor::audioOutput, nullptr);
    a.setChannelGain (0, 0.25f);
    a.setChannelMuted (2, true);

    juce::MemoryBlock state;
    a.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // An assertion that ends the test, since the next lines use the pointer.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    // The attribute counts channels from 0, while setChannelMuted counts from 1: muting channel 2
    // is stored as mute_ch_1.
    EXPECT_EQ (xml->getStringAttribute ("mute_ch_1"), "1");

    IOAudioProcessor b (env.context(), IOAudioProcessor::audioOutput, nullptr);
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (b.getChannelGain (0), 0.25f);
    EXPECT_FLOAT_EQ (b.getChannelGain (1), 1.0f);
    EXPECT_TRUE (b.isChannelMuted (2));

    // Other content changes nothing.
    juce::MemoryBlock other;
    // This is well-formed stored XML, only with another tag, so it is the tag name that makes the
    // block ignore it.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING"), other);
    b.setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_FLOAT_EQ (b.getChannelGain (0), 0.25f);
}

TEST (IOAudioProcessor, TheEditorShowsAFaderAndAMeterPerChannel)
{
    kvtest::EngineTestEnvironment env;
    IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);
    // createEditor hands ownership to the caller. The pointer is declared after the block, so the
    // editor is gone before the processor it shows.
    std::unique_ptr<juce::AudioProcessorEditor> editor (out.createEditor());
    auto* e = dynamic_cast<IOAudioProcessorEditor*> (editor.get());
    ASSERT_NE (e, nullptr);

    EXPECT_EQ (e->getNumFaders(), 2);
    EXPECT_EQ (e->getWidth(), 136);
    EXPECT_EQ (e->getHeight(), 180);
    EXPECT_EQ (e->getFader (0)->getStyleIndex(), 3);
    // Resetting the fader goes to 0.7074, which is unity gain on the output curve, not to the
    // middle or the top.
    EXPECT_NEAR (e->getFader (0)->valueState().getResetValue(), 0.7074, 1.0e-4);

    // A gain set elsewhere reaches the fader without coming back as a change.
    out.setAllChannelGains (0.5f);
    EXPECT_NEAR (e->getFader (1)->getValue(), IOAudioProcessor::gainToParameterValue (IOAudioProcessor::audioOutput, 0.5f), 1.0e-6f);
    EXPECT_FLOAT_EQ (out.getChannelGain (1), 0.5f);

    // Moving a fader sets the gain.
    e->getFader (0)->setValue (1.0f);
    EXPECT_NEAR (out.getChannelGain (0), 1.9952623f, 1.0e-5f);

    int fader = 0, meter = 0;
    IOAudioProcessorEditor::getWidths (30, fader, meter);
    EXPECT_EQ (fader, 20);
    EXPECT_EQ (meter, 13);
}

TEST (IOAudioProcessor, ABlockThatTakesMoreChannelsGivesThemTheirStoredStateAndWritesWhatABlockBuiltWithThemWrites)
{
    // Twelve outputs: more than the block keeps in itself, so its channel state moves.
    kvtest::EngineTestEnvironment env (48000.0, 512, 2, 12);
    // A failed ASSERT inside the lambda leaves only the lambda, not the test. The channel counts
    // are therefore asserted again after each reopening.
    auto reopenWithOutputs = [&env] (int outputs)
    {
        auto setup = env.audio.deviceManager.getAudioDeviceSetup();
        setup.outputChannels.clear();
        setup.outputChannels.setRange (0, outputs, true);
        ASSERT_EQ (env.audio.deviceManager.setAudioDeviceSetup (setup, false), juce::String());
    };

    IOAudioProcessor full (env.context(), IOAudioProcessor::audioOutput, nullptr);
    ASSERT_EQ (full.getNumChannels(), 12);
    // Every channel gets a gain of its own, from 0.05 to 0.6, so a gain restored to the wrong
    // channel is noticed.
    for (int c = 0; c < 12; ++c)
        full.setChannelGain (c, 0.05f * (float) (c + 1));
    // Counted from 1, this is the last channel, at index 11, which the two-channel block below
    // does not have.
    full.setChannelMuted (12, true);
    juce::MemoryBlock stored;
    full.getStateInformation (stored);

    // Built while the device showed two outputs, given the state of twelve.
    reopenWithOutputs (2);
    IOAudioProcessor grown (env.context(), IOAudioProcessor::audioOutput, nullptr);
    ASSERT_EQ (grown.getNumChannels(), 2);
    grown.setStateInformation (stored.getData(), (int) stored.getSize());
    juce::MemoryBlock early;
    grown.getStateInformation (early);
    // Saving before the channels exist must not lose them: a block with two channels still writes
    // the state of all twelve, byte for byte.
    EXPECT_EQ (early, stored) << "the channels it does not have are written back as they came";

    // A gain set meanwhile on a channel it has stays; the others come from the state.
    grown.setChannelGain (1, 0.7f);
    reopenWithOutputs (12);
    ASSERT_EQ (grown.getDeviceChannelCount(), 12);
    // The device already shows twelve outputs at this point; the new layout then gives the block
    // its channels, and their stored gains and mutes come into force.
    ASSERT_TRUE (grown.setBusesLayout (grown.getLayoutForChannels (12)));
    ASSERT_EQ (grown.getNumChannels(), 12);
    EXPECT_EQ (grown.getTotalNumInputChannels(), 12);
    EXPECT_EQ (grown.getParameters().size(), 3 * 12 + 2);
    // Index 37 is the last parameter, the mute of channel 12, so a match shows that the list was
    // rebuilt in the right order up to its end.
    EXPECT_EQ (grown.getParameterNameFor (3 * 12 + 1), full.getParameterNameFor (3 * 12 + 1));
    EXPECT_FLOAT_EQ (grown.getChannelGain (0), 0.05f);
    // The stored gain of this channel was 0.1. The 0.7 set after loading is newer and must not be
    // overwritten when the block grows.
    EXPECT_FLOAT_EQ (grown.getChannelGain (1), 0.7f);
    for (int c = 2; c < 12; ++c)
        EXPECT_FLOAT_EQ (grown.getChannelGain (c), 0.05f * (float) (c + 1)) << "channel " << c;
    EXPECT_TRUE (grown.isChannelMuted (12));

    // The other block gets the same later change, so both should now write identical state.
    full.setChannelGain (1, 0.7f);
    juce::MemoryBlock a, b;
    grown.getStateInformation (a);
    full.getStateInformation (b);
    EXPECT_EQ (a, b);

    // The new channels play at their gains once the ramps have settled.
    juce::AudioBuffer<float> buffer (12, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        // processBlock overwrites the buffer, so it is refilled each time; otherwise the gains
        // would multiply up from block to block.
        for (int c = 0; c < 12; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 512);
        grown.processBlock (buffer, midi);
    }
    EXPECT_NEAR (buffer.getSample (10, 511), 0.5f * 0.55f, 1.0e-6f);
    // This channel is muted, yet its buffer still holds 0.5 * 0.6 = 0.3: the mute does not show in
    // the buffer that processBlock leaves behind, while the test of the muted channel finds
    // silence at the device.
    EXPECT_NEAR (buffer.getSample (11, 0), 0.5f * 0.6f, 1.0e-6f);
}

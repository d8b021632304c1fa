/*
 * Checks how a new rackspace is built, how audio passes through its graph, in which order several
 * rackspaces run and what a device restart does to their blocks. The audio tests feed a signal
 * that depends only on the channel and the absolute sample position. The expected output can
 * therefore be computed for each sample, whatever the block size. Gains ramp, so the comparison
 * starts only after enough blocks have run.
 */
#include "EngineTestEnvironment.h"
#include "QuietProcessor.h"
#include "engine/BackgroundRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "midi/MIDIMessageReceiver.h"
#include "widgets/RackView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The channels use different frequencies, so swapped or mixed channels show up as wrong
    // samples. The peak of 0.4 becomes 0.5 at the highest input gain used here, 1.25, and stays
    // within full scale.
    float testSignal (int channel, juce::int64 sampleIndex, double sampleRate)
    {
        const double f = channel == 0 ? 440.0 : 1234.5;
        return (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * f * (double) sampleIndex / sampleRate));
    }

    // Feeds the device inputs with a sine per channel that continues across blocks.
    void feedSines (kvtest::EngineTestEnvironment& env, double sampleRate)
    {
        // The generator is stored in the device it points to, so the captured pointer is used
        // while that device exists. A device opened later does not get this generator.
        auto* device = &env.device();
        device->inputGenerator = [device, sampleRate] (int channel, float* data, int n)
        {
            // The position is read anew for every call and each sample's index is added to it, so
            // the sine goes on without a jump when block sizes vary.
            const auto start = device->getSamplesProcessed();
            for (int i = 0; i < n; ++i)
                data[i] = testSignal (channel, start + i, sampleRate);
        };
    }

    // input -> stereo gain block -> output
    juce::uint32 buildChain (RackSpace& r)
    {
        const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
        // This function returns a value, so it has to use EXPECT; the ASSERT macros return without
        // one and compile only in void functions.
        EXPECT_GT (gain, 0u);

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), c, gain, c));
            EXPECT_TRUE (r.addConnection (gain, c, r.getState().getAudioOutputNodeId(), c));
        }

        return gain;
    }
}

TEST (RackSpace, ANewRackspaceHasItsAudioBlocksAnOmniMidiInOnePanelAndTheDefaultVariation)
{
    kvtest::EngineTestEnvironment env;
    // Clears the mark first, so the changed state found at the end of the test can come only from
    // creating the rackspaces.
    env.gig->setChangedFlag (false);

    RackSpace a (env.context(), "A"), b (env.context(), "B");

    // The three nodes are the audio input, the audio output and the OMNI MIDI In block, with the
    // two audio blocks at index 0 and 1.
    ASSERT_EQ (a.getGraph()->getNumNodes(), 3);
    EXPECT_EQ (a.getGraph()->getNode (0)->nodeID.uid, a.getState().getAudioInputNodeId());
    EXPECT_EQ (a.getGraph()->getNode (1)->nodeID.uid, a.getState().getAudioOutputNodeId());
    EXPECT_EQ (a.getState().getAudioInputBlock()->getIOType(), IOAudioProcessor::audioInput);
    EXPECT_EQ (a.getState().getAudioOutputBlock()->getIOType(), IOAudioProcessor::audioOutput);

    auto* omni = dynamic_cast<MIDIMessageReceiver*> (a.getProcessorForNode (a.getState().getOmniMidiInNodeId()));
    ASSERT_NE (omni, nullptr);
    EXPECT_EQ (omni->getMidiInputDevice(), "OMNI");
    EXPECT_EQ (omni->owningRackSpace, &a);

    EXPECT_EQ (kvtest::panelsOf (a).getNumPanels(), 1);
    ASSERT_EQ (a.variations().getNumVariations(), 1);
    EXPECT_EQ (a.variations().getVariationName (0), "Default");
    EXPECT_EQ (a.variations().getCurrentVariationIndex(), 0);

    EXPECT_EQ (a.getUid().length(), 32);
    EXPECT_TRUE (a.getUid().containsOnly ("0123456789abcdef"));
    EXPECT_NE (a.getUid(), b.getUid());

    // Creating marks the gig changed but not the rackspace itself.
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());
    EXPECT_FALSE (a.hasChangedSinceSaved());
    EXPECT_FALSE (a.getPlayback().isPlayerRegistered());
}

// Each setup gets its own environment and rackspace, so no gain or position carries over from one
// rate or block size to the next.
TEST (RackSpace, AudioPassesThroughAChainWithChannelGainsAndMasterGainAtAnyRateAndBlockSize)
{
    struct Setup { double rate; int block; bool randomBlocks; };
    // The last two entries use random block lengths, and 441 is a fixed length that is not a power
    // of two.
    const Setup setups[] = { { 44100.0, 64, false }, { 48000.0, 256, false }, { 48000.0, 441, false },
                             { 96000.0, 1024, false }, { 44100.0, 512, true }, { 22050.0, 128, true } };

    for (const auto& setup : setups)
    {
        SCOPED_TRACE ((juce::String (setup.rate) + " Hz, " + juce::String (setup.block)
                       + (setup.randomBlocks ? " random" : "")).toStdString());

        kvtest::EngineTestEnvironment env (setup.rate, setup.block);
        feedSines (env, setup.rate);
        env.context().setMasterGain (0.8f);

        RackSpace r (env.context(), "Chain");
        buildChain (r);
        r.getState().getAudioInputBlock()->setChannelGain (0, 0.5f);
        r.getState().getAudioInputBlock()->setChannelGain (1, 1.25f);
        r.getState().getAudioOutputBlock()->setChannelGain (0, 1.5f);
        r.getState().getAudioOutputBlock()->setChannelGain (1, 0.25f);
        r.activate (true);
        ASSERT_TRUE (r.getPlayback().isPlayerRegistered());

        // The fixed seed gives the same sequence of block lengths in every run, so a failure can
        // be repeated.
        juce::Random random (1234);
        // nextInt returns 0 up to one less than its argument. For a block of 512 the lengths run
        // from 1 to 1024, so a block may be up to twice the size the device was set up with.
        auto nextBlock = [&] { return setup.randomBlocks ? 1 + random.nextInt (setup.block * 2) : setup.block; };

        // Let the gains ramp to their targets.
        for (int i = 0; i < 80; ++i)
            ASSERT_TRUE (env.process (nextBlock()));

        // Input gain, output gain and master gain multiply: 0.5 * 1.5 * 0.8 = 0.6 for channel 0
        // and 1.25 * 0.25 * 0.8 = 0.25 for channel 1. Different products reveal a gain applied to
        // the wrong channel.
        const float expected[2] = { 0.5f * 1.5f * 0.8f, 1.25f * 0.25f * 0.8f };

        for (int block = 0; block < 20; ++block)
        {
            const int n = nextBlock();
            // Must be read before process, which moves the position on. It is then the index of
            // the first sample of this block, the same one the generator starts from.
            const auto start = env.device().getSamplesProcessed();
            ASSERT_TRUE (env.process (n));
            const auto& out = env.device().getLastOutput();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (out.getSample (c, i), testSignal (c, start + i, setup.rate) * expected[c], 1.0e-5f)
                        << "channel " << c << " sample " << i << " of a block of " << n;
        }

        r.deactivate (true, false);
    }
}

TEST (RackSpace, AnInputChannelWithoutConnectionsIsSilent)
{
    kvtest::EngineTestEnvironment env;
    feedSines (env, 48000.0);

    RackSpace r (env.context(), "Half");
    const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    // Only channel 0 of the input is wired to the gain block, while both of its outputs are
    // connected. Silence on channel 1 thus comes from the missing input wire.
    ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), 0, gain, 0));
    ASSERT_TRUE (r.addConnection (gain, 0, r.getState().getAudioOutputNodeId(), 0));
    ASSERT_TRUE (r.addConnection (gain, 1, r.getState().getAudioOutputNodeId(), 1));
    r.activate (true);

    for (int i = 0; i < 5; ++i)
        env.process (512);

    const auto& out = env.device().getLastOutput();
    // The block of 512 samples holds more than four periods of 440 Hz at 48 kHz, so the peak is
    // close to 0.4 and well above the bound.
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.1f);
    EXPECT_EQ (out.getMagnitude (1, 0, 512), 0.0f);
}

TEST (RackSpace, OnlyTheBackgroundGraphAdvancesThePlayHeadAndItRunsFirst)
{
    kvtest::EngineTestEnvironment env;

    {
        RackSpace alone (env.context(), "Alone");
        alone.activate (true);
        env.process (512);
        // An ordinary rackspace has played a block, yet the play head has not moved.
        EXPECT_EQ (env.gig->playHead.getAdvanceCount(), 0u);
        alone.deactivate (true, false);
    }

    env.gig->recreateBackgroundRackspace();
    RackSpace older (env.context(), "Older"), newer (env.context(), "Newer");
    older.activate (true);
    newer.activate (true);

    env.process (512);
    env.process (256);
    // The two blocks have different lengths and two ordinary rackspaces play beside the background
    // one. The count is still one for each device block.
    EXPECT_EQ (env.gig->playHead.getAdvanceCount(), 2u);

    // Background first, then the newest rackspace, then the older ones.
    EXPECT_EQ (env.hub->getCallbacksInRunOrder(),
               (juce::Array<juce::AudioIODeviceCallback*> { env.gig->getBackgroundRackspace()->getPlayback().getPlayer(),
                                                            newer.getPlayback().getPlayer(), older.getPlayback().getPlayer() }));
    env.gig->deleteBackgroundRackspace();
}

TEST (RackSpace, StoppingTheDeviceResetsTheBlocksWithoutPreparingAgain)
{
    // Counts the calls that matter here and does no audio work. The base class supplies the other
    // functions a processor needs.
    struct CountingBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        const juce::String getName() const override   { return "Counting"; }
        void prepareToPlay (double, int) override       { ++prepares; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        void reset() override                            { ++resets; }
        int prepares = 0, resets = 0;
    };

    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Device");
    // The rackspace takes ownership in the next line. The plain pointer is kept only to read the
    // counters and is valid while the node exists.
    auto* block = new CountingBlock();
    ASSERT_NE (r.addProcessorNode (std::unique_ptr<juce::AudioProcessor> (block)), nullptr);
    r.activate (true);
    env.process (512);

    // Taken after the activation and a first block, so the preparations belonging to them are not
    // counted against the restart.
    const int preparesBefore = block->prepares;
    auto setup = env.audio.deviceManager.getAudioDeviceSetup();
    env.audio.deviceManager.closeAudioDevice();
    EXPECT_GE (block->resets, 1);

    env.audio.deviceManager.restartLastAudioDevice();
    ASSERT_NE (env.audio.getDevice(), nullptr);
    // Stopping the device only resets the blocks. Coming back must not prepare them a second time,
    // and the player must still be registered without a new activation.
    EXPECT_EQ (block->prepares, preparesBefore);
    EXPECT_TRUE (r.getPlayback().isPlayerRegistered());
    juce::ignoreUnused (setup);
}

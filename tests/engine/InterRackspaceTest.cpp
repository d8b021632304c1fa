// Audio between the ordinary rackspaces and the global rackspace, played through the
// callback hub on the manual device: the way to the global rackspace within one device
// callback, the way back one block later, the fades the blocks follow, the pair count
// and the shared buffers' size.

#include "EngineTestEnvironment.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

    juce::uint32 addBlock (RackSpace& r, const juce::String& name)
    {
        return (juce::uint32) r.addPlugin (kvtest::internalDescription (name));
    }

    InterBlock* interBlock (RackSpace& r, juce::uint32 id)
    {
        return dynamic_cast<InterBlock*> (r.getProcessorForNode (id));
    }

    /** The device inputs hold constant levels, one per channel. */
    void setConstantInputs (kvtest::EngineTestEnvironment& env, std::vector<float> levels)
    {
        env.device().inputGenerator = [levels] (int c, float* data, int n)
        {
            juce::FloatVectorOperations::fill (data, c < (int) levels.size() ? levels[(size_t) c] : 0.0f, n);
        };
    }

    /** A gig as it runs on stage: background rackspace first, then the global rackspace. */
    struct Stage
    {
        explicit Stage (kvtest::EngineTestEnvironment& e) : env (e)
        {
            env.gig->recreateBackgroundRackspace();
            env.gig->recreateGlobalRackspace (-1);
            global = env.gig->getGlobalRackspace();
            fromRackspaces = global->getInterRackspaceNodeId (false);
            toRackspaces = global->getInterRackspaceNodeId (true);
        }

        ~Stage()
        {
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.gig->deleteBackgroundRackspace();
        }

        float lastOut (int channel, int sample) const
        {
            return env.device().getLastOutput().getSample (channel, sample);
        }

        kvtest::EngineTestEnvironment& env;
        GlobalRackspace* global = nullptr;
        juce::uint32 fromRackspaces = 0, toRackspaces = 0;
    };
}

TEST (InterRackspace, ActiveAndFadingRackspacesReachTheGlobalRackspaceInTheSameCallback)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    Stage stage (env);
    setConstantInputs (env, { 0.1f, 0.2f });

    // The global rackspace plays what the rackspaces send.
    ASSERT_TRUE (stage.global->addConnection (stage.fromRackspaces, 0, stage.global->getState().getAudioOutputNodeId(), 0));
    ASSERT_TRUE (stage.global->addConnection (stage.fromRackspaces, 1, stage.global->getState().getAudioOutputNodeId(), 1));

    // Rackspace A sends input 1 on channel 1, rackspace B input 2 on channel 1 and
    // input 1 on channel 2; neither plays anything itself.
    const int a = env.gig->addNewRackspace ("A", true);
    const int b = env.gig->addNewRackspace ("B", true);
    auto& rackA = *env.gig->getRackspace (a);
    auto& rackB = *env.gig->getRackspace (b);
    const auto sendA = addBlock (rackA, "To Global Rackspace");
    const auto sendB = addBlock (rackB, "To Global Rackspace");
    ASSERT_TRUE (rackA.addConnection (rackA.getState().getAudioInputNodeId(), 0, sendA, 0));
    ASSERT_TRUE (rackB.addConnection (rackB.getState().getAudioInputNodeId(), 1, sendB, 0));
    ASSERT_TRUE (rackB.addConnection (rackB.getState().getAudioInputNodeId(), 0, sendB, 1));

    rackB.activate (true);
    rackA.activate (true);
    env.process (256);

    // Both sums arrive in the callback in which they were sent.
    EXPECT_NEAR (stage.lastOut (0, 0), 0.3f, 1.0e-6f);
    EXPECT_NEAR (stage.lastOut (0, 255), 0.3f, 1.0e-6f);
    EXPECT_NEAR (stage.lastOut (1, 255), 0.1f, 1.0e-6f);

    // B fades out while A stays: what B sends follows its input block's fade (its
    // source) and its output block's fade (the sender's follow gain).
    rackB.getSettings().maxDeactivationTimeIn = 2.5f;
    rackB.deactivate (false, false);
    ASSERT_TRUE (rackB.getPlayback().isPlayerRegistered());

    for (int i = 0; i < 50; ++i)
        env.process (256);

    const float fadeIn = rackB.getState().getAudioInputBlock()->getFadeGain();
    const float fadeOut = rackB.getState().getAudioOutputBlock()->getFadeGain();
    ASSERT_LT (fadeOut, 0.95f);
    ASSERT_GT (fadeOut, 0.5f);
    const float step = rackB.getState().getAudioOutputBlock()->getFadeStep() + rackB.getState().getAudioInputBlock()->getFadeStep();
    EXPECT_NEAR (stage.lastOut (0, 255), 0.1f + 0.2f * fadeIn * fadeOut, 0.2f * step + 1.0e-5f);
    EXPECT_NEAR (stage.lastOut (1, 255), 0.1f * fadeIn * fadeOut, 0.1f * step + 1.0e-5f);

    // With nobody sending, the global rackspace hears silence: the sums of earlier
    // callbacks were cleared once they were taken.
    rackA.deactivate (true, false);
    rackB.deactivate (true, false);
    env.process (256);
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 256), 0.0f);
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (1, 0, 256), 0.0f);
}

TEST (InterRackspace, AnUnwiredGlobalRackspaceIsLeftOutButDropsWhatIsSentAndHandsBackSilence)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    Stage stage (env);
    setConstantInputs (env, { 0.25f });
    EXPECT_TRUE (stage.global->wouldPlayOnlySilence());

    // A rackspace sends its input to the global rackspace and plays what comes back.
    const int index = env.gig->addNewRackspace ("Loop", true);
    auto& rack = *env.gig->getRackspace (index);
    const auto send = addBlock (rack, "To Global Rackspace");
    const auto receive = addBlock (rack, "From Global Rackspace");
    ASSERT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), 0, send, 0));
    ASSERT_TRUE (rack.addConnection (receive, 0, rack.getState().getAudioOutputNodeId(), 0));
    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);

    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 256), 0.0f);

    // Wired, it hears this callback's send only, not the sum of the callbacks before,
    // and hands it back one block later.
    ASSERT_TRUE (stage.global->addConnection (stage.fromRackspaces, 0, stage.toRackspaces, 0));
    EXPECT_FALSE (stage.global->wouldPlayOnlySilence());
    env.process (256);
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 256), 0.0f);
    env.process (256);
    EXPECT_NEAR (stage.lastOut (0, 0), 0.25f, 1.0e-6f);
    EXPECT_NEAR (stage.lastOut (0, 255), 0.25f, 1.0e-6f);

    // Unwired again, it hands back silence, not the last block it handed back.
    ASSERT_TRUE (stage.global->removeConnection (stage.fromRackspaces, 0, stage.toRackspaces, 0));
    EXPECT_TRUE (stage.global->wouldPlayOnlySilence());
    env.process (256);
    env.process (256);
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 0, 256), 0.0f);

    // Any block of its own, wired or not, makes it play.
    const auto gain = addBlock (*stage.global, "Gain and Balance Control");
    ASSERT_NE (gain, 0u);
    EXPECT_FALSE (stage.global->wouldPlayOnlySilence());
    stage.global->removePlugin (gain, false);
    EXPECT_TRUE (stage.global->wouldPlayOnlySilence());
}

TEST (InterRackspace, AnUnwiredGlobalRackspaceRestsOnTheHubAndTheSendersSendNothingUntilAWireWakesIt)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    Stage stage (env);
    setConstantInputs (env, { 0.5f });
    auto* player = stage.global->getPlayback().getPlayer();
    ASSERT_NE (player, nullptr);

    const int index = env.gig->addNewRackspace ("Sender", true);
    auto& rack = *env.gig->getRackspace (index);
    const auto send = addBlock (rack, "To Global Rackspace");
    ASSERT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), 0, send, 0));
    rack.activate (true);

    // Left out once, it rests: what the rackspace sends meanwhile is not kept for it.
    for (int i = 0; i < 30; ++i)
        env.process (256);

    EXPECT_TRUE (player->isResting());

    // A wire wakes it at once; it then hears one block's send, not thirty.
    ASSERT_TRUE (stage.global->addConnection (stage.fromRackspaces, 0, stage.global->getState().getAudioOutputNodeId(), 0));
    EXPECT_FALSE (player->isResting());
    env.process (256);
    EXPECT_FALSE (player->isResting());
    EXPECT_NEAR (stage.lastOut (0, 0), 0.5f, 1.0e-6f);
    EXPECT_NEAR (stage.lastOut (0, 255), 0.5f, 1.0e-6f);

    ASSERT_TRUE (stage.global->removeConnection (stage.fromRackspaces, 0, stage.global->getState().getAudioOutputNodeId(), 0));
    env.process (256);
    EXPECT_TRUE (player->isResting());
}

TEST (InterRackspace, WhatTheGlobalRackspaceHandsBackArrivesOneBlockLater)
{
    kvtest::EngineTestEnvironment env (44100.0, 128);
    Stage stage (env);

    // Each block's input holds the block's number.
    int blockNumber = 0;
    env.device().inputGenerator = [&blockNumber] (int, float* data, int n)
    {
        juce::FloatVectorOperations::fill (data, 0.01f * (float) blockNumber, n);
    };

    ASSERT_TRUE (stage.global->addConnection (stage.global->getState().getAudioInputNodeId(), 0, stage.toRackspaces, 0));

    const int index = env.gig->addNewRackspace ("Listener", true);
    auto& rack = *env.gig->getRackspace (index);
    const auto receive = addBlock (rack, "From Global Rackspace");
    ASSERT_TRUE (rack.addConnection (receive, 0, rack.getState().getAudioOutputNodeId(), 0));
    rack.activate (true);

    for (blockNumber = 1; blockNumber <= 6; ++blockNumber)
    {
        env.process (128);
        EXPECT_NEAR (stage.lastOut (0, 0), 0.01f * (float) (blockNumber - 1), 1.0e-6f) << "block " << blockNumber;
        EXPECT_NEAR (stage.lastOut (0, 127), 0.01f * (float) (blockNumber - 1), 1.0e-6f) << "block " << blockNumber;
    }
}

TEST (InterRackspace, AReactivatedReceiverRampsUpFromSilenceOverTenBlocksOf256Samples)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    Stage stage (env);
    setConstantInputs (env, { 0.5f });
    ASSERT_TRUE (stage.global->addConnection (stage.global->getState().getAudioInputNodeId(), 0, stage.toRackspaces, 0));

    const int index = env.gig->addNewRackspace ("Listener", true);
    auto& rack = *env.gig->getRackspace (index);
    const auto receive = addBlock (rack, "From Global Rackspace");
    ASSERT_TRUE (rack.addConnection (receive, 0, rack.getState().getAudioOutputNodeId(), 0));
    rack.activate (true);
    env.process (256);
    env.process (256);
    EXPECT_NEAR (stage.lastOut (0, 255), 0.5f, 1.0e-6f);

    rack.deactivate (true, false);
    EXPECT_EQ (interBlock (rack, receive)->getFollowGain(), 0.0f);
    env.process (256);
    rack.activate (true);

    // The receiver ramps by 0.1 per block of 256 samples; the output block, resumed
    // after a suspension, ramps its own gain up from silence at the same rate.
    for (int block = 1; block <= 12; ++block)
    {
        env.process (256);
        const float ramp = juce::jmin (1.0f, 0.1f * (float) block);
        EXPECT_NEAR (interBlock (rack, receive)->getFollowGain(), ramp, 1.0e-5f) << "block " << block;
        EXPECT_NEAR (stage.lastOut (0, 255), 0.5f * ramp * ramp, 5.0e-4f) << "block " << block;
        EXPECT_LT (stage.lastOut (0, 0), 0.5f * ramp * ramp + 1.0e-4f) << "block " << block;
    }
}

TEST (InterRackspace, APairCountChangeRebuildsEveryBlockUnderItsIdAndKeepsWhatStillFits)
{
    kvtest::EngineTestEnvironment env (48000.0, 256, 8, 8);
    Stage stage (env);
    EXPECT_EQ (InterBlock::getPairCountInForce(), 2);

    const int index = env.gig->addNewRackspace ("Wired", true);
    auto& rack = *env.gig->getRackspace (index);
    const auto send = addBlock (rack, "To Global Rackspace");
    const auto receive = addBlock (rack, "From Global Rackspace");
    rack.blockNames().setNodeHandleName (send, "sender");
    rack.blockNames().setNodeName (rack.getGraph()->getNodeForId (RackSpace::NodeID (send)), "Choir send");
    rack.getGraph()->getNodeForId (RackSpace::NodeID (send))->properties.set ("x", 0.25);
    auto* widget = kvtest::panelsOf (rack).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&rack));
    widget->setMappedNode (send);
    widget->setMappedParameter (2);

    for (int c = 0; c < 4; ++c)
        ASSERT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), c, send, c));

    ASSERT_TRUE (rack.addConnection (receive, 3, rack.getState().getAudioOutputNodeId(), 3));

    const auto globalFrom = stage.fromRackspaces, globalTo = stage.toRackspaces;
    ASSERT_TRUE (stage.global->addConnection (globalFrom, 3, stage.global->getState().getAudioOutputNodeId(), 3));

    EXPECT_EQ (env.gig->getRackspacesUsingInterRackspaceChannelsAbove (3), (juce::StringArray { "Wired", "Global Rackspace" }));
    EXPECT_TRUE (env.gig->getRackspacesUsingInterRackspaceChannelsAbove (4).isEmpty());

    // Four pairs: every block is new, under its old id, with its handle and position.
    env.gig->setInterRackspacePairCount (4);
    EXPECT_EQ (InterBlock::getPairCountInForce(), 4);

    for (auto [r, id] : { std::pair<RackSpace*, juce::uint32> { &rack, send }, { &rack, receive },
                          { stage.global, globalFrom }, { stage.global, globalTo } })
    {
        auto* b = interBlock (*r, id);
        ASSERT_NE (b, nullptr) << id;
        EXPECT_EQ (b->getNumPairs(), 4);
        EXPECT_EQ (b->getTotalNumInputChannels() + b->getTotalNumOutputChannels(), 8);
    }

    EXPECT_EQ (rack.blockNames().getNodeHandleName (send), "sender");
    EXPECT_EQ (rack.blockNames().getNodeName (rack.getGraph()->getNodeForId (RackSpace::NodeID (send))), "Choir send");
    EXPECT_EQ (widget->getMappedNodeId(), send);
    EXPECT_EQ (widget->getMappedParameter(), 2);
    EXPECT_EQ ((double) rack.getGraph()->getNodeForId (RackSpace::NodeID (send))->properties["x"], 0.25);
    juce::OwnedArray<RackSpace::Connection> kept;
    rack.getGraph()->getConnectionsOfNode (send, kept);
    EXPECT_EQ (kept.size(), 4);

    // Audio flows on the new channels too: input 6 goes out on output 6 of the global.
    rack.activate (true);
    ASSERT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), 5, send, 5));
    ASSERT_TRUE (stage.global->addConnection (globalFrom, 5, stage.global->getState().getAudioOutputNodeId(), 5));
    setConstantInputs (env, { 0, 0, 0, 0, 0, 0.25f });
    env.process (256);
    EXPECT_NEAR (stage.lastOut (5, 255), 0.25f, 1.0e-6f);

    // One pair: the connections on channels 3 and above disappear.
    env.gig->setInterRackspacePairCount (1);
    kept.clear();
    rack.getGraph()->getConnectionsOfNode (send, kept);
    EXPECT_EQ (kept.size(), 2);
    rack.getGraph()->getConnectionsOfNode (receive, kept);
    EXPECT_EQ (kept.size(), 0);
    EXPECT_TRUE (env.gig->getRackspacesUsingInterRackspaceChannelsAbove (2).isEmpty());

    // A count from a file is kept within what the editor offers (2 to 64 channels).
    env.gig->setInterRackspacePairCount (1000);
    EXPECT_EQ (InterBlock::getPairCountInForce(), InterBlock::maxPairs);
    EXPECT_EQ (interBlock (rack, send)->getNumPairs(), InterBlock::maxPairs);
    env.gig->setInterRackspacePairCount (0);
    EXPECT_EQ (InterBlock::getPairCountInForce(), 1);
    EXPECT_EQ (interBlock (rack, send)->getNumPairs(), 1);
    env.process (256);
}

TEST (InterRackspace, TheSharedBuffersFollowALargerDeviceBlockAndAreNeverOverrun)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    Stage stage (env);
    EXPECT_EQ (InterBlock::getSharedBufferSize(), 256);

    // The device now delivers blocks of 1024 samples. A block prepared for them (here
    // a rackspace made afterwards) makes the buffers grow, so nothing is cut short.
    auto setup = env.audio.deviceManager.getAudioDeviceSetup();
    setup.bufferSize = 1024;
    ASSERT_TRUE (env.audio.deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
    ASSERT_EQ (env.device().getCurrentBufferSizeSamples(), 1024);

    const int index = env.gig->addNewRackspace ("Late", true);
    auto& rack = *env.gig->getRackspace (index);
    const auto send = addBlock (rack, "To Global Rackspace");
    ASSERT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), 0, send, 0));
    EXPECT_GE (InterBlock::getSharedBufferSize(), 1024);
    setConstantInputs (env, { 0.3f });
    rack.activate (true);
    env.process (1024);
    env.process (1024);

    // The gig is rebuilt for the new device, as after a change of the audio settings:
    // the whole block reaches the global rackspace.
    env.gig->recreateBackgroundRackspace();
    env.gig->recreateGlobalRackspace (-1);
    auto* global = env.gig->getGlobalRackspace();
    ASSERT_TRUE (global->addConnection (global->getInterRackspaceNodeId (false), 0, global->getState().getAudioOutputNodeId(), 0));
    env.process (1024);
    env.process (1024);
    EXPECT_NEAR (stage.lastOut (0, 0), 0.3f, 1.0e-6f);
    EXPECT_NEAR (stage.lastOut (0, 1023), 0.3f, 1.0e-6f);
    rack.deactivate (true, false);

    // Blocks handed more samples than the shared buffers hold use what fits: the part
    // beyond stays silent and nothing is written past the end.
    const int size = InterBlock::getSharedBufferSize();
    InterBlock sender (-1, true, true), receiver (-1, false, false);
    juce::AudioBuffer<float> longBlock (2, 4 * size);
    juce::MidiBuffer midi;
    longBlock.clear();
    receiver.processBlock (longBlock, midi);   // takes whatever is waiting
    longBlock.clear();
    juce::FloatVectorOperations::fill (longBlock.getWritePointer (0), 1.0f, longBlock.getNumSamples());
    sender.processBlock (longBlock, midi);
    longBlock.clear();
    receiver.processBlock (longBlock, midi);
    EXPECT_EQ (longBlock.getSample (0, 0), 1.0f);
    EXPECT_EQ (longBlock.getSample (0, size - 1), 1.0f);
    EXPECT_EQ (longBlock.getMagnitude (0, size, 3 * size), 0.0f);
}

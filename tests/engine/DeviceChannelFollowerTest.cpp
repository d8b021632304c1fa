// The audio blocks of a gig's rackspaces follow the device's channels when the device
// reports them after the blocks were built (a sound server that shows the program's
// connections late): on the manual device, opened first without its inputs, then with
// them through the device manager, as a device that restarts with more channels is.

#include "EngineTestEnvironment.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    float sine (int channel, juce::int64 sampleIndex)
    {
        const double f = channel == 0 ? 440.0 : 1234.5;
        return (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * f * (double) sampleIndex / 48000.0));
    }

    void feedSines (kvtest::EngineTestEnvironment& env)
    {
        auto* device = &env.device();
        device->inputGenerator = [device] (int channel, float* data, int n)
        {
            const auto start = device->getSamplesProcessed();
            for (int i = 0; i < n; ++i)
                data[i] = sine (channel, start + i);
        };
    }

    /** Opens the manual device again with its first `inputs` inputs active, as a device
        whose active channels change does, and delivers the device manager's messages. */
    void reportInputs (kvtest::EngineTestEnvironment& env, int inputs)
    {
        auto& devices = env.audio.deviceManager;
        auto setup = devices.getAudioDeviceSetup();
        setup.inputDeviceName = kvtest::ManualAudioIODeviceType::deviceName;
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, inputs, true);
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, false), juce::String());
        env.deliverMessages();
        ASSERT_EQ (env.context().getNumActiveInputChannels(), inputs);
    }

    /** The largest difference between the device's last output channel and the sine fed
        into the input channel times the gain. */
    float distanceFromInput (kvtest::EngineTestEnvironment& env, int channel, float gain)
    {
        const auto& out = env.device().getLastOutput();
        const auto n = out.getNumSamples();
        const auto start = env.device().getSamplesProcessed() - n;
        float largest = 0.0f;

        for (int i = 0; i < n; ++i)
            largest = juce::jmax (largest, std::abs (out.getSample (channel, i) - gain * sine (channel, start + i)));

        return largest;
    }

    /** A gig of one rackspace: a stereo gain block wired to the output, the input block
        at gains 0.5 and 0.25 with its second channel muted. Saved to the file. */
    void saveGigWithInputState (const juce::File& file)
    {
        kvtest::EngineTestEnvironment env;
        env.gig->recreateGlobalRackspace (2);
        const int index = env.gig->addNewRackspace ("Inputs", true);
        auto* r = env.gig->getRackspace (index);
        const auto gain = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
        ASSERT_GT (gain, 0u);

        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (r->addConnection (gain, c, r->getState().getAudioOutputNodeId(), c));

        auto* in = r->getState().getAudioInputBlock();
        ASSERT_EQ (in->getNumChannels(), 2);
        in->setChannelGain (0, 0.5f);
        in->setChannelGain (1, 0.25f);
        in->setChannelMuted (2, true);

        ASSERT_EQ (env.gig->saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
        env.gig->deleteAllRackspaces (true);
        env.gig->deleteGlobalRackspace();
    }

    /** The first line where two saved gigs differ, both ways (empty when they are equal). */
    juce::String firstDifference (const juce::String& a, const juce::String& b)
    {
        const auto linesA = juce::StringArray::fromLines (a), linesB = juce::StringArray::fromLines (b);

        for (int i = 0; i < juce::jmax (linesA.size(), linesB.size()); ++i)
            if (linesA[i] != linesB[i])
                return "line " + juce::String (i + 1) + ":\n  " + linesA[i].trim() + "\n  " + linesB[i].trim();

        return {};
    }

    /** Opens the gig file and saves it at once under another name; the bytes saved. */
    juce::String openAndSave (kvtest::EngineTestEnvironment& env, const juce::File& gig, const juce::File& saved)
    {
        EXPECT_TRUE (env.gig->openGigFile (gig).wasOk());
        EXPECT_EQ (env.gig->saveAs (saved, false, false, false), juce::FileBasedDocument::savedOk);
        return saved.loadFileAsString();
    }
}

TEST (DeviceChannelFollower, AGigLoadedBeforeTheDeviceReportedItsInputsTakesThemAndSavesTheSameBytes)
{
    DialogService::ScopedHandler boxes;
    kvtest::TempFolder folder;
    const auto gig = folder / "inputs.gig";
    saveGigWithInputState (gig);

    // Loaded with the device ready, and saved right after.
    juce::String ready;
    {
        kvtest::EngineTestEnvironment env;
        ready = openAndSave (env, gig, folder / "ready.gig");
        env.gig->deleteAllRackspaces (true);
        env.gig->deleteGlobalRackspace();
    }
    ASSERT_TRUE (ready.contains ("Inputs"));

    // Loaded while the device showed no inputs yet.
    kvtest::EngineTestEnvironment env;
    reportInputs (env, 0);
    const auto early = openAndSave (env, gig, folder / "early.gig");
    auto* r = env.gig->getRackspace (0);
    ASSERT_NE (r, nullptr);
    auto* in = r->getState().getAudioInputBlock();
    EXPECT_EQ (in->getNumChannels(), 0);

    // Before the device reports them, the input block writes back what the gig stored.
    EXPECT_EQ (firstDifference (early, ready), "") << "saved before the device reported its inputs";

    // The device reports its inputs: the block takes them, with the gig's gains and mutes.
    env.gig->setChangedFlag (false);
    reportInputs (env, 2);
    ASSERT_EQ (in, r->getState().getAudioInputBlock());
    ASSERT_EQ (in->getNumChannels(), 2) << "the input block keeps the channel count it was built with";
    EXPECT_EQ (in->getTotalNumOutputChannels(), 2);
    EXPECT_FLOAT_EQ (in->getChannelGain (0), 0.5f);
    EXPECT_FLOAT_EQ (in->getChannelGain (1), 0.25f);
    EXPECT_FALSE (in->isChannelMuted (1));
    EXPECT_TRUE (in->isChannelMuted (2));
    EXPECT_EQ (in->getParameters().size(), 3 * 2 + 2);
    EXPECT_FALSE (env.gig->hasChangedSinceSaved()) << "the device changed, not the gig";
    EXPECT_EQ (r->getState().getAudioOutputBlock()->getNumChannels(), 2);

    // Saved now, the gig is what it was when loaded with the device ready.
    ASSERT_EQ (env.gig->saveAs (folder / "late.gig", false, false, false), juce::FileBasedDocument::savedOk);
    EXPECT_EQ (firstDifference ((folder / "late.gig").loadFileAsString(), ready), "");

    // And the inputs play: wired to the gain block, the first at its gain, the second muted.
    juce::uint32 gain = 0;
    for (auto& c : r->getGraph()->getConnections())
        if (c.destination.nodeID.uid == r->getState().getAudioOutputNodeId())
            gain = c.source.nodeID.uid;
    ASSERT_GT (gain, 0u);
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE (r->addConnection (r->getState().getAudioInputNodeId(), c, gain, c));
    EXPECT_EQ (in->getConnectionCount (0), 1);

    feedSines (env);
    env.gig->switchToRackspace (0, -1, true, nullptr);
    ASSERT_TRUE (r->isActive());

    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (env.process (512));

    EXPECT_LT (distanceFromInput (env, 0, 0.5f), 1.0e-5f);
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (1, 0, 512), 0.0f);
    EXPECT_TRUE (boxes.getRequests().empty());

    env.gig->deleteAllRackspaces (true);
    env.gig->deleteGlobalRackspace();
}

TEST (DeviceChannelFollower, ABlockThatTakesMoreInputsKeepsItsConnectionsAndFewerLeaveItAsItIs)
{
    DialogService::ScopedHandler boxes;
    kvtest::EngineTestEnvironment env;
    reportInputs (env, 1);

    const int index = env.gig->addNewRackspace ("Wired", true);
    auto* r = env.gig->getRackspace (index);
    auto* in = r->getState().getAudioInputBlock();
    ASSERT_EQ (in->getNumChannels(), 1);
    const auto gain = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    const auto inId = r->getState().getAudioInputNodeId(), outId = r->getState().getAudioOutputNodeId();
    ASSERT_TRUE (r->addConnection (inId, 0, gain, 0));
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE (r->addConnection (gain, c, outId, c));

    feedSines (env);
    env.gig->switchToRackspace (index, -1, true, nullptr);
    ASSERT_TRUE (r->isActive());
    env.gig->setChangedFlag (false);

    // A second input: the block takes it while the rackspace plays, the first keeps its wire.
    reportInputs (env, 2);
    ASSERT_EQ (in->getNumChannels(), 2);
    EXPECT_TRUE (r->getGraph()->isConnected ({ { RackSpace::NodeID (inId), 0 }, { RackSpace::NodeID (gain), 0 } }));
    EXPECT_EQ (in->getConnectionCount (0), 1);
    EXPECT_FALSE (env.gig->hasChangedSinceSaved());

    ASSERT_TRUE (r->addConnection (inId, 1, gain, 1));
    in->setChannelGain (1, 0.25f);

    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (env.process (512));

    EXPECT_LT (distanceFromInput (env, 0, 1.0f), 1.0e-5f);
    EXPECT_LT (distanceFromInput (env, 1, 0.25f), 1.0e-5f);

    // Fewer inputs reported (a port disconnected outside the program): the block stays as
    // it is, wires and all; the missing input plays silence.
    env.gig->setChangedFlag (false);
    reportInputs (env, 1);
    EXPECT_EQ (in->getNumChannels(), 2);
    EXPECT_EQ (in->getConnectionCount (1), 1);
    EXPECT_FALSE (env.gig->hasChangedSinceSaved());

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (env.process (512));

    EXPECT_LT (distanceFromInput (env, 0, 1.0f), 1.0e-5f);
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (1, 0, 512), 0.0f);
    EXPECT_TRUE (boxes.getRequests().empty());

    env.gig->deleteAllRackspaces (true);
}

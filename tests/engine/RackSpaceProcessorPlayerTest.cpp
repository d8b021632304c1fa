#include "EngineTestEnvironment.h"
#include "QuietProcessor.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    /** A block that, whenever the graph plays it, looks at the device's output buffers
        of the block under way, as a reader does that takes them while the block is
        still being played (a JACK client after a late cycle): the loudest sample there. */
    struct DeviceOutputWatcher : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        explicit DeviceOutputWatcher (kvtest::ManualAudioIODevice& d)
            : QuietProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())),
              device (d)
        {
        }

        const juce::String getName() const override   { return "Device output watcher"; }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
        {
            ++blocks;
            const auto& out = device.getLastOutput();

            for (int c = 0; c < out.getNumChannels(); ++c)
                loudest = juce::jmax (loudest, out.getMagnitude (c, 0, out.getNumSamples()));
        }

        kvtest::ManualAudioIODevice& device;
        int blocks = 0;
        float loudest = 0.0f;
    };
}

TEST (RackSpaceProcessorPlayer, TheDeviceOutputsHoldNothingOfTheInputsWhileTheGraphPlays)
{
    // The inputs are a loud sine; the device clears its outputs before each block. A
    // rackspace whose inputs go nowhere, and one that plays them at half level: while
    // the graph plays, the device's outputs hold nothing yet; after the block they hold
    // the rackspace's output.
    struct Case { const char* name; bool wired; float outputPerInput; };
    const Case cases[] = { { "inputs go nowhere", false, 0.0f }, { "inputs through a gain", true, 0.5f } };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);

        kvtest::EngineTestEnvironment env (48000.0, 256);
        auto* device = &env.device();
        device->inputGenerator = [device] (int, float* data, int n)
        {
            const auto start = device->getSamplesProcessed();
            for (int i = 0; i < n; ++i)
                data[i] = 0.5f * (float) std::sin (0.05 * (double) (start + i));
        };

        RackSpace r (env.context(), "Watched");
        auto* watcher = new DeviceOutputWatcher (*device);
        ASSERT_NE (r.addProcessorNode (std::unique_ptr<juce::AudioProcessor> (watcher)), nullptr);

        if (test.wired)
        {
            for (int c = 0; c < 2; ++c)
            {
                ASSERT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), c, r.getState().getAudioOutputNodeId(), c));
                r.getState().getAudioOutputBlock()->setChannelGain (c, test.outputPerInput);
            }
        }

        r.activate (true);

        // Past the rackspace's fade-in and the gains' ramps.
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (env.process (256));

        ASSERT_GT (watcher->blocks, 0) << "the graph never played";
        EXPECT_EQ (watcher->loudest, 0.0f) << "the device's outputs carried the inputs while the graph played";

        const auto& in = device->getLastInput();
        const auto& out = device->getLastOutput();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (out.getSample (c, i), in.getSample (c, i) * test.outputPerInput, 1.0e-5f)
                    << "channel " << c << " sample " << i;

        r.deactivate (true, false);
    }
}

// The latency tester on a manual audio device driven block by block: the pulse, its
// detection on input 1 only, the time-out that reports and activates the rackspaces
// again; the five-run average and its texts, the error boxes, and the device's
// reported latencies.

#include "base/DialogService.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpace.h"
#include "pluginwindows/LatencyMeter.h"
#include "pluginwindows/LatencyTesterComponent.h"

#include "../engine/EngineTestEnvironment.h"
#include "TestEngineContext.h"
#include "MessagePump.h"
#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

namespace
{
    using kvtest::pump;
    using kvtest::pumpUntil;

    // Looks at direct children only. The result is null both when no child has the name and when
    // the first one that has it is no label.
    juce::Label* labelNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::Label*> (child);
        return nullptr;
    }

    /** A device that only reports its format and latencies. */
    struct ReportingDevice : public juce::AudioIODevice
    {
        // Takes plain numbers so that a test can work out the expected milliseconds by hand, and
        // can pass a rate of 0 for a device that is not running.
        ReportingDevice (double rate, int buffer, int inLatency, int outLatency)
            : juce::AudioIODevice ("Reporting", "Test"), sampleRate (rate), bufferSize (buffer),
              inputLatency (inLatency), outputLatency (outLatency) {}

        juce::StringArray getOutputChannelNames() override   { return { "1" }; }
        juce::StringArray getInputChannelNames() override    { return { "1" }; }
        juce::Array<double> getAvailableSampleRates() override   { return { sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override   { return { bufferSize }; }
        int getDefaultBufferSize() override   { return bufferSize; }
        // An empty string is JUCE's sign for success.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override   { return {}; }
        void close() override {}
        bool isOpen() override   { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override   { return true; }
        juce::String getLastError() override   { return {}; }
        int getCurrentBufferSizeSamples() override   { return bufferSize; }
        double getCurrentSampleRate() override   { return sampleRate; }
        int getCurrentBitDepth() override   { return 32; }
        // The 1 is a bit mask: bit 0 is set, so the first channel is active.
        juce::BigInteger getActiveOutputChannels() const override   { return 1; }
        juce::BigInteger getActiveInputChannels() const override   { return 1; }
        int getOutputLatencyInSamples() override   { return outputLatency; }
        int getInputLatencyInSamples() override   { return inputLatency; }

        double sampleRate;
        int bufferSize, inputLatency, outputLatency;
    };

    // Each test starts with the rackspace "Live" switched in and a meter that has not started. The
    // meter's callback collects its reports in results, so a test waits for a time-out by waiting
    // for an entry there.
    struct Meter : public ::testing::Test
    {
        Meter()
        {
            kvtest::catalogueLookAndFeel();
            const int index = env.gig->addNewRackspace ("Live", false);
            env.deliverMessages();
            env.gig->switchToRackspace (index, 0, false, nullptr);
            env.deliverMessages();
            rackspace = env.gig->getCurrentRackspace (false);
        }

        kvtest::EngineTestEnvironment env { 48000.0, 128, 2, 2 };
        RackSpace* rackspace = nullptr;
        std::vector<float> results;
        // Declared after env and results, which it uses: members go in reverse order, so the meter
        // is destroyed before both.
        LatencyMeter meter { env.context(), 1000, [this] (float ms) { results.push_back (ms); } };

        float outputSample (int channel, int sample)   { return env.device().getLastOutput().getSample (channel, sample); }
    };
}

TEST_F (Meter, APulseReturningOnInputOneIsTimedToItsSample)
{
    ASSERT_NE (rackspace, nullptr);
    // Makes sure that the rackspace is playing beforehand, or the check after start() would prove
    // nothing.
    ASSERT_TRUE (rackspace->getPlayback().isPlayerRegistered());

    meter.start();
    EXPECT_TRUE (meter.isMeasuring());
    EXPECT_FALSE (rackspace->getPlayback().isPlayerRegistered()) << "only the pulse sounds while measuring";
    // 128 samples at 48 samples a millisecond are 2.667 ms.
    EXPECT_NEAR (meter.getBufferTimeMs(), 128 / 48.0, 1.0e-9);

    // The first block is the pulse: 0.75 on every output.
    ASSERT_TRUE (env.process (128));
    EXPECT_TRUE (meter.hasSentPulse());
    // First, middle and last sample: the pulse has to fill the block on both outputs.
    for (int channel = 0; channel < 2; ++channel)
        for (int i : { 0, 64, 127 })
            EXPECT_FLOAT_EQ (outputSample (channel, i), LatencyMeter::pulseLevel) << channel << " " << i;

    // It comes back at sample 64 of the next block: half the buffer time is added.
    env.device().inputGenerator = [] (int channel, float* data, int n)
    {
        // Channel 0 is input 1. The step at sample 64 lies 64 / 48 = 1.33 ms into the block, half
        // of the 2.667 ms buffer time.
        for (int i = 0; i < n; ++i)
            data[i] = channel == 0 && i >= 64 ? 1.0f : 0.0f;
    };
    ASSERT_TRUE (env.process (128));
    // Just a lower bound, because the test does not fix how much time passes between its two
    // process() calls.
    EXPECT_GE (meter.getResult(), meter.getBufferTimeMs() / 2.0);
    EXPECT_FLOAT_EQ (outputSample (0, 0), 0.0f) << "later blocks are silent";

    // The time-out reports the result and brings the rackspace back.
    const auto measured = meter.getResult();
    // The callback needs the message loop to run. The result was read before this, so the report
    // can be compared with what the meter had measured by then.
    ASSERT_TRUE (pumpUntil ([this] { return ! results.empty(); }));
    EXPECT_FLOAT_EQ (results[0], (float) measured);
    EXPECT_FALSE (meter.isMeasuring());
    EXPECT_TRUE (rackspace->getPlayback().isPlayerRegistered());
    // The generator still feeds a loud input here, so this also shows that a stopped meter does
    // not react to it.
    ASSERT_TRUE (env.process (128));
    EXPECT_FLOAT_EQ (outputSample (0, 0), 0.0f) << "no pulse once the meter has stopped";
}

// A loud signal on the second input alone must not count as the returning pulse, and the time-out
// must still report, with 0, and bring the rackspace back.
TEST_F (Meter, OnlyInputOneCountsAndNothingDetectedReportsZero)
{
    meter.start();
    ASSERT_TRUE (env.process (128));
    env.device().inputGenerator = [] (int channel, float* data, int n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = channel == 1 ? 1.0f : 0.0f;
    };
    // Two blocks after the pulse give the meter two chances to mistake the second input for the
    // first.
    ASSERT_TRUE (env.process (128));
    ASSERT_TRUE (env.process (128));
    EXPECT_EQ (meter.getResult(), 0.0);

    ASSERT_TRUE (pumpUntil ([this] { return ! results.empty(); }));
    EXPECT_EQ (results[0], 0.0f);
    EXPECT_TRUE (rackspace->getPlayback().isPlayerRegistered());
}

TEST_F (Meter, TheToolAveragesFiveRunsAndSaysWhenNothingCameBack)
{
    LatencyTesterComponent tool (env.context());
    auto* measured = labelNamed (tool, "lblMeasured");
    auto* status = labelNamed (tool, "lblStatus");
    ASSERT_TRUE (measured != nullptr && status != nullptr);
    // The label's text after its first line break: 128 / 48000 s is 2.667 ms, shown as 2.7.
    EXPECT_EQ (labelNamed (tool, "lblInterfaceSettings")->getText().fromFirstOccurrenceOf ("\n", false, false),
               "128 samples @ 48000Hz (2.7ms)");

    struct Case { float run; const char* shown; };
    // Five equal runs have that run as their average, so the cases test the text: 10 shows no
    // decimals and 5.26 is rounded to 5.3.
    for (auto c : { Case { 10.0f, "10ms" }, Case { 5.26f, "5.3ms" } })
    {
        tool.startMeasuring();
        EXPECT_TRUE (status->isVisible());
        // Calls the meter's callback target directly, which spares the test five real time-outs.
        for (int run = 0; run < LatencyTesterComponent::runs; ++run)
            tool.measurementFinished (c.run);
        tool.getMeter().stop();   // the runs above stand in for its time-outs
        EXPECT_EQ (measured->getText(), c.shown);
        EXPECT_FALSE (status->isVisible());
        EXPECT_EQ (tool.getRunsLeft(), 0);
    }

    // A run that found nothing ends the series with the error box.
    DialogService::ScopedHandler answers (0);
    // One good run and then a zero: the series ends at once, with the remaining runs dropped and
    // no average over what there was.
    tool.startMeasuring();
    tool.measurementFinished (10.0f);
    tool.measurementFinished (0.0f);
    EXPECT_EQ (tool.getRunsLeft(), 0);
    // Here the box may arrive through the message loop, so the test pumps until the handler has
    // seen it.
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.getRequests().empty(); }));
    EXPECT_EQ (answers.getRequests()[0].title, "Error");
    EXPECT_TRUE (answers.getRequests()[0].message.startsWith ("No signal detected."));
    tool.getMeter().stop();
}

TEST (LatencyTester, WithoutInputsNothingStarts)
{
    kvtest::catalogueLookAndFeel();
    // Zero inputs and two outputs. Declared before the engine, which holds a pointer to its device
    // manager.
    kvtest::ManualAudioSetup outputsOnly (48000.0, 128, 0, 2);
    kvtest::TestEngineContext::Pieces pieces;
    pieces.deviceManager = &outputsOnly.deviceManager;
    kvtest::TestEngineContext engine (pieces);
    LatencyTesterComponent tool (engine.context());
    DialogService::ScopedHandler answers (0);
    tool.startMeasuring();
    // No pumping in between: the refusal has to ask for its box within startMeasuring() itself.
    ASSERT_EQ (answers.getRequests().size(), 1u);
    EXPECT_EQ (answers.getRequests()[0].title, "Cannot perform measurement");
    EXPECT_FALSE (tool.getMeter().isMeasuring());
}

TEST (LatencyTester, ReportedLatenciesAreRoundedToATenth)
{
    ReportingDevice device (48000.0, 256, 64, 128);
    // 256 samples at 48 a millisecond are 5.333 ms, rounded to 5.3.
    EXPECT_FLOAT_EQ (LatencyTesterComponent::getDeviceBufferLatencyMs (&device), 5.3f);
    // With true the result is the input's own 64 / 48 = 1.333 ms, without the buffer.
    EXPECT_FLOAT_EQ (LatencyTesterComponent::getDeviceInputLatencyMs (&device, true), 1.3f);
    // The parts are rounded before they are added: 1.3 + 5.3 = 6.6, where rounding the sum of
    // 6.667 would give 6.7.
    EXPECT_FLOAT_EQ (LatencyTesterComponent::getDeviceInputLatencyMs (&device, false), 6.6f);
    // 128 / 48 = 2.667 rounds to 2.7, and 2.7 + 5.3 = 8.0.
    EXPECT_FLOAT_EQ (LatencyTesterComponent::getDeviceOutputLatencyMs (&device, false), 8.0f);
    EXPECT_EQ (LatencyTesterComponent::getDeviceInputLatencyMs (nullptr, false), 0.0f);

    // A rate of 0 must give 0 and not a division by zero.
    ReportingDevice stopped (0.0, 256, 64, 128);
    EXPECT_EQ (LatencyTesterComponent::getDeviceInputLatencyMs (&stopped, false), 0.0f);
    EXPECT_EQ (LatencyTesterComponent::getDeviceBufferLatencyMs (&stopped), 0.0f);

    struct Case { double x; const char* text; };
    // Up to six significant digits without trailing zeros: 10.0 gives "10" and 2.666666666 gives
    // "2.66667".
    for (auto c : { Case { 10.0, "10" }, Case { 5.3, "5.3" }, Case { 48000.0, "48000" }, Case { 2.666666666, "2.66667" } })
        EXPECT_EQ (LatencyTesterComponent::formatNumber (c.x), c.text);
    // Halves go up: 5.25 x 10 = 52.5 becomes 53, so 5.3, while 52.4 becomes 52.
    EXPECT_DOUBLE_EQ (LatencyTesterComponent::roundToTenth (5.25), 5.3);
    EXPECT_DOUBLE_EQ (LatencyTesterComponent::roundToTenth (5.24), 5.2);
}

// The latency tool on a private JACK server: the application's own first output port
// is wired to its first input port, and the tool measures that loop-back five times.
// Pictures of the tool idle, measuring and done.

#include "GlobalsOnJack.h"

#include "base/ProcessLauncher.h"
#include "pluginwindows/LatencyTesterComponent.h"

#include "Screenshot.h"
#include "WidgetLookDoubles.h"

namespace
{
struct LatencyToolOnJack : public kvtest::GlobalsOnJack
{
    /** The client's audio ports of one direction, as jack_lsp lists them. */
    static juce::StringArray ownPorts (const juce::String& client, bool outputs)
    {
        const auto listing = ProcessLauncher::run ({ "jack_lsp", "-p", "-t" }, 10000).output;
        juce::StringArray ports;
        juce::String name, details;

        auto take = [&]
        {
            if (name.startsWith (client + ":") && details.contains ("audio") && details.contains (outputs ? "output" : "input"))
                ports.add (name);
        };

        for (auto& line : juce::StringArray::fromLines (listing))
        {
            if (line.startsWithChar ('\t') || line.startsWithChar (' '))
            {
                details << line << "\n";
                continue;
            }

            take();
            name = line.trim();
            details = {};
        }

        take();
        return ports;
    }
};
} // namespace

TEST_F (LatencyToolOnJack, TheLoopBackOfTheApplicationsOwnPortsIsMeasured)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    kvtest::catalogueLookAndFeel();
    auto& devices = g->getDeviceManager();
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_GT (device->getActiveInputChannels().countNumberOfSetBits(), 0);
    ASSERT_GT (device->getActiveOutputChannels().countNumberOfSetBits(), 0);

    const auto outputs = ownPorts ("Korvane", true);
    const auto inputs = ownPorts ("Korvane", false);
    ASSERT_FALSE (outputs.isEmpty()) << ProcessLauncher::run ({ "jack_lsp", "-p" }, 10000).output;
    ASSERT_FALSE (inputs.isEmpty());
    // What start-up posted has run (a device restart would drop the connection).
    settle();
    ASSERT_EQ (ProcessLauncher::run ({ "jack_connect", outputs[0], inputs[0] }, 10000).exitCode, 0);

    LatencyTesterComponent tool (g->getEngineContext());
    kvtest::saveScreenshot (tool, "latency-tool-idle");

    tool.startMeasuring();
    ASSERT_EQ (tool.getRunsLeft(), LatencyTesterComponent::runs);
    kvtest::saveScreenshot (tool, "latency-tool-measuring");

    ASSERT_TRUE (pumpUntil ([&] { return tool.getRunsLeft() == 0; }));
    const auto bufferMs = LatencyTesterComponent::getDeviceBufferLatencyMs (device);
    RecordProperty ("averageMs", juce::String (tool.getAverage()).toStdString());
    RecordProperty ("bufferMs", juce::String (bufferMs).toStdString());
    EXPECT_GT (tool.getAverage(), 0.0f) << "the pulse did not come back; connections:\n"
                                        << ProcessLauncher::run ({ "jack_lsp", "-c" }, 10000).output;
    EXPECT_LT (tool.getAverage(), 1000.0f);
    kvtest::saveScreenshot (tool, "latency-tool-done");
}

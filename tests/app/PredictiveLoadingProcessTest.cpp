// The application as its own process on a private JACK server with the dummy backend,
// playing a gig of twelve rackspaces of Debian's 3BandEQ and MVerb with predictive
// loading on and at most three rackspaces loaded. Switches over OSC (on the program's
// OSC thread) land on neighbours that are already loaded and on far rackspaces that
// are not: every switch ends with the target's own plug-in answering for its block
// ("/fx/GetParam" with the value that rackspace stored), never with its placeholder.

#include "../engine/GigFileBuilder.h"

#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
constexpr int numRackspaces = 12;

/** The value each rackspace's block stores for its first parameter. */
float storedValue (int rackspace)   { return 0.05f + 0.07f * (float) rackspace; }

struct PredictiveLoadingProcess : public kvtest::KorvaneShowOnJack
{
    PredictiveLoadingProcess()
        : KorvaneShowOnJack ("Predictive Show",
                             "<VALUE name=\"dynamicLoading\" val=\"1\"/>"
                             "<VALUE name=\"dynamicMaxRackspaces\" val=\"3\"/>")
    {}

    /** Twelve rackspaces, each with one plug-in (handle "fx", OSC on) wired between
        the audio blocks, its first parameter at a value of its own. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;

        for (int i = 0; i < numRackspaces; ++i)
        {
            auto* rack = builder.addRackspace ("Song " + juce::String (i + 1));
            const auto* file = i % 2 == 0 ? "/usr/lib/vst/3BandEQ-vst.so" : "/usr/lib/vst/MVerb-vst.so";
            const auto id = (juce::uint32) rack->addPlugin (kvtest::vstDescription (file));
            ASSERT_GT (id, 0u) << file;
            ASSERT_TRUE (rack->setNodeHandleName (id, "fx"));
            rack->setNodeOSCEnabled (id, "fx", true);
            rack->getProcessorForNode (id)->getParameters()[0]->setValueNotifyingHost (storedValue (i));
            rack->addConnection (rack->audioInputNodeId, 0, id, 0);
            rack->addConnection (id, 0, rack->audioOutputNodeId, 0);
            rack->addConnection (id, 1, rack->audioOutputNodeId, 1);
        }

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void switchTo (int rackspace)
    {
        const juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), "/Korvane/SwitchToRackSpace",
                                       "i", juce::String (rackspace) };
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << result.output;
    }

    /** True when the current rackspace's block answers with the rackspace's value
        within the time (a placeholder has no parameter to answer with). */
    bool plays (int rackspace, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        do
        {
            if (std::abs (parameter ("fx", 0) - storedValue (rackspace)) < 0.01f)
                return true;
        }
        while (juce::Time::getMillisecondCounter() < deadline);

        return false;
    }
};
} // namespace

TEST_F (PredictiveLoadingProcess, EverySwitchEndsOnTheTargetsOwnPlugInNeverOnItsPlaceholder)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    ASSERT_TRUE (plays (0, 10000)) << "the gig opens on its first rackspace";

    // A neighbour is loaded before the switch; a far rackspace is loaded as soon as the
    // switch has handed it to the message thread.
    struct Step { int target; bool neighbour; };

    for (auto step : { Step { 1, true }, Step { 2, true }, Step { 9, false }, Step { 8, true },
                       Step { 3, false }, Step { 11, false }, Step { 0, false } })
    {
        // Predictive loading settles: a second after the switch, then one step each.
        juce::Thread::sleep (3000);
        switchTo (step.target);
        EXPECT_TRUE (plays (step.target, step.neighbour ? 1500 : 8000)) << "rackspace " << step.target;
    }

    EXPECT_FALSE (log().contains ("crash")) << log();
    quit (*app);
}

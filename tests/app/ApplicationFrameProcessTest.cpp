// The application frame seen from outside, as a performer meets it: the program runs
// as its own process on a private JACK server (dummy backend) under the test's display;
// windows are found, keys held and typed through tools/kvxwin.

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

struct ApplicationFrameProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    juce::File logFile() const       { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::File optionsFile() const   { return home.getOptionsFolder().getChildFile ("Korvane.settings"); }

    bool windowShows (kvtest::KorvaneProcess& app, const juce::String& title, int timeoutMs = kvtest::failureLimitMs) const
    {
        return kvtest::windowTool ({ "wait", title, juce::String (timeoutMs), juce::String (app.getPid()) }).exitCode == 0;
    }

    int countWindows (kvtest::KorvaneProcess& app, const juce::String& title) const
    {
        return kvtest::windowTool ({ "count", title, juce::String (app.getPid()) }).output.trim().getIntValue();
    }

    ::testing::AssertionResult closeAndWait (kvtest::KorvaneProcess& app, const juce::String& title)
    {
        kvtest::windowTool ({ "close", title, juce::String (app.getPid()) });
        if (! app.waitForExit (30000))
            return ::testing::AssertionFailure() << "still running after its window was closed";
        return ::testing::AssertionSuccess();
    }
};
} // namespace

TEST_F (ApplicationFrameProcess, AGigThatFailsToLoadShowsItsErrorBox)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = folder.get().getChildFile ("Broken Set.gig");
    ASSERT_TRUE (gig.replaceWithText ("this is not a gig"));

    // Boxes stay on screen: the error box is found by its title.
    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    EXPECT_TRUE (windowShows (app, "Loading failed")) << app.getStderr() << logFile().loadFileAsString();
    EXPECT_TRUE (kvtest::logOfProcess (logFile(), app).contains ("Gig file not opened"));

    // Answered (with the box that says no plug-in is known yet, whichever is in front),
    // the boxes go and the program runs on.
    for (int attempt = 0; attempt < 20 && countWindows (app, "Loading failed") + countWindows (app, "No plugins found") > 0; ++attempt)
    {
        for (auto* title : { "No plugins found", "Loading failed" })
            if (countWindows (app, title) > 0)
                kvtest::windowTool ({ "key", title, "Return", juce::String (app.getPid()) });
        juce::Thread::sleep (300);
    }
    EXPECT_EQ (countWindows (app, "Loading failed"), 0);
    EXPECT_TRUE (app.isRunning());
}

TEST_F (ApplicationFrameProcess, ShiftHeldAtStartShowsTheStartupOptionsAndTheOptionsFileKeepsItsBytes)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    // A first run writes the options file the second run starts from.
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_EQ (kvtest::waitForStartup (app, logFile(), "Untitled"), "");
        ASSERT_TRUE (closeAndWait (app, "Untitled"));
    }
    ASSERT_TRUE (optionsFile().existsAsFile());
    const auto before = bytesOf (optionsFile());

    // Shift is down (held through the X server) while the program starts, and goes up
    // once the dialog shows; the dialog stays on screen until answered.
    env.remove ("KV_DIALOG_ANSWER");
    std::thread shift ([] { kvtest::runTool ("kvxwin", { "hold", "shift", "60000", "Temporary Startup Options" }, 90000); });
    kvtest::KorvaneProcess app ({}, env);
    const bool shown = windowShows (app, "Temporary Startup Options");
    shift.join();
    ASSERT_TRUE (shown) << app.getStderr();

    EXPECT_EQ (bytesOf (optionsFile()), before) << "the dialog changes nothing in the options file";

    // OK: the start-up goes on.
    for (int attempt = 0; attempt < 10 && countWindows (app, "Temporary Startup Options") > 0; ++attempt)
    {
        kvtest::windowTool ({ "key", "Temporary Startup Options", "Return", juce::String (app.getPid()) });
        juce::Thread::sleep (500);
    }
    EXPECT_EQ (countWindows (app, "Temporary Startup Options"), 0);
    EXPECT_EQ (bytesOf (optionsFile()), before);
}

TEST_F (ApplicationFrameProcess, TooltipsShowUnlessTheyAreTurnedOff)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    // The pointer rests on the panels button of the top bar (below the menu bar) and
    // moves a little now and then, as a hand would; true once a tip window shows.
    auto tipShowsOverTheTopBar = [&] (kvtest::KorvaneProcess& app)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 8000;
        for (int step = 0; juce::Time::getMillisecondCounter() < deadline; ++step)
        {
            kvtest::windowTool ({ "move", "Untitled", juce::String (80 + step % 3), juce::String (50 + (step / 3) % 3 * 4),
                                  juce::String (app.getPid()) });
            for (int i = 0; i < 15; ++i)
            {
                if (countWindows (app, "tooltip") > 0)
                    return true;
                juce::Thread::sleep (100);
            }
        }
        return false;
    };

    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_EQ (kvtest::waitForStartup (app, logFile(), "Untitled"), "");
        EXPECT_TRUE (tipShowsOverTheTopBar (app)) << "no tip shows where the test looks for one";
        ASSERT_TRUE (closeAndWait (app, "Untitled"));
    }

    // Turned off in the options, none appears.
    auto options = juce::XmlDocument::parse (optionsFile());
    ASSERT_NE (options, nullptr);
    auto* value = options->getChildByAttribute ("name", "disableAllTooktips");
    if (value == nullptr)
    {
        value = options->createNewChildElement ("VALUE");
        value->setAttribute ("name", "disableAllTooktips");
    }
    value->setAttribute ("val", "1");
    ASSERT_TRUE (options->writeTo (optionsFile()));

    kvtest::KorvaneProcess app ({}, env);
    ASSERT_EQ (kvtest::waitForStartup (app, logFile(), "Untitled"), "");
    EXPECT_FALSE (tipShowsOverTheTopBar (app)) << "a tip shows with tooltips turned off";
    EXPECT_TRUE (closeAndWait (app, "Untitled"));
}

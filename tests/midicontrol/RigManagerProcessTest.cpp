// The Rig Manager in the running program: Ctrl+R on the main window opens it, and a
// window without changes closes without a question, leaving the program running.

#include "../engine/GigFileBuilder.h"

#include "../app/KorvaneShowOnJack.h"

#include <gtest/gtest.h>

namespace
{
struct RigManagerProcess : public kvtest::KorvaneShowOnJack
{
    RigManagerProcess() : KorvaneShowOnJack ("Rig Show") {}

    void window (const juce::StringArray& args)   { kvtest::windowTool (args); }
};
} // namespace

TEST_F (RigManagerProcess, CtrlROpensTheWindowAndAnUnchangedWindowClosesWithoutAsking)
{
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("Keys");
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    // Real boxes: a question on closing would stay on screen and be seen.
    auto app = startAnsweringTheNotice();
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());

    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        window ({ "key", title, "ctrl+r", pid });
        return kvtest::holdsWithin ([&] { return kvtest::countWindows (*app, "Rig Manager") > 0; }, 4000);
    })) << app->getStderr() << log();
    if (kvtest::screenshotsWanted())
    {
        juce::Thread::sleep (800);   // for the picture only: the window drawn
        kvtest::rootScreenshot ("rig-manager-process-window");
    }

    window ({ "close", "Rig Manager", pid });
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Rig Manager") == 0; }))
        << "the window stayed open";
    juce::Thread::sleep (500);   // a question that must not come has no sign to wait for
    EXPECT_EQ (kvtest::countWindows (*app, "Are you sure?"), 0) << "nothing changed, so nothing is asked";
    EXPECT_TRUE (app->isRunning());

    quit (*app);
}

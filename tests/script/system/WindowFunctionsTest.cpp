// The main window from a script: without one the functions do nothing; with one the
// changes arrive through the message loop after the script's own reads.
#include "ScriptOwnerHarness.h"
#include "mainwindow/MainWindow.h"

#include "MessagePump.h"
#include "ScriptThreadWait.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "script/vm/ScriptCallbackScheduler.h"

using namespace kvtest;

namespace
{
// Compiles the body as a gig script's Initialization section and returns what it logged, lines
// joined with "|", so two prints of a and b give "a|b".
juce::String runInGig (const juce::String& body)
{
    // Declared before the owner so that it is destroyed after it.
    ScriptLogCapture log;
    ScriptCallbackScheduler scheduler;
    TestScriptOwner gig (ScriptOwnerKind::gigScript, "Gig");
    const auto result = gig.compileSource ("Initialization\n" + body + "\nEnd\n");
    EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // The script thread is waited for first, then the message loop gets a short turn, before the
    // log is read.
    waitForScriptThread();
    pump (20);
    return log.getLines().joinIntoString ("|");
}
} // namespace

TEST (WindowFunctions, WithoutAMainWindowNothingHappens)
{
    // The state is printed in front of "done", so the exact match also proves that it is an empty
    // string without a window.
    EXPECT_EQ (runInGig ("KVWindowVisible(true) KVWindowToFront() SetKVWindowFullScreen(true) SetKVWindowState(\"fs 1 2 3 4\")\n"
                         "Print(GetKVWindowState() + \"done\")"),
               "done");
    pump (50);
}

// The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for.
TEST (WindowFunctions, DISABLED_ChangesArriveThroughTheMessageLoop)
{
    MainWindow window;
    window.setVisible (true);
    pump (50);

    runInGig ("KVWindowVisible(0)");
    EXPECT_TRUE (pumpUntil ([&] { return ! window.isVisible(); }, 2000));
    // 2 shows the window just as true would: a value other than 0 and 1 is accepted.
    runInGig ("KVWindowVisible(2)");
    EXPECT_TRUE (pumpUntil ([&] { return window.isVisible(); }, 2000));

    const auto before = window.getWindowStateAsString();
    EXPECT_EQ (runInGig ("Print(GetKVWindowState())"), before);

    runInGig ("SetKVWindowKioskMode(true)");
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getKioskModeComponent() != nullptr; }, 2000));
    runInGig ("SetKVWindowKioskMode(false)");
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getKioskModeComponent() == nullptr; }, 2000));
}

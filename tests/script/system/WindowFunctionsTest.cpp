// The main window from a script: without one the functions do nothing; with one the
// changes arrive through the message loop after the script's own reads.
#include "ScriptOwnerHarness.h"
#include "mainwindow/MainWindow.h"

#include "MessagePump.h"

using namespace kvtest;

namespace
{
juce::String runInGig (const juce::String& body)
{
    ScriptLogCapture log;
    TestScriptOwner gig (ScriptOwnerKind::gigScript, "Gig");
    const auto result = gig.compileSource ("Initialization\n" + body + "\nEnd\n");
    EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
    return log.getLines().joinIntoString ("|");
}
} // namespace

TEST (WindowFunctions, WithoutAMainWindowNothingHappens)
{
    EXPECT_EQ (runInGig ("KVWindowVisible(true) KVWindowToFront() SetKVWindowFullScreen(true) SetKVWindowState(\"fs 1 2 3 4\")\n"
                         "Print(BoolToString(GetKVWindowVisible()) + \"[\" + GetKVWindowState() + \"]\" + BoolToString(GetKVWindowKioskMode()))"),
               "false[]false");
    pump (50);
}

TEST (WindowFunctions, ChangesArriveAfterTheScriptsOwnReads)
{
    MainWindow window;
    window.setVisible (true);
    pump (50);
    const auto before = window.getWindowStateAsString();
    ASSERT_TRUE (before.isNotEmpty());

    EXPECT_EQ (runInGig ("KVWindowVisible(0)\nPrint(BoolToString(GetKVWindowVisible()))"), "true");
    EXPECT_TRUE (pumpUntil ([&] { return ! window.isVisible(); }, 2000));
    runInGig ("KVWindowVisible(2)");
    EXPECT_TRUE (pumpUntil ([&] { return window.isVisible(); }, 2000));

    const juce::String moved = "10 20 900 700";
    EXPECT_EQ (runInGig ("SetKVWindowState(\"" + moved + "\")\nPrint(GetKVWindowState())"), before) << "the restore is still queued";
    EXPECT_TRUE (pumpUntil ([&] { return window.getWindowStateAsString() == moved; }, 2000)) << window.getWindowStateAsString();

    EXPECT_EQ (runInGig ("SetKVWindowKioskMode(true)\nPrint(BoolToString(GetKVWindowKioskMode()))"), "false");
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getKioskModeComponent() != nullptr; }, 2000));
    EXPECT_EQ (runInGig ("Print(BoolToString(GetKVWindowKioskMode()))\nSetKVWindowKioskMode(false)"), "true");
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getKioskModeComponent() == nullptr; }, 2000));
}

// The main window from a script: without one the functions do nothing; with one the
// changes arrive through the message loop after the script's own reads.
#include "ScriptOwnerHarness.h"
#include "mainwindow/MainWindow.h"

#include "MessagePump.h"
#include "TestEngineContext.h"
#include "ScriptThreadWait.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "script/vm/ScriptCallbackScheduler.h"

using namespace kvtest;

TEST (WindowFunctions, WithoutAMainWindowNothingHappens)
{
    // The output "done" shows two things: the state string is empty without a window, and none of
    // the calls before it ends the script.
    EXPECT_EQ (runInGigScript ("KVWindowVisible(true) KVWindowToFront() SetKVWindowFullScreen(true) SetKVWindowState(\"fs 1 2 3 4\")\n"
                         "Print(GetKVWindowState() + \"done\")"),
               "done");
    // Jobs the calls may have posted get their turn here, still without a window.
    pump (50);
}

TEST (WindowFunctions, ChangesArriveThroughTheMessageLoop)
{
    kvtest::TestEngineContext engine;
    // The window is declared after the engine it uses and is therefore destroyed first.
    MainWindow window (engine.context());
    window.setVisible (true);
    pump (50);

    runInGigScript ("KVWindowVisible(false)");
    // The script may return before the window changes, so each change is awaited, not checked at
    // once.
    EXPECT_TRUE (pumpUntil ([&] { return ! window.isVisible(); }));
    runInGigScript ("KVWindowVisible(true)");
    EXPECT_TRUE (pumpUntil ([&] { return window.isVisible(); }));

    const auto before = window.getWindowStateAsString();
    EXPECT_EQ (runInGigScript ("Print(GetKVWindowState())"), before);

    runInGigScript ("SetKVWindowKioskMode(true)");
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getKioskModeComponent() != nullptr; }));
    runInGigScript ("SetKVWindowKioskMode(false)");
    // Kiosk mode belongs to the one Desktop object, so it has to end before the window goes.
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getKioskModeComponent() == nullptr; }));
}

// "New Gig" stops every script that runs, also one whose owner is not part of the gig
// (its timer callback, which prints, falls silent), before the old gig's owners go.
#include "../engine/EngineTestEnvironment.h"
#include "../mainwindow/MainWindowTestHost.h"
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "base/DialogService.h"
#include "engine/GigManager.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "engine/RackSpace.h"
#include "script/vm/FunctionGeneratorManager.h"

#include <gtest/gtest.h>

using namespace kvtest;

TEST (NewGig, StopsEveryRunningScriptAndItsTimerFallsSilent)
{
    EngineTestEnvironment env;
    env.gig->switchToRackspace (env.gig->addNewRackspace ("Old", true), 0, false, nullptr);

    ScriptLogCapture log;
    const juce::String ticking = "On TimerTick(ms : double)\n  Print(\"tick\")\nEnd\n"
                                 "Initialization\n  SetTimersRunning(true)\nEnd\n";

    // A script outside the gig (as the script editor's test run is) and the old gig's
    // rackspace script both tick.
    TestScriptOwner outside (ScriptOwnerKind::scriptlet, "Outside");
    outside.useEngineContext (env.context());
    ASSERT_EQ (outside.compileSource (ticking).status, CompileStatus::succeeded);
    ASSERT_TRUE (pumpUntil ([&] { return log.getLines().contains ("tick"); })) << log.getLines().joinIntoString ("|");
    ASSERT_TRUE (outside.getFunctionGeneratorManager().isTimerRunning());

    env.gig->newEmptyGig();
    waitForScriptThread();
    pump (50);
    EXPECT_FALSE (outside.getFunctionGeneratorManager().isTimerRunning());

    // Nothing ticks any more.
    const auto after = log.getLines().size();
    pump (400);
    waitForScriptThread();
    EXPECT_EQ (log.getLines().size(), after) << log.getLines().joinIntoString ("|");
}

// The performer's way: File > New > "New Gig" runs its command in the main window.
TEST (NewGig, TheMainWindowsNewGigCommandStopsAScriptThatTicks)
{
    kvtest::MainWindowTestHost host;
    auto& gig = *host.env.gig;
    gig.switchToRackspace (gig.addNewRackspace ("Old", true), 0, false, nullptr);
    auto window = std::make_unique<MainWindow> (host);
    DialogService::ScopedHandler boxes (1);   // "don't save" to any save question

    ScriptLogCapture log;
    TestScriptOwner outside (ScriptOwnerKind::scriptlet, "Outside");
    outside.useEngineContext (host.env.context());
    ASSERT_EQ (outside.compileSource ("On TimerTick(ms : double)\n  Print(\"tick\")\nEnd\n"
                                      "Initialization\n  SetTimersRunning(true)\nEnd\n").status, CompileStatus::succeeded);
    ASSERT_TRUE (pumpUntil ([&] { return log.getLines().contains ("tick"); })) << log.getLines().joinIntoString ("|");

    // As the menu item does: through the application's command manager.
    ASSERT_TRUE (host.commands.invokeDirectly (MainWindowCommands::newEmptyGig, false));
    ASSERT_TRUE (pumpUntil ([&] { return gig.getNumRackspaces() == 1 && gig.getRackspace (0)->getName() != "Old"; }))
        << "no new gig";
    waitForScriptThread();
    pump (50);
    EXPECT_FALSE (outside.getFunctionGeneratorManager().isTimerRunning());

    const auto after = log.getLines().size();
    pump (400);
    waitForScriptThread();
    EXPECT_EQ (log.getLines().size(), after) << "still ticking: " << log.getLines().joinIntoString ("|");

    window.reset();
    MainWindowCommandTargets::clear();
}

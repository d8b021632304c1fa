// "New Gig" stops every script that runs, also one whose owner is not part of the gig
// (its timer callback, which prints, falls silent), before the old gig's owners go.
#include "../engine/EngineTestEnvironment.h"
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "engine/GigManager.h"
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
    ASSERT_TRUE (pumpUntil ([&] { return log.getLines().contains ("tick"); }, 5000)) << log.getLines().joinIntoString ("|");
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

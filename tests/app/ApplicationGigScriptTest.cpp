// The application's gig script reaches the gig through the engine context it is handed
// at start-up, and says so when something uses it before.
#include "../engine/EngineTestEnvironment.h"
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "app/ApplicationGigScript.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kvtest;

TEST (ApplicationGigScript, ItsFunctionsReachTheGigOfTheContextItWasHanded)
{
    EngineTestEnvironment env;
    for (auto* name : { "Piano", "Strings" })
        env.gig->addNewRackspace (name, true);
    env.gig->switchToRackspace (1, 0, false, nullptr);

    ApplicationGigScript script;
    script.attachContext (env.context());
    ASSERT_EQ (script.findEngineContext(), &env.context());

    ScriptLogCapture log;
    script.setSource ("Initialization\n"
                      "Print(IntToString(GetRackspaceCount()) + \" \" + IntToString(GetCurrentRackspaceIndex()) + \" \" + GetRackspaceNameAtIndex(0))\n"
                      "End\n");
    KVScriptManager::CompileResult result;
    script.compile (result, true);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    waitForScriptThread();
    pump (20);

    EXPECT_EQ (log.getLines().joinIntoString ("|"), "2 1 Piano");
}

TEST (ApplicationGigScript, UsedBeforeItsContextIsAttachedItThrowsNamingTheGigScript)
{
    ApplicationGigScript script;

    try
    {
        script.findEngineContext();
        FAIL() << "no context was attached";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_TRUE (juce::String (e.what()).contains ("gig script")) << e.what();
    }
}

// The application's gig script reaches the gig through the engine context it is handed
// at start-up, and says so when something uses it before.
#include "../engine/EngineTestEnvironment.h"
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "app/ApplicationGigScript.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kvtest;

// Checks that script functions answer from the gig in the attached context, by comparing one
// printed line with the gig built here.
TEST (ApplicationGigScript, ItsFunctionsReachTheGigOfTheContextItWasHanded)
{
    EngineTestEnvironment env;
    for (auto* name : { "Piano", "Strings" })
        env.gig->addNewRackspace (name, true);
    // Index 1 is made current so that the printed index differs from the 0 of the first rackspace,
    // whose name is printed too.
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
    // The output is read only after the script thread has been waited for and messages pumped;
    // reading the log straight after compile() could find it still empty.
    waitForScriptThread();
    pump (20);

    // Two rackspaces, current index 1, and the name at index 0.
    EXPECT_EQ (log.getLines().joinIntoString ("|"), "2 1 Piano");
}

TEST (ApplicationGigScript, ItsRackspaceFunctionsWorkOnTheRackspaceThePaneShows)
{
    EngineTestEnvironment env;
    for (auto* name : { "Piano", "Strings" })
        env.gig->addNewRackspace (name, true);
    env.gig->switchToRackspace (1, 0, false, nullptr);
    // The global rackspace has to exist before the second run selects it and the test reads its
    // name.
    env.gig->recreateGlobalRackspace (-1);
    ASSERT_NE (env.gig->getGlobalRackspace(), nullptr);

    ApplicationGigScript script;
    // Without a context this call gives null, whereas findEngineContext() throws.
    EXPECT_EQ (script.getOwningRackSpace(), nullptr) << "no context yet";
    script.attachContext (env.context());

    ScriptLogCapture log;
    script.setSource ("Initialization\n"
                      "Print(GetRackspaceName())\n"
                      "End\n");
    // Each call compiles the same source again, so Initialization runs again and adds one line to
    // the log.
    const auto run = [&]
    {
        KVScriptManager::CompileResult result;
        script.compile (result, true);
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        waitForScriptThread();
        pump (20);
    };

    // The current rackspace; then the global one while the pane shows it.
    run();
    env.gig->globalRackspaceSelected = true;
    run();
    // Cleared again so that the last check finds the script back on the current rackspace.
    env.gig->globalRackspaceSelected = false;

    // One line per run: the first from before the flag was set, the second from while it was set.
    ASSERT_EQ (log.getLines().size(), 2) << log.getLines().joinIntoString ("|");
    EXPECT_EQ (log.getLines()[0], "Strings");
    EXPECT_EQ (log.getLines()[1], env.gig->getGlobalRackspace()->getName());
    EXPECT_EQ (script.getOwningRackSpace(), env.gig->getCurrentRackspace (false));
}

TEST (ApplicationGigScript, UsedBeforeItsContextIsAttachedItThrowsNamingTheGigScript)
{
    ApplicationGigScript script;

    try
    {
        script.findEngineContext();
        // Reached only if the call returns; an exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "no context was attached";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_TRUE (juce::String (e.what()).contains ("gig script")) << e.what();
    }
}

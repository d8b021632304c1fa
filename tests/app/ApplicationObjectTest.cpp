// The application object run in the test process: its command line, the named
// instance's first start, "-nosave", the start-up gig and files from later starts.
// (Quitting ends the message loop for good, so the tests stop at prepareForQuit().)

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/PlatformFolders.h"
#include "engine/GigManager.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"

#include "../ui/UiTestSupport.h"
#include "JackServer.h"
#include "TempFolder.h"
#include "WaitLimit.h"

#include <gtest/gtest.h>

namespace
{
// Runs the application object inside the test process, against a JACK server and a temporary
// folder that the fixture owns. A test may write an options file first, then calls start(), which
// returns before start-up has completed; waitForStartup() pumps the message loop until the main
// window reports that it has. Message boxes go to a replaceable function, so a test can both
// answer them and record them. Later starts are simulated by calling anotherInstanceStarted() on
// the same object. The destructor shuts the application down and resets the globals, so the next
// test in the process can start another.
struct ApplicationObject : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TempFolder temp;
    std::unique_ptr<TheVantorApplication> app;
    // A test may assign another function here at any moment, even with the application running.
    // The default accepts one known title and turns any other box into a test failure. The
    // returned number picks the answer, as in the save question below, where 2 cancels.
    std::function<int (const DialogService::Request&)> answer = [] (const DialogService::Request& r)
    {
        // Start-up says so when no plug-in is known (none was scanned here).
        if (r.title != "No plugins found")
            ADD_FAILURE() << "unexpected box: " << r.title << ": " << r.message;
        return 0;
    };
    // Looks up "answer" at the time of the call, so a newly assigned function takes effect without
    // installing another handler. Being declared after "answer", the handler is destroyed before
    // it.
    DialogService::ScopedHandler dialogs { [this] (const DialogService::Request& r) { return answer (r); } };

    ApplicationObject()
    {
        // Deletes the whole options folder this process uses, so values saved by an earlier test
        // can't reach this one. It has to happen before writeOptions().
        PlatformFolders::getOptionsFolder().deleteRecursively();
    }

    ~ApplicationObject() override
    {
        // Shut down here, not through member destruction: the JACK server and the dialog handler
        // still exist while the destructor's body runs. It does nothing if the test has already
        // called finish().
        finish();
        Globals::resetAfterShutdownForTesting();
    }

    // False means either that there is no JACK server, which is also reported as a failure, or
    // that initialise() left no Globals instance. True does not mean that start-up is complete, so
    // state that exists only before completion, such as the pending gig, can be checked straight
    // afterwards.
    bool start (const juce::String& commandLine)
    {
        if (! jack.isRunning())
        {
            ADD_FAILURE() << "no JACK server: " << jack.getError();
            return false;
        }
        app = std::make_unique<TheVantorApplication>();
        app->initialise (commandLine);
        return Globals::getInstanceIfExists() != nullptr;
    }

    // Start-up goes on in messages on this same thread, so the wait has to run the loop in short
    // slices instead of sleeping. After the limit it gives up and returns false.
    bool waitForStartup()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto* w = app->getMainWindow(); w != nullptr && w->isStartupComplete())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return false;
    }

    // Keeps the order prepareForQuit(), shutdown(), destruction. Leaving "app" null makes a second
    // call harmless, which matters because the destructor calls this too.
    void finish()
    {
        if (app != nullptr)
        {
            app->prepareForQuit();
            app->shutdown();
            app.reset();
        }
    }

    // Replaces the complete file, so it must run before start() for the application to see the
    // values. The suffix is "settings" for the default instance or the instance's name: "Stage"
    // gives "Korvane.Stage". The values go in as raw XML and must already be escaped.
    static void writeOptions (const juce::String& suffix, const juce::String& values)
    {
        PlatformFolders::getOptionsFolder().createDirectory();
        PlatformFolders::getOptionsFolder().getChildFile ("Korvane." + suffix)
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n");
    }

    // Asks the running application's properties, so it needs a successful start(). The default
    // text tells a removed key from one that is present but empty: after a reset,
    // "variationMidiUp" gives "" while "listWindowPos" gives "(absent)".
    static juce::String value (const juce::String& key, const juce::String& missing = "(absent)")
    {
        return getAppProperties().getPropertiesFile()->getValue (key, missing);
    }
};
} // namespace

TEST_F (ApplicationObject, TheFirstStartOfANamedInstanceResetsItsCopiedOptions)
{
    // Options as copied from the instance that launched this one.
    writeOptions ("Stage",
                  "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"54350\"/>"
                  "<VALUE name=\"variationMidiUp\" val=\"MIDI In : Controller 7, Channel 1\"/>"
                  "<VALUE name=\"variationMidiUpShortMidiMessage\" val=\"6555568\"/>"
                  "<VALUE name=\"thirdPartyEnabledLibraryindex_0\" val=\"a.so\"/>"
                  "<VALUE name=\"thirdPartyEnabledLibraryindex_2\" val=\"after a gap.so\"/>"
                  "<VALUE name=\"acceptAnyPCMessages\" val=\"1\"/>"
                  "<VALUE name=\"acceptPCFrom\"><ALLOWED_MIDI_PC_DEV><DEVICE name=\"Pedal\"/></ALLOWED_MIDI_PC_DEV></VALUE>"
                  "<VALUE name=\"mainSplitterPos\" val=\"300\"/>"
                  "<VALUE name=\"listWindowPos\" val=\"1 2 3 4\"/>"
                  "<VALUE name=\"recentVantorFiles\" val=\"/a.gig\"/>");

    // Both switches are needed for the reset; the next test shows that "-firstTime" alone leaves
    // the options as they are.
    ASSERT_TRUE (start ("-in=Stage -firstTime"));
    auto* g = Globals::getInstance();

    EXPECT_EQ (getAppProperties().getPropertiesFile()->getFile().getFileName(), "Korvane.Stage");
    EXPECT_EQ (g->getInstanceName(), "Stage");
    EXPECT_TRUE (g->isFirstTime());
    EXPECT_FALSE (isDefaultInstance());

    // One above the copied 54350, so the new instance does not keep the port of the one it was
    // copied from.
    EXPECT_EQ (value ("OSCRemoteClientListeningPort"), "54351");
    EXPECT_EQ (value ("autoUpdate"), "0");
    EXPECT_EQ (value ("variationMidiUp"), "");
    EXPECT_EQ (value ("variationMidiUpShortMidiMessage"), "63472");
    EXPECT_EQ (value ("songPart24Alias"), "0") << "every one of the 39 actions is cleared";
    EXPECT_EQ (value ("thirdPartyEnabledLibraryindex_0"), "(absent)");
    EXPECT_EQ (value ("thirdPartyEnabledLibraryindex_2"), "(absent)") << "keys after a gap go too";
    EXPECT_EQ (value ("acceptAnyPCMessages"), "0");
    // The live device manager is checked besides the stored value, since a reset of the stored
    // options alone would leave the copied "Pedal" filter in use.
    EXPECT_FALSE (g->getDeviceManager().acceptAnyProgramChange);
    EXPECT_TRUE (g->getDeviceManager().allowedProgramChangeDevices.isEmpty());
    EXPECT_EQ (value ("mainSplitterPos"), "(absent)");
    EXPECT_EQ (value ("listWindowPos"), "(absent)");
    EXPECT_EQ (value ("recentVantorFiles"), "(absent)");
    EXPECT_FALSE (getAppProperties().getPropertiesFile()->needsToBeSaved()) << "saved at once";
    EXPECT_FALSE (PlatformFolders::getOptionsFolder().getChildFile ("Korvane.settings").exists());
}

TEST_F (ApplicationObject, FirstTimeWithoutAnInstanceNameChangesNothing)
{
    writeOptions ("settings", "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"54350\"/>");
    ASSERT_TRUE (start ("-firstTime"));

    EXPECT_FALSE (Globals::getInstance()->isFirstTime());
    EXPECT_TRUE (isDefaultInstance());
    EXPECT_EQ (value ("OSCRemoteClientListeningPort"), "54350");
    EXPECT_EQ (value ("autoUpdate"), "(absent)");
}

TEST_F (ApplicationObject, NoSaveAndTheStartupGig)
{
    const auto gig = temp / "covers-nosave-night.gig";
    gig.replaceWithText ("<VANTOR/>");

    ASSERT_TRUE (start (gig.getFullPathName() + " -nosave"));
    EXPECT_TRUE (Globals::getInstance()->isNoSave());
    // Checked before the message loop runs: the gig is still pending here and is opened by the
    // time waitForStartup() succeeds.
    EXPECT_EQ (app->getMainWindow()->getPendingStartupGigFile(), gig.getFullPathName());
    EXPECT_TRUE (app->isCrashReporterInstalled());

    ASSERT_TRUE (waitForStartup());
    EXPECT_EQ (getGigManager()->getFile(), gig);
    EXPECT_TRUE (app->getMainWindow()->isVisible());

    // The same two steps as in the destructor, done early so that a second application object can
    // start in this process without the first one's globals.
    finish();
    EXPECT_FALSE (app != nullptr);
    Globals::resetAfterShutdownForTesting();

    // "-nosave" inside a file name is not the switch.
    ASSERT_TRUE (start (gig.getFullPathName()));
    EXPECT_FALSE (Globals::getInstance()->isNoSave());
}

TEST_F (ApplicationObject, FilesFromLaterStartsWaitForStartUpAndRespectTheSaveQuestion)
{
    const auto early = temp / "early.gig", later = temp / "later.gig", cancelled = temp / "cancelled.gig";
    for (auto& f : { early, later, cancelled })
        f.replaceWithText ("<VANTOR/>");

    writeOptions ("settings", "<VALUE name=\"noCrashRep\" val=\"1\"/>");
    ASSERT_TRUE (start (""));
    EXPECT_FALSE (app->isCrashReporterInstalled());

    app->anotherInstanceStarted (early.getFullPathName().quoted());
    EXPECT_EQ (app->getMainWindow()->getPendingStartupGigFile(), early.getFullPathName()) << "kept until start-up completes";
    // A later start without a file must leave the pending gig alone; "early" being open after
    // start-up proves it.
    app->anotherInstanceStarted ("-nosave");

    // A path that names no file says so, as on a first start, and takes nothing away.
    std::vector<DialogService::Request> failed;
    answer = [&failed] (const DialogService::Request& r)
    {
        if (r.title == "Loading failed")
            failed.push_back (r);
        else if (r.title != "No plugins found")
            ADD_FAILURE() << "unexpected box: " << r.title << ": " << r.message;
        return 0;
    };
    app->anotherInstanceStarted ((temp / "missing.gig").getFullPathName());

    ASSERT_TRUE (waitForStartup());
    EXPECT_EQ (getGigManager()->getFile(), early);
    ASSERT_EQ (failed.size(), 1u);
    EXPECT_TRUE (failed[0].message.contains ((temp / "missing.gig").getFullPathName())) << failed[0].message;

    // With start-up complete and no command running, the file opens within the call, so no message
    // loop is needed before the check.
    app->anotherInstanceStarted (later.getFullPathName());
    EXPECT_EQ (getGigManager()->getFile(), later);

    // With unsaved changes the save question comes first; Cancel keeps the current gig.
    getGigManager()->setChangedFlag (true);
    std::vector<DialogService::Request> asked;
    answer = [&asked] (const DialogService::Request& r) { asked.push_back (r); return 2; };
    app->anotherInstanceStarted (cancelled.getFullPathName());
    // Exactly one box also rules out a further message after Cancel.
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Closing...");
    EXPECT_EQ (asked[0].message, "Save changes to \"later\"?");
    EXPECT_EQ (getGigManager()->getFile(), later);
}

TEST_F (ApplicationObject, ASecondStartsGigWaitsForACommandThatRunsTheMessageLoop)
{
    const auto first = temp / "first.gig", second = temp / "second.gig";
    for (auto& f : { first, second })
        f.replaceWithText ("<VANTOR/>");

    ASSERT_TRUE (start (first.getFullPathName().quoted()));
    ASSERT_TRUE (waitForStartup());
    ASSERT_EQ (getGigManager()->getFile(), first);

    // A command that works on the gig while it runs the message loop, as a song import
    // or a dropped file's import does: the gig of a second start arrives meanwhile.
    juce::File openDuringTheCommand;
    // Puts the test's own function behind an existing command, so that it runs through the real
    // command manager.
    MainWindowCommandTargets::set (MainWindowCommands::pluginsInUse, [&]
    {
        app->anotherInstanceStarted (second.getFullPathName().quoted());
        // Gives a gig opened too early the time to show itself: the file is read after these 100
        // ms, still inside the command.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        openDuringTheCommand = getGigManager()->getFile();
    });

    juce::ApplicationCommandTarget::InvocationInfo info (MainWindowCommands::pluginsInUse);
    // False makes the call synchronous, so the command has ended and its result is set when
    // invoke() returns.
    EXPECT_TRUE (app->getCommandManager().invoke (info, false));
    EXPECT_EQ (openDuringTheCommand, first) << "the gig is not replaced under the command";

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (getGigManager()->getFile() != second && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (getGigManager()->getFile(), second) << "it opens once the command has ended";
    // The function refers to local variables of this test and is registered outside the fixture,
    // so it must be removed before they go. The checks above are EXPECTs, which let a failing test
    // still get here.
    MainWindowCommandTargets::set (MainWindowCommands::pluginsInUse, nullptr);
}

TEST_F (ApplicationObject, AQuitRequestGoesAheadWithALabelEditorOrACallOutBoxOpenButNotWithADialog)
{
    const auto gigFile = temp / "quit.gig";
    gigFile.replaceWithText ("<VANTOR/>");
    ASSERT_TRUE (start (gigFile.getFullPathName().quoted() + " -nosave"));
    ASSERT_TRUE (waitForStartup());

    // Reads the shutdown flag, because the test can't let the loop actually end. Globals that are
    // already gone count as quitting too.
    auto quitting = []
    {
        auto* globals = Globals::getInstanceIfExists();
        return globals == nullptr || globals->getEngineContext().state().shuttingDown.load();
    };

    {
        // A real dialog: the request is ignored and the program goes on.
        juce::AlertWindow alert ("Alert", "On top", juce::MessageBoxIconType::WarningIcon);
        alert.addToDesktop (0);
        // Being on the desktop is not enough: the modal state is what makes this an open dialog.
        alert.enterModalState (false);
        app->systemRequestedQuit();
        EXPECT_FALSE (quitting()) << "quit while a dialog is open";
        // Ends the modal state before the second half, where a dialog still open would hold back
        // the quit as well.
        alert.exitModalState (0);
    }

    // A call-out box (a widget's value editor, say) does not hold the quit back.
    uitest::CallOutOnDesktop callOut;
    // Makes sure the box really is modal, otherwise the quit below would prove nothing. False
    // accepts it anywhere among the modal components, not just in front.
    ASSERT_TRUE (callOut.box != nullptr && callOut.box->isCurrentlyModal (false));
    app->systemRequestedQuit();
    EXPECT_TRUE (quitting()) << "the quit request was ignored";
}

// The application run as its own process, as a performer starts it: on a private JACK
// server with the dummy backend, under the test's display, with a temporary home.
// Message boxes are answered through KV_DIALOG_ANSWER and show up on standard error.

#include "base/ProcessLauncher.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace
{
struct ApplicationProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    juce::StringPairArray env = home.getEnvironment();

    ApplicationProcess()
    {
        env.set ("KV_DIALOG_ANSWER", "0");
    }

    juce::File logFile (const juce::String& name = "Korvane.log") const   { return home.getLogFolder().getChildFile (name); }
    juce::File optionsFile (const juce::String& suffix = "settings") const { return home.getOptionsFolder().getChildFile ("Korvane." + suffix); }

    static int windowTool (const juce::StringArray& args)
    {
        juce::StringArray all { juce::String (kvtest::toolsDir()) + "/kvxwin" };
        all.addArray (args);
        return ProcessLauncher::run (all, 20000).exitCode;
    }

    // Waits for start-up to complete and the main window to show.
    ::testing::AssertionResult waitUntilRunning (kvtest::KorvaneProcess& app, const juce::String& log = "Korvane.log",
                                                 const juce::String& title = "Untitled")
    {
        // The log may hold earlier runs: look at what this process wrote.
        const auto marker = "(process " + juce::String (app.getPid()) + ")";
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        bool started = false;
        while (! started && app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            started = logFile (log).loadFileAsString().fromFirstOccurrenceOf (marker, false, false).contains ("Start-up complete");
            if (! started)
                juce::Thread::sleep (25);
        }
        if (! started)
            return ::testing::AssertionFailure() << "no start-up; stderr:\n" << app.getStderr() << "\nstdout:\n" << app.getStdout();
        if (windowTool ({ "wait", title, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }) != 0)
            return ::testing::AssertionFailure() << "no window";
        return ::testing::AssertionSuccess();
    }

    /** The crash reports beside the options. */
    juce::Array<juce::File> crashReports() const
    {
        juce::Array<juce::File> found;
        home.getOptionsFolder().findChildFiles (found, juce::File::findFiles, false, "Korvane-crash-*.txt");
        return found;
    }

    void writeOptions (const juce::String& suffix, const juce::String& values)
    {
        home.getOptionsFolder().createDirectory();
        optionsFile (suffix).replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n");
    }
};
} // namespace

TEST_F (ApplicationProcess, StartsWithAWindowWritesItsOptionsAndClosesWithExitCode0)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    kvtest::KorvaneProcess app ({}, env);
    ASSERT_TRUE (waitUntilRunning (app));

    // Only the main window is on the screen: the script log and the MIDI monitor exist
    // from the start but stay hidden until asked for.
    const auto shown = [&app] (const juce::String& title)
    {
        return kvtest::windowTool ({ "shown", title, juce::String (app.getPid()) }).output.trim();
    };
    EXPECT_EQ (shown ("Untitled"), "1");
    EXPECT_EQ (kvtest::windowTool ({ "count", "Log", juce::String (app.getPid()) }).output.trim(), "1");
    EXPECT_EQ (shown ("Log"), "0");
    EXPECT_EQ (shown ("Global MIDI Monitor"), "0");

    EXPECT_EQ (windowTool ({ "close", "Untitled", juce::String (app.getPid()) }), 0);
    ASSERT_TRUE (app.waitForExit (20000)) << "closing the window ends the process";
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();

    auto options = juce::XmlDocument::parse (optionsFile());
    ASSERT_NE (options, nullptr) << "the options file is written";
    EXPECT_EQ (options->getTagName(), "PROPERTIES");
    EXPECT_NE (options->getChildByAttribute ("name", "mainWindowState"), nullptr);
    EXPECT_NE (options->getChildByAttribute ("name", "metronomeActive"), nullptr);
    for (auto* value : options->getChildIterator())
        EXPECT_EQ (value->getTagName(), "VALUE");

    EXPECT_TRUE (logFile().loadFileAsString().contains ("Korvane shut down"));
    // No box but the one that says no plug-in is known yet (nothing was scanned) and
    // the chooser of a first gig (answered "Empty Gig").
    juce::StringArray boxes;
    for (const auto& line : juce::StringArray::fromLines (app.getStderr()))
        if (line.startsWith ("Dialog:") && ! line.startsWith ("Dialog: No plugins found:") && ! line.startsWith ("Dialog: New Gig:"))
            boxes.add (line);
    EXPECT_TRUE (boxes.isEmpty()) << app.getStderr();
}

TEST_F (ApplicationProcess, WithoutAnyAudioDeviceItSaysSoAndExitsWithCode1)
{
    env.set ("JACK_DEFAULT_SERVER", "kvtest_no_such_server");
    env.set ("JACK_NO_START_SERVER", "1");

    kvtest::KorvaneProcess app ({}, env);
    ASSERT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 1);
    EXPECT_TRUE (app.getStderr().contains ("Dialog: Error: Korvane cannot run without an audio interface.")) << app.getStderr();
}

TEST_F (ApplicationProcess, WithoutADisplayItSaysSoAndExitsWithCode1)
{
    // A display that is not there (an empty DISPLAY would try the first server, which
    // the other tests' private servers may well be).
    env.set ("DISPLAY", ":9873");
    kvtest::KorvaneProcess app ({}, env);
    ASSERT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 1) << app.getStderr();
    EXPECT_TRUE (app.getStderr().contains ("Korvane cannot start: no display could be opened (DISPLAY is \":9873\").")) << app.getStderr();
}

TEST_F (ApplicationProcess, QuittingAtAMissingSavedDeviceEndsWithCode0)
{
    writeOptions ("settings", "<VALUE name=\"audioDeviceState\"><DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Gone\"/></VALUE>");

    kvtest::KorvaneProcess app ({}, env); // the first button, "Quit"
    ASSERT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0);
    EXPECT_TRUE (app.getStderr().contains ("Dialog: Audio Interface not found: The audio interface (Gone) could not be found")) << app.getStderr();
}

TEST_F (ApplicationProcess, ASecondStartHandsItsGigFileToTheRunningInstance)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    kvtest::TempFolder shows;
    const auto gig = shows / "Friday set.gig";
    gig.replaceWithText ("<VANTOR/>");

    kvtest::KorvaneProcess first ({}, env);
    ASSERT_TRUE (waitUntilRunning (first));

    // A relative path, from the folder the second start runs in.
    kvtest::KorvaneProcess second ({ "Friday set.gig" }, env, shows.get());
    ASSERT_TRUE (second.waitForExit (20000));
    EXPECT_EQ (second.getExitCode(), 0) << second.getStderr();
    EXPECT_TRUE (second.getStdout().contains ("already running")) << second.getStdout() << second.getStderr();

    EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Gig file opened: " + gig.getFullPathName()))
        << logFile().loadFileAsString();
    EXPECT_EQ (ProcessLauncher::run ({ juce::String (kvtest::toolsDir()) + "/kvxwin", "count", "*", juce::String (second.getPid()) }, 5000)
                   .output.trim(), "0") << "the second start opened no window";

    // A named instance runs beside it with options of its own.
    kvtest::KorvaneProcess stage ({ "-in=Stage" }, env);
    ASSERT_TRUE (waitUntilRunning (stage, "Korvane.Stage.log", "Untitled (Stage)"));
    EXPECT_TRUE (optionsFile ("Stage").existsAsFile());
    EXPECT_TRUE (optionsFile ("Stage").loadFileAsString().contains ("name=\"autoUpdate\" val=\"0\""));

    EXPECT_EQ (windowTool ({ "wait", "Friday set", juce::String (kvtest::failureLimitMs), juce::String (first.getPid()) }), 0) << "the window shows the gig's name";

    for (auto* app : { &stage, &first })
    {
        windowTool ({ "close", app == &stage ? "Untitled (Stage)" : "Friday set", juce::String (app->getPid()) });
        ASSERT_TRUE (app->waitForExit (20000));
        EXPECT_EQ (app->getExitCode(), 0);
    }
}

TEST_F (ApplicationProcess, AnInstanceNameThatIsNotANameIsRefused)
{
    kvtest::KorvaneProcess app ({ "-in=../../escape" }, env);
    ASSERT_TRUE (app.waitForExit (20000));
    EXPECT_EQ (app.getExitCode(), 1);
    EXPECT_TRUE (app.getStderr().contains ("Dialog: Error: \"../../escape\" is not a valid instance name.")) << app.getStderr();

    juce::Array<juce::File> written;
    home.getHome().findChildFiles (written, juce::File::findFiles, true, "*Korvane*");
    EXPECT_TRUE (written.isEmpty()) << written[0].getFullPathName();
}

// (Each half has a JACK server of its own: a server whose client was killed makes the
// next program that joins it wait out its client time-out, some seconds.)
TEST_F (ApplicationProcess, AFatalSignalLeavesACrashReport)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_TRUE (waitUntilRunning (app));
        ::kill (app.getPid(), SIGSEGV);
        ASSERT_TRUE (app.waitForExit (20000));
        EXPECT_EQ (app.getTermSignal(), SIGSEGV) << "the signal still ends the process";
    }

    const auto found = crashReports();
    ASSERT_EQ (found.size(), 1);
    const auto report = found[0].loadFileAsString();
    EXPECT_TRUE (report.contains ("Crash report of Korvane 4 4.7")) << report;
    EXPECT_TRUE (report.contains ("SIGSEGV")) << report;
}

TEST_F (ApplicationProcess, AFatalSignalLeavesNoCrashReportWhenSwitchedOff)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions ("settings", "<VALUE name=\"noCrashRep\" val=\"1\"/>");
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_TRUE (waitUntilRunning (app));
        ::kill (app.getPid(), SIGSEGV);
        ASSERT_TRUE (app.waitForExit (20000));
        EXPECT_EQ (app.getTermSignal(), SIGSEGV);
    }
    EXPECT_TRUE (crashReports().isEmpty()) << "\"noCrashRep\" installs no crash reporter";
}

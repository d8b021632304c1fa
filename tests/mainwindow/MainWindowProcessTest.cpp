// The main window of the application binary, driven as a performer would: on a
// private JACK server with the dummy backend, under the test's display, keys and
// clicks through tools/kvxwin. Message boxes are answered through KV_DIALOG_ANSWER
// (and show up on standard error) unless a test leaves them on screen.

#include "../app/KorvaneProcess.h"
#include "../engine/GigFileBuilder.h"
#include "base/DialogService.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"

#include "JackServer.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
juce::String bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString();
}

/** Writes a gig of three rackspaces: "A" (audio in -> 3BandEQ at -12 dB -> audio out),
    "B" and "C" (audio in -> audio out), "A" active. */
bool writeThreeRackspaceGig (const juce::File& file, juce::String& problem, const juce::String& scriptOfA = {})
{
    kvtest::GigFileBuilder builder;

    for (auto* name : { "A", "B", "C" })
    {
        auto* r = builder.addRackspace (name);
        juce::uint32 from = r->getState().getAudioInputNodeId();

        if (juce::String (name) == "A" && scriptOfA.isNotEmpty())
            r->getScriptOwner().setSource (scriptOfA);

        if (juce::String (name) == "A")
        {
            const int id = r->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
            if (id < 0)
            {
                problem = "cannot load 3BandEQ";
                return false;
            }
            from = (juce::uint32) id;
            for (int ch = 0; ch < 2; ++ch)
                r->addConnection (r->getState().getAudioInputNodeId(), ch, from, ch);
            r->forEachPlugin ([] (juce::AudioProcessor* p, juce::uint32)
            {
                for (auto* parameter : p->getParameters())
                    if (parameter->getName (32).containsIgnoreCase ("master"))
                        parameter->setValueNotifyingHost (0.25f);
            });
        }

        for (int ch = 0; ch < 2; ++ch)
            r->addConnection (from, ch, r->getState().getAudioOutputNodeId(), ch);
    }

    // Laid out as the wiring view lays out what it shows, so that the
    // application has nothing to add.
    builder.placeBlocksAsTheWiringViewDoes();
    return builder.save (file, problem);
}

/** The whole screen, with open menus (which belong to no window of ours), as
    screenshots/<name>.png, when the run asks for screenshots. */
void rootScreenshot (const juce::String& name)
{
    if (! kvtest::screenshotsWanted())
        return;
    ProcessLauncher::run ({ "import", "-window", "root", kvtest::getScreenshotFolder().getChildFile (name + ".png").getFullPathName() }, 20000);
}

struct MainWindowProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    juce::File logFile (const juce::String& name = "Korvane.log") const   { return home.getLogFolder().getChildFile (name); }
    juce::File optionsFile (const juce::String& suffix = "settings") const { return home.getOptionsFolder().getChildFile ("Korvane." + suffix); }

    static ProcessLauncher::Result window (const juce::StringArray& args)   { return kvtest::windowTool (args); }

    /** What this process wrote to the log so far. */
    juce::String logOf (kvtest::KorvaneProcess& app, const juce::String& log = "Korvane.log") const
    {
        return kvtest::logOfProcess (logFile (log), app);
    }

    /** Waits for start-up to complete and a window titled by the pattern to show. */
    ::testing::AssertionResult waitUntilRunning (kvtest::KorvaneProcess& app, const juce::String& title,
                                                 const juce::String& log = "Korvane.log")
    {
        const auto problem = kvtest::waitForStartup (app, logFile (log), title);
        return problem.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << problem;
    }

    /** Types the keys into the window until the condition holds (a window on a loaded
        machine may take a moment to get the keyboard focus). */
    template <typename Condition>
    bool typeUntil (kvtest::KorvaneProcess& app, const juce::String& title, const juce::String& keys, Condition&& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
        {
            window ({ "key", title, keys, juce::String (app.getPid()) });
            const auto retryAt = juce::Time::getMillisecondCounter() + 3000;
            while (! done() && juce::Time::getMillisecondCounter() < retryAt)
                juce::Thread::sleep (25);
        }
        return done();
    }

    ::testing::AssertionResult closeAndWait (kvtest::KorvaneProcess& app, const juce::String& title)
    {
        // The tool says when it found no window of that title to close (it reads the
        // window tree while windows come and go): then it is asked again.
        juce::String closeProblem;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto closed = window ({ "close", title, juce::String (app.getPid()) });
            if (closed.exitCode == 0)
            {
                closeProblem.clear();
                break;
            }
            closeProblem << "close " << title << ": exit code " << closed.exitCode << " " << closed.output << "\n";
            juce::Thread::sleep (500);
        }
        if (! app.waitForExit (30000))
            return ::testing::AssertionFailure() << "still running after its window was closed; " << closeProblem << "its log:\n" << logOf (app);
        if (app.getExitCode() != 0)
            return ::testing::AssertionFailure() << "exit code " << app.getExitCode() << "\n" << app.getStderr();
        return ::testing::AssertionSuccess();
    }

    juce::String option (const juce::String& name, const juce::String& suffix = "settings") const
    {
        auto options = juce::XmlDocument::parse (optionsFile (suffix));
        if (options == nullptr)
            return {};
        if (auto* value = options->getChildByAttribute ("name", name))
            return value->getStringAttribute ("val");
        return {};
    }

    /** The gig of writeThreeRackspaceGig as "<name>.gig" in the test's folder; a file
        that does not exist (and the test failed) when it could not be written. */
    juce::File threeRackspaceGig (const juce::String& name, const juce::String& scriptOfA = {})
    {
        const auto gig = folder.get().getChildFile (name + ".gig");
        juce::String problem;
        if (! writeThreeRackspaceGig (gig, problem, scriptOfA))
            ADD_FAILURE() << problem;
        return gig;
    }

    /** Whether a sine at 0.5 comes out of rackspace "A" of writeThreeRackspaceGig
        (3BandEQ at -12 dB: about 0.125) within 30 s. */
    static ::testing::AssertionResult playsThroughTheEQ()
    {
        double peak = -1.0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (juce::Time::getMillisecondCounter() < deadline && ! (peak > 0.05 && peak < 0.25))
            peak = outputPeak();
        if (peak <= 0.05)
            return ::testing::AssertionFailure() << "the output is silent (peak " << peak << ")";
        if (peak >= 0.25)
            return ::testing::AssertionFailure() << "the output does not come through the EQ (peak " << peak << ")";
        return ::testing::AssertionSuccess();
    }

    /** The loudest sample the application's outputs give while a sine plays into them. */
    static double outputPeak()
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "400", "10000" });
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }
};
} // namespace

TEST_F (MainWindowProcess, AGigOnTheCommandLineOpensUnderItsNamePlaysAndSavesWithTheKey)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = threeRackspaceGig ("Three Racks");
    ASSERT_TRUE (gig.existsAsFile());
    const auto written = bytesOf (gig);

    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
        ASSERT_TRUE (waitUntilRunning (app, "Three Racks"));

        // The load's progress window is gone once loading ends.
        EXPECT_TRUE (kvtest::waitUntil ([&] { return window ({ "count", "Opening Gig...", juce::String (app.getPid()) }).output.trim() == "0"; }))
            << "the progress window stayed";

        // It plays: a sine at 0.5 comes out of 3BandEQ at -12 dB at about 0.125.
        EXPECT_TRUE (playsThroughTheEQ());

        // Ctrl+T: panels to wiring (recorded as "lastMode" 3 at quit).
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+t", [&] { return logOf (app).contains ("View: wiring"); }));

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+s", [&] { return gig.getLastModificationTime() != before; }))
            << "Ctrl+S did not save the gig";

        EXPECT_TRUE (closeAndWait (app, "Three Racks"));
    }

    const auto firstSave = bytesOf (gig);
    EXPECT_EQ (firstSave, written) << "the application writes what was read";
    EXPECT_EQ (option ("lastMode"), "3");
    EXPECT_TRUE (option ("recentVantorFiles").contains (gig.getFullPathName())) << option ("recentVantorFiles");

    // Started again without a file: the last gig opens; saved again, the same bytes.
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_TRUE (waitUntilRunning (app, "Three Racks"));
        EXPECT_TRUE (logOf (app).contains ("Gig file opened: " + gig.getFullPathName()));

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+s", [&] { return gig.getLastModificationTime() != before; }));
        EXPECT_TRUE (closeAndWait (app, "Three Racks"));
    }
    EXPECT_EQ (bytesOf (gig), firstSave);
}

TEST_F (MainWindowProcess, OpenThroughTheChooserBecomesTheRecentGigAndTheViewsCycle)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = threeRackspaceGig ("Three Racks");
    ASSERT_TRUE (gig.existsAsFile());

    // Boxes take their first button ("Empty Gig" for a first start); the file chooser
    // picks the gig.
    env.set ("KV_DIALOG_ANSWER", "0");
    env.set ("KV_FILE_CHOOSER_ANSWER", gig.getFullPathName());
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_TRUE (waitUntilRunning (app, "Untitled"));
        EXPECT_FALSE (option ("recentVantorFiles").contains (gig.getFullPathName()));

        EXPECT_TRUE (typeUntil (app, "Untitled", "ctrl+o", [&] { return logOf (app).contains ("Gig file opened: " + gig.getFullPathName()); }))
            << logOf (app);
        EXPECT_TRUE (app.getStderr().contains ("FileChooser: Open Gig")) << app.getStderr();
        EXPECT_EQ (window ({ "wait", "Three Racks", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0) << "the title follows the gig";

        // Ctrl+T cycles panels and wiring; the setlist view (Ctrl+Shift+L) cycles back
        // to the panels.
        auto lastView = [&]
        {
            juce::String last;
            for (auto& line : juce::StringArray::fromLines (logOf (app)))
                if (line.contains ("View: "))
                    last = line.fromFirstOccurrenceOf ("View: ", false, false).trim();
            return last;
        };
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+t", [&] { return lastView() == "wiring"; })) << lastView();
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+t", [&] { return lastView() == "panels"; })) << lastView();
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+shift+l", [&] { return lastView() == "setlist"; })) << lastView();
        EXPECT_TRUE (typeUntil (app, "Three Racks", "ctrl+t", [&] { return lastView() == "panels" || lastView() == "setlist closed"; }))
            << lastView();

        EXPECT_TRUE (closeAndWait (app, "Three Racks"));
    }

    // The gig opened is the first recent file, and the next start opens it.
    EXPECT_TRUE (option ("recentVantorFiles").contains (gig.getFullPathName())) << option ("recentVantorFiles");
    env.set ("KV_FILE_CHOOSER_ANSWER", "");
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_TRUE (waitUntilRunning (app, "Three Racks"));
        EXPECT_FALSE (app.getStderr().contains ("FileChooser:"));
        EXPECT_TRUE (closeAndWait (app, "Three Racks"));
    }
}

TEST_F (MainWindowProcess, AnOpenBoxHoldsTheKeysAndTheCloseButton)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // A first start asks what the first gig is to be ("Empty Gig" answers Return).
    kvtest::KorvaneProcess app ({}, env);
    ASSERT_EQ (window ({ "wait", "New Gig", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0) << app.getStderr();
    EXPECT_TRUE (typeUntil (app, "New Gig", "Return",
                            [&] { return window ({ "count", "New Gig", juce::String (app.getPid()) }).output.trim() == "0"; }));

    // No plug-in is known yet: start-up says so in a box that stays until answered.
    ASSERT_TRUE (waitUntilRunning (app, "Untitled"));
    ASSERT_EQ (window ({ "wait", "No plugins found", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0);

    window ({ "key", "Untitled", "ctrl+t", juce::String (app.getPid()) });
    window ({ "close", "Untitled", juce::String (app.getPid()) });
    // What must not happen has no sign to wait for: the program is given the time a
    // close or a key takes on a loaded machine to show.
    juce::Thread::sleep (1500);
    EXPECT_TRUE (app.isRunning()) << "the close button waits for the box";
    EXPECT_FALSE (logOf (app).contains ("View: wiring")) << "keys do nothing while the box is open";

    // Answered, the box goes and the keys work.
    EXPECT_TRUE (typeUntil (app, "No plugins found", "Return",
                            [&] { return window ({ "count", "No plugins found", juce::String (app.getPid()) }).output.trim() == "0"; }));
    EXPECT_TRUE (typeUntil (app, "Untitled", "ctrl+t", [&] { return logOf (app).contains ("View: wiring"); }));

    EXPECT_TRUE (closeAndWait (app, "Untitled"));
    EXPECT_EQ (option ("lastMode"), "3");
}

TEST_F (MainWindowProcess, AFirstStartOfANamedInstanceGreetsIt)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    kvtest::KorvaneProcess app ({ "-in=Stage", "-firstTime" }, env);
    ASSERT_TRUE (waitUntilRunning (app, "Untitled (Stage)", "Korvane.Stage.log"));
    EXPECT_TRUE (kvtest::waitForFileText (logFile ("Korvane.Stage.log"), "Dialog: New instance created: You just created a new instance of Korvane."))
        << app.getStderr();
    EXPECT_TRUE (closeAndWait (app, "Untitled (Stage)"));
    EXPECT_TRUE (optionsFile ("Stage").existsAsFile());
}

TEST_F (MainWindowProcess, TheRecorderIsArmedAndRecords)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The collapsed record button sits 3 pixels into the bottom strip, at the left. The
    // button toggles, so it is pressed again only when a press has had no effect for a
    // while (a window on a loaded machine may miss the first click).
    auto pressRecordUntil = [&] (kvtest::KorvaneProcess& app, const juce::String& logLine)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! logOf (app).contains (logLine) && juce::Time::getMillisecondCounter() < deadline)
        {
            const auto geometry = juce::StringArray::fromTokens (window ({ "geometry", "Untitled", juce::String (app.getPid()) }).output, true);
            const int height = geometry[3].getIntValue();
            window ({ "click", "Untitled", "14", juce::String (height - 24 + 13), juce::String (app.getPid()) });

            const auto retryAt = juce::Time::getMillisecondCounter() + 5000;
            while (! logOf (app).contains (logLine) && juce::Time::getMillisecondCounter() < retryAt)
                juce::Thread::sleep (50);
        }
        return logOf (app).contains (logLine);
    };

    // "Delayed start", chosen on the "Recording Options" page on screen: the recorder
    // counts down to the next quarter hour.
    env.remove ("KV_DIALOG_ANSWER");
    {
        kvtest::KorvaneProcess app ({}, env);
        const auto pid = juce::String (app.getPid());

        // A fresh home's first questions, answered as a performer would: an empty gig,
        // and the notice that no plug-in is known yet.
        ASSERT_EQ (window ({ "wait", "New Gig", juce::String (kvtest::failureLimitMs), pid }).exitCode, 0) << app.getStderr();
        EXPECT_TRUE (typeUntil (app, "New Gig", "Return", [&] { return window ({ "count", "New Gig", pid }).output.trim() == "0"; }));
        ASSERT_TRUE (waitUntilRunning (app, "Untitled"));
        ASSERT_EQ (window ({ "wait", "No plugins found", juce::String (kvtest::failureLimitMs), pid }).exitCode, 0);
        EXPECT_TRUE (typeUntil (app, "No plugins found", "Return", [&] { return window ({ "count", "No plugins found", pid }).output.trim() == "0"; }));

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (window ({ "shown", "Recording Options", pid }).output.trim() == "0" && juce::Time::getMillisecondCounter() < deadline)
        {
            const auto geometry = juce::StringArray::fromTokens (window ({ "geometry", "Untitled", pid }).output, true);
            window ({ "click", "Untitled", "14", juce::String (geometry[3].getIntValue() - 24 + 13), pid });
            window ({ "wait", "Recording Options", "5000", pid });
        }
        ASSERT_EQ (window ({ "wait", "Recording Options", "1000", pid }).exitCode, 0) << logOf (app);
        EXPECT_FALSE (logOf (app).contains ("Dialog: Recording Options")) << "the page itself is on screen";

        // The start mode box (352, 504, 150 x 24 on the page), its second item, then "Start"
        // (the page is 680 wide: the button at its right, 570 down).
        const auto scheduled = [&] { return logOf (app).contains ("Recording scheduled for "); };
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! scheduled() && window ({ "shown", "Recording Options", pid }).output.trim() != "0"
               && juce::Time::getMillisecondCounter() < until)
        {
            window ({ "click", "Recording Options", "427", "516", pid });
            juce::Thread::sleep (600);
            window ({ "type", "Down" });
            juce::Thread::sleep (200);
            window ({ "type", "Return" });
            juce::Thread::sleep (600);
            rootScreenshot ("recording-options-delayed-start");
            window ({ "click", "Recording Options", "622", "584", pid });
            kvtest::holdsWithin (scheduled, 3000);
        }
        EXPECT_TRUE (scheduled()) << logOf (app);
        EXPECT_TRUE (closeAndWait (app, "Untitled"));
    }

    // "Start Now": the inputs are recorded into the recordings folder until pressed again,
    // with "recordMIDI" on the MIDI of the inputs too.
    env.set ("KV_DIALOG_ANSWER", "0");
    if (auto options = juce::XmlDocument::parse (optionsFile()))
    {
        auto* value = options->createNewChildElement ("VALUE");
        value->setAttribute ("name", "recordMIDI");
        value->setAttribute ("val", "1");
        ASSERT_TRUE (options->writeTo (optionsFile()));
    }
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_TRUE (waitUntilRunning (app, "Untitled"));
        ASSERT_TRUE (pressRecordUntil (app, "Recording started in ")) << logOf (app);

        const juce::File folder (logOf (app).fromFirstOccurrenceOf ("Recording started in ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim());
        auto recordings = [&]
        {
            juce::Array<juce::File> found;
            folder.findChildFiles (found, juce::File::findFiles, true, "I_*.wav");
            return found;
        };
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while ((recordings().isEmpty() || recordings()[0].getSize() <= 44) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (50);
        EXPECT_FALSE (recordings().isEmpty()) << "audio is written into " << folder.getFullPathName();

        EXPECT_TRUE (pressRecordUntil (app, "Recording stopped")) << logOf (app);
        EXPECT_TRUE (closeAndWait (app, "Untitled"));
        ASSERT_FALSE (recordings().isEmpty());
        EXPECT_GT (recordings()[0].getSize(), 44) << "audio was written";
        EXPECT_TRUE (folder.getChildFile ("0_MIDI_Tracks.mid").existsAsFile()) << "no MIDI came in: the tempo track alone";
    }
}

TEST_F (MainWindowProcess, ARackspaceScriptNestedFiftyThousandDeepIsAnErrorAndTheGigPlays)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto deep = "var x : Integer\nInitialization\n x = " + juce::String::repeatedString ("(", 50000) + "1"
                      + juce::String::repeatedString (")", 50000) + "\nEnd\n";
    const auto gig = threeRackspaceGig ("Deep Script", deep);
    ASSERT_TRUE (gig.existsAsFile());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (waitUntilRunning (app, "Deep Script"));

    // The script error shows in its box as any other (answered here), naming the fault.
    EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Dialog: Script error in rackspace: A")) << app.getStderr();
    EXPECT_TRUE (app.getStderr().contains ("nested too deeply")) << app.getStderr();

    // The gig plays through the rackspace whose script failed.
    EXPECT_TRUE (playsThroughTheEQ());

    EXPECT_TRUE (app.isRunning());
    EXPECT_TRUE (closeAndWait (app, "Deep Script"));
}

TEST_F (MainWindowProcess, CancellingTheSaveQuestionOfTheCloseButtonKeepsTheGigOpen)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // Every box takes its last button: "Cancel" for the save question.
    env.set ("KV_DIALOG_ANSWER", "2");

    const auto gig = threeRackspaceGig ("Three Racks");
    ASSERT_TRUE (gig.existsAsFile());
    const auto written = bytesOf (gig);

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (waitUntilRunning (app, "Three Racks"));

    // The keyboard macro "2P" switches to the second rackspace, which changes the gig;
    // then the close button asks whether to save it. Typed again until the question
    // comes (a key typed before the window has the focus goes nowhere).
    const juce::String question = "Dialog: Closing...: Save changes to \"Three Racks\"?";
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (! app.getStderr().contains (question) && app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        // The close request reaches the program after the keys, in their order.
        for (auto* k : { "Escape", "2", "p" })
            window ({ "key", "Three Racks", k, juce::String (app.getPid()) });
        window ({ "close", "Three Racks", juce::String (app.getPid()) });
        const auto asked = juce::Time::getMillisecondCounter() + 3000;
        while (! app.getStderr().contains (question) && app.isRunning() && juce::Time::getMillisecondCounter() < asked)
            juce::Thread::sleep (50);
    }
    ASSERT_TRUE (app.getStderr().contains (question)) << app.getStderr() << logOf (app);

    // Cancelled: the program runs on with the gig open and its file untouched (a quit
    // that must not come has no sign to wait for: it is given the time one takes).
    juce::Thread::sleep (1500);
    EXPECT_TRUE (app.isRunning()) << "the program quit although the save was cancelled";
    EXPECT_EQ (window ({ "count", "Three Racks", juce::String (app.getPid()) }).output.trim(), "1");
    EXPECT_EQ (bytesOf (gig), written);
}

TEST_F (MainWindowProcess, TheRackspaceListSwitchesAddsAndRemovesRackspaces)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = threeRackspaceGig ("Rack List");
    ASSERT_TRUE (gig.existsAsFile());
    const auto pid = [] (kvtest::KorvaneProcess& a) { return juce::String (a.getPid()); };

    // Saves with Ctrl+S (typed until the file changes) and gives the saved gig.
    auto save = [&] (kvtest::KorvaneProcess& app)
    {
        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        return typeUntil (app, "Rack List", "ctrl+s", [&] { return gig.getLastModificationTime() != before; });
    };

    // The list sits at the left under the menu bar (24) and the top bar (56); its rows
    // start 28 pixels down, 24 pixels each: the current rackspace's row is open.
    const int firstRowY = 24 + 56 + 28;
    auto clickRow = [&] (kvtest::KorvaneProcess& app, int row)
    {
        window ({ "click", "Rack List", "120", juce::String (firstRowY + row * 24 + 12), pid (app) });
    };

    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
        ASSERT_TRUE (waitUntilRunning (app, "Rack List"));

        // Rows: A (open), its variation, B, C. A click on B switches to it.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            clickRow (app, 2);
            kvtest::holdsWithin ([&] { return save (app) && kvtest::savedActiveRackspaceAndVariation (gig) == "1/0"; }, 3000);
            ASSERT_TRUE (save (app));

            if (kvtest::savedActiveRackspaceAndVariation (gig) == "1/0")
                break;
        }
        EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "1/0");

        // Now A, B (open), its variation, C: a click on C.
        clickRow (app, 3);
        kvtest::waitUntil ([&] { return save (app) && kvtest::savedActiveRackspaceAndVariation (gig) == "2/0"; });
        ASSERT_TRUE (save (app));
        EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "2/0");

        // Ctrl+Shift+N: a new rackspace with its properties (answered OK), made current.
        EXPECT_TRUE (typeUntil (app, "Rack List", "ctrl+shift+n",
                                [&] { return app.getStderr().contains ("Dialog: Rackspace Properties"); }));
        kvtest::waitUntil ([&] { return save (app) && kvtest::savedActiveRackspaceAndVariation (gig) == "3/0"; });
        ASSERT_TRUE (save (app));
        auto xml = juce::parseXML (gig);
        ASSERT_NE (xml, nullptr);
        juce::String names;
        for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
            names << r->getStringAttribute ("name") << " ";
        EXPECT_EQ (names.trim(), "A B C Rackspace");
        EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "3/0");

        // Ctrl+Shift+Backspace: "Delete rackspace?" answered Yes removes the current one.
        EXPECT_TRUE (typeUntil (app, "Rack List", "ctrl+shift+BackSpace",
                                [&] { return app.getStderr().contains ("Dialog: Delete rackspace?: Are you sure you want to remove 'Rackspace' ?"); }));
        kvtest::waitUntil ([&]
        {
            const auto saved = save (app) ? juce::parseXML (gig) : nullptr;
            int rackspaces = 0;
            if (saved != nullptr)
                for (auto* r : saved->getChildWithTagNameIterator ("RACKSPACE"))
                    rackspaces += r != nullptr ? 1 : 0;
            return rackspaces == 3;
        });
        ASSERT_TRUE (save (app));
        xml = juce::parseXML (gig);
        names = {};
        for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
            names << r->getStringAttribute ("name") << " ";
        EXPECT_EQ (names.trim(), "A B C");

        EXPECT_TRUE (closeAndWait (app, "Rack List"));
    }

    // Opened and saved again: the same bytes.
    const auto saved = bytesOf (gig);
    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
        ASSERT_TRUE (waitUntilRunning (app, "Rack List"));
        ASSERT_TRUE (save (app));
        EXPECT_TRUE (closeAndWait (app, "Rack List"));
    }
    EXPECT_EQ (bytesOf (gig), saved);
}

TEST_F (MainWindowProcess, DraggingARackspaceRowReordersTheRackspaces)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = threeRackspaceGig ("Rack Drag");
    ASSERT_TRUE (gig.existsAsFile());

    auto namesSaved = [&gig]
    {
        juce::String names;
        if (auto xml = juce::parseXML (gig))
            for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
                names << r->getStringAttribute ("name") << " ";
        return names.trim();
    };

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (waitUntilRunning (app, "Rack Drag"));

    // Rows under the menu bar and the top bar: A (open), its variation, B, C. C is
    // dragged up onto A (the press makes C current and the list is rebuilt under the
    // moving hand; the drop still moves C).
    const int firstRowY = 24 + 56 + 28;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    bool saved = false;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // A try that only made C current left it open two rows higher.
        const int rowOfC = kvtest::savedActiveRackspaceAndVariation (gig).startsWith ("2/") ? 2 : 3;
        // The save's keys come after the drag: the program handles them in that order.
        window ({ "drag", "Rack Drag", "120", juce::String (firstRowY + rowOfC * 24 + 12), "120", juce::String (firstRowY + 12),
                  juce::String (app.getPid()) });

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        saved = typeUntil (app, "Rack Drag", "ctrl+s", [&] { return gig.getLastModificationTime() != before; });
        ASSERT_TRUE (saved);

        if (namesSaved() == "C A B")
            break;
    }

    EXPECT_EQ (namesSaved(), "C A B");
    EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "0/0") << "the dragged rackspace stays current";
    EXPECT_TRUE (closeAndWait (app, "Rack Drag"));
}

TEST_F (MainWindowProcess, TheOptionsWindowOpensWithItsKeyAndClosesWithEscapeOrItsCloseButtonWhileTheShowPlays)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = threeRackspaceGig ("Stage Gig");
    ASSERT_TRUE (gig.existsAsFile());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (waitUntilRunning (app, "Stage Gig"));
    const auto pid = juce::String (app.getPid());
    auto optionsWindows = [&] { return window ({ "count", "Options", pid }).output.trim(); };

    // Ctrl+, opens the General page; Escape closes it.
    EXPECT_TRUE (typeUntil (app, "Stage Gig", "ctrl+comma", [&] { return optionsWindows() == "1"; }));
    EXPECT_TRUE (typeUntil (app, "Options", "Escape", [&] { return optionsWindows() == "0"; }));

    // Opened again, its close button closes it and the show plays on.
    EXPECT_TRUE (typeUntil (app, "Stage Gig", "ctrl+comma", [&] { return optionsWindows() == "1"; }));
    window ({ "close", "Options", pid });
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (optionsWindows() != "0" && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);
    EXPECT_EQ (optionsWindows(), "0");
    EXPECT_TRUE (app.isRunning());
    EXPECT_TRUE (playsThroughTheEQ()) << "opening Options on another page than Audio leaves the show playing";

    EXPECT_TRUE (closeAndWait (app, "Stage Gig"));
}

TEST_F (MainWindowProcess, TheOptionsMenuOpensTheAudioPageWhichTakesTheDeviceUntilTheWindowCloses)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = threeRackspaceGig ("Menu Gig");
    ASSERT_TRUE (gig.existsAsFile());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (waitUntilRunning (app, "Menu Gig"));
    const auto pid = juce::String (app.getPid());
    auto count = [&] (const char* title) { return window ({ "count", title, pid }).output.trim(); };
    ASSERT_TRUE (playsThroughTheEQ());

    // A click on "File" in the menu bar opens its menu; the arrow keys go to the open
    // menu (typed without moving the focus, which would close it): right three times
    // to the Options menu, down three times to "Audio Setup...", Return.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    bool menuSeen = false;
    while (count ("Options") != "1" && juce::Time::getMillisecondCounter() < deadline)
    {
        window ({ "click", "Menu Gig", "16", "10", pid });
        for (int i = 0; i < 40 && count ("menu") == "0"; ++i)
            juce::Thread::sleep (50);
        if (count ("menu") == "0")
            continue;

        // Each Right closes a menu and opens the next one (another window of that name).
        for (auto* k : { "Right", "Right", "Right" })
        {
            const auto before = window ({ "ids", "menu", pid }).output.trim();
            window ({ "type", k });
            kvtest::waitUntil ([&]
            {
                const auto now = window ({ "ids", "menu", pid }).output.trim();
                return now.isNotEmpty() && now != before;
            });
        }
        if (! menuSeen)
        {
            menuSeen = true;
            rootScreenshot ("mainwindow-process-options-menu");
        }
        for (auto* k : { "Down", "Down", "Down", "Return" })
            window ({ "type", k });
        for (int i = 0; i < 100 && count ("Options") != "1"; ++i)
            juce::Thread::sleep (50);
        if (count ("Options") != "1" && count ("menu") != "0")
            window ({ "type", "Escape" });
    }
    ASSERT_EQ (count ("Options"), "1") << "the Options menu's Audio Setup... did not open the window";
    EXPECT_EQ (count ("menu"), "0") << "the menu closes once its item is chosen";
    rootScreenshot ("mainwindow-process-options-audio-from-menu");

    // The Audio page takes the live device: the show is silent while it is open...
    EXPECT_LT (outputPeak(), 0.05) << "the Audio page holds the device while it is shown";

    // ...and plays again once the close button has closed the window without Apply.
    window ({ "close", "Options", pid });
    for (int i = 0; i < 300 && count ("Options") != "0"; ++i)
        juce::Thread::sleep (50);
    EXPECT_EQ (count ("Options"), "0");
    EXPECT_TRUE (playsThroughTheEQ()) << "closing without Apply gives the show its device back";

    EXPECT_TRUE (closeAndWait (app, "Menu Gig"));
}

TEST_F (MainWindowProcess, TheTempoSetInTheInfoPanelIsSavedAndTheStripsMeterAndMute)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const juce::String title ("Strip Show");
    const auto gig = threeRackspaceGig (title);
    ASSERT_TRUE (gig.existsAsFile());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (waitUntilRunning (app, title));
    const auto pid = juce::String (app.getPid());

    const auto words = juce::StringArray::fromTokens (window ({ "geometry", title, pid }).output.trim(), " ", {});
    ASSERT_EQ (words.size(), 4);
    const juce::Rectangle<int> frame (words[0].getIntValue(), words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue());
    const int W = frame.getWidth(), H = frame.getHeight();

    // Points of the main panel (which fills the window) on the screen.
    auto xdotool = [] (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        ProcessLauncher::run (command, 10000);
    };
    auto clickAt = [&] (int x, int y, int clicks = 1)
    {
        xdotool ({ "mousemove", juce::String (frame.getX() + x), juce::String (frame.getY() + y),
                   "click", "--repeat", juce::String (clicks), "--delay", "80", "1" });
        juce::Thread::sleep (300);   // paces the hand: clicks on the same spot are not taken for a double click
    };

    // The tempo area sits at (W - 608, 8) of the main panel, below the menu bar (24):
    // a click on its "BPM" caption opens the drop-down, whose tempo "+" (at (80, 120)
    // of the opened panel, 56 x 32) is pressed three times. (The bottom strips are
    // placed from the window's bottom edge.)
    const int infoX = W - 608, infoY = 24 + 8;
    // The first click goes to the window while it is not yet the active one.
    clickAt (infoX + 64, infoY + 20);
    for (int press = 0; press < 3; ++press)
        clickAt (infoX + 108, infoY + 136);
    kvtest::rootScreenshot ("infopanel-process-tempo");
    window ({ "key", title, "Escape", pid });

    gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto before = gig.getLastModificationTime();
    EXPECT_TRUE (typeUntil (app, title, "ctrl+s", [&] { return gig.getLastModificationTime() != before; }));
    const auto saved = juce::parseXML (gig);
    ASSERT_NE (saved, nullptr);
    EXPECT_NEAR (saved->getDoubleAttribute ("gbpm"), 123.0, 0.001) << "the tempo set in the info panel reaches the saved gig";

    // The strips, expanded with the arrow on the bottom bar ("bottomCollapsed" is on at
    // first): the meter of input 1 lights while a sine plays into the inputs.
    const int bottomWidth = W - 103;
    clickAt (96 + bottomWidth / 2 - 10 + 4 + 10, H - 24 + 4 + 5);
    const auto meterX = 96 + 25 + 16, meterBottom = H - 114 + 10 + 116 - 38;
    std::atomic<bool> playing { true };
    std::thread probe ([&] { while (playing) outputPeak(); });

    bool lit = false;
    const auto shot = kvtest::getScreenshotFolder().getChildFile ("strips-process-meters.png");
    for (int attempt = 0; attempt < 20 && ! lit; ++attempt)
    {
        juce::Thread::sleep (300);
        ProcessLauncher::run ({ "import", "-window", "root", shot.getFullPathName() }, 20000);
        const auto image = juce::ImageFileFormat::loadFrom (shot);
        for (int y = meterBottom - 10; y < meterBottom && image.isValid(); ++y)
        {
            const auto pixel = image.getPixelAt (frame.getX() + meterX, frame.getY() + y);
            lit = lit || (pixel.getGreen() > 100 && pixel.getRed() < 100);
        }
    }
    playing = false;
    probe.join();
    EXPECT_TRUE (lit) << "the input meter stays dark while the inputs play";

    // A double click on output 1 mutes both outputs: silence. A click on it unmutes
    // channel 1 only, which carries the EQ's output again.
    const int numberY = H - 114 + 116 - 22 + 5;
    const int output1X = 96 + (W - 96) - 2 * 24 - 25 + 4 + 9;
    clickAt (output1X, numberY, 2);
    double peak = 1.0;
    for (int attempt = 0; attempt < 10 && peak > 0.01; ++attempt)
        peak = outputPeak();
    EXPECT_LT (peak, 0.01) << "muting every output leaves silence";

    clickAt (output1X, numberY);
    EXPECT_TRUE (playsThroughTheEQ()) << "channel 1 unmuted plays again";
    kvtest::rootScreenshot ("strips-process-after-mute");

    EXPECT_TRUE (closeAndWait (app, title));
}

// Hostile files against the application binary, as a performer meets them: on a
// private JACK server with the dummy backend, under the test's display, with a
// temporary home. A running instance with a gig that plays (audio in straight to audio
// out) is handed every gig of the hostile corpus by second starts; it must refuse or
// load each within 10 s, stay up, keep its memory bounded and, after a refusal, go on
// playing the gig it had. Closing while a long gig loads, saving through a symbolic
// link, a failed save, unusable start-up paths and options are run the same way.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"

#include "HostileCorpus.h"
#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <iostream>

#include <cerrno>
#include <cstring>

namespace
{
struct HostileFiles : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    HostileFiles()
    {
        env.set ("KV_DIALOG_ANSWER", "0");
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }

    /** A gig of one rackspace that wires the audio inputs straight to the outputs. */
    static bool writeWireGig (const juce::File& file, const juce::String& rackspaceName, juce::String& problem)
    {
        kvtest::GigFileBuilder builder;
        auto* r = builder.addRackspace (rackspaceName);
        for (int ch = 0; ch < 2; ++ch)
            r->addConnection (r->getState().getAudioInputNodeId(), ch, r->getState().getAudioOutputNodeId(), ch);
        return builder.save (file, problem);
    }

    /** The loudest sample the application gives while a -6 dBFS sine plays into it. */
    static double outputPeak()
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "300", "10000" });
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }

    static bool plays()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            if (outputPeak() > 0.3)
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

    /** Peak resident memory of the process so far, in MB (-1 when unknown). */
    static int peakMegabytes (int pid)
    {
        const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
        const auto line = status.fromFirstOccurrenceOf ("VmHWM:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        return line.isEmpty() ? -1 : line.trim().getIntValue() / 1024;
    }

    static int countLines (const juce::String& log)
    {
        int n = 0;
        for (auto& line : juce::StringArray::fromLines (log))
            n += (line.startsWith ("Gig file opened: ") || line.startsWith ("Gig file not opened: ")) ? 1 : 0;
        return n;
    }

    /** Hands the file to the running instance by a second start; true when the
        running instance finished loading it (or refused it) within 10 s. */
    bool handOver (const kvtest::KorvaneProcess& app, const juce::File& gig, juce::String& lastLine)
    {
        const int before = countLines (kvtest::logOfProcess (logFile(), app));
        kvtest::KorvaneProcess second ({ gig.getFullPathName() }, env);

        if (! second.waitForExit (20000) || second.getExitCode() != 0)
            return false;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const auto log = kvtest::logOfProcess (logFile(), app);
            if (countLines (log) > before)
            {
                for (auto& line : juce::StringArray::fromLines (log))
                    if (line.startsWith ("Gig file opened: ") || line.startsWith ("Gig file not opened: "))
                        lastLine = line;
                return true;
            }
            juce::Thread::sleep (25);
        }
        return false;
    }

    void closeAndExpectCleanExit (kvtest::KorvaneProcess& app, const juce::String& title, int timeoutMs = kvtest::failureLimitMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            kvtest::windowTool ({ "close", title, juce::String (app.getPid()) });
            app.waitForExit (2000);
        }
        ASSERT_FALSE (app.isRunning()) << "the application did not close";
        juce::String reports;
        for (auto& report : home.getOptionsFolder().findChildFiles (juce::File::findFiles, false, "Korvane-crash-*.txt"))
            reports << report.loadFileAsString() << "\n";
        EXPECT_EQ (app.getTermSignal(), 0) << app.getStderr() << reports;
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
    }
};
} // namespace

TEST_F (HostileFiles, EveryCorpusGigHandedToTheRunningInstanceIsRefusedOrLoaded)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    kvtest::HostileCorpus corpus;
    ASSERT_TRUE (corpus.getError().isEmpty()) << corpus.getError();

    const auto previous = folder / "Previous.gig";
    juce::String problem;
    ASSERT_TRUE (writeWireGig (previous, "Wire", problem)) << problem;

    kvtest::KorvaneProcess app ({ previous.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), "Previous");
    ASSERT_TRUE (started.isEmpty()) << started;
    ASSERT_TRUE (plays()) << "the previous gig does not play";

    int handled = 0;

    for (auto& entry : corpus.getEntries())
    {
        if (! entry.file.hasFileExtension ("gig"))
            continue;

        const auto name = entry.file.getFileName();
        SCOPED_TRACE (name.toStdString());

        juce::String lastLine;
        ASSERT_TRUE (handOver (app, entry.file, lastLine)) << "no answer within 10 s\n" << kvtest::logOfProcess (logFile(), app);
        ASSERT_TRUE (app.isRunning()) << app.getStderr();
        ++handled;

        if (entry.mustRefuse)
        {
            EXPECT_TRUE (lastLine.startsWith ("Gig file not opened: Not a valid Gig file")) << lastLine;
            EXPECT_EQ (kvtest::windowTool ({ "wait", "Previous", "2000", juce::String (app.getPid()) }).exitCode, 0)
                << "the previous gig was replaced";
            EXPECT_TRUE (plays()) << "the previous gig stopped playing";
        }
        else
        {
            EXPECT_TRUE (lastLine.startsWith ("Gig file opened: ")) << lastLine;

            // Back to the gig that plays before the next file.
            ASSERT_TRUE (handOver (app, previous, lastLine));
            ASSERT_TRUE (lastLine.startsWith ("Gig file opened: ")) << lastLine;
        }
    }

    EXPECT_GE (handled, 15);
    const int peak = peakMegabytes (app.getPid());
    RecordProperty ("peakResidentMB", peak);
    std::cout << "peak resident memory of the program after every corpus gig: " << peak << " MB" << std::endl;
    EXPECT_GT (peak, 0);
    EXPECT_LT (peak, 300) << "a hostile file drove the memory up";
    EXPECT_TRUE (plays());

    closeAndExpectCleanExit (app, "Previous");
}

TEST_F (HostileFiles, ClosingWhileAGigLoadsWaitsForTheLoadAndExitsCleanly)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // 40 empty rackspaces: the load runs the message loop between them for some seconds
    // (about 130 ms each), time enough for the close to arrive while it runs, and the
    // close then waits for all of it.
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VANTOR activeRackSpace=\"0\" version=\"4.2\"><SCRIPT_CONTENT/>";
    for (int i = 0; i < 40; ++i)
        text << "<RACKSPACE name=\"R" << i << "\"><PRESET name=\"Default\"/></RACKSPACE>";
    text << "</VANTOR>\n";
    const auto gig = folder / "Many.gig";
    ASSERT_TRUE (gig.replaceWithText (text));

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);

    // Close as soon as the load shows its progress window, and keep asking until the
    // program ends.
    ASSERT_EQ (kvtest::windowTool ({ "wait", "Opening Gig*", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0) << app.getStderr();
    closeAndExpectCleanExit (app, "*", 180000);   // a large gig: the load ends before the program does

    const auto log = kvtest::logOfProcess (logFile(), app);
    EXPECT_TRUE (log.contains ("Closing waits until the gig has loaded")) << log;
    EXPECT_TRUE (log.contains ("Korvane shut down")) << log;
}

TEST_F (HostileFiles, SavingThroughASymbolicLinkReplacesTheRealFileAndAFailedSaveSaysWhy)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto real = folder / "real/Show.gig";
    real.getParentDirectory().createDirectory();
    juce::String problem;
    ASSERT_TRUE (writeWireGig (real, "Wire", problem)) << problem;
    const auto link = folder / "Show.gig";
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    kvtest::KorvaneProcess app ({ link.getFullPathName() }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), "Show");
    ASSERT_TRUE (started.isEmpty()) << started;

    real.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto before = real.getLastModificationTime();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (real.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < deadline)
    {
        kvtest::windowTool ({ "key", "Show", "ctrl+s", juce::String (app.getPid()) });
        for (int i = 0; i < 100 && real.getLastModificationTime() == before; ++i)
            juce::Thread::sleep (25);
    }

    EXPECT_NE (real.getLastModificationTime(), before) << "Ctrl+S did not save the real file";
    EXPECT_TRUE (link.isSymbolicLink()) << "the link was replaced by a file";
    EXPECT_TRUE (real.loadFileAsString().contains ("name=\"Wire\""));

    // The real file's folder goes away: the next save fails, and says why. (The
    // window's title no longer names the gig once its file is gone.)
    ASSERT_TRUE (real.getParentDirectory().moveFileTo (folder / "moved"));
    const auto failDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (! kvtest::logOfProcess (logFile(), app).contains ("Gig file not saved: ") && juce::Time::getMillisecondCounter() < failDeadline)
    {
        kvtest::windowTool ({ "key", "*", "ctrl+s", juce::String (app.getPid()) });
        juce::Thread::sleep (1000);
    }

    const auto log = kvtest::logOfProcess (logFile(), app);
    EXPECT_TRUE (log.contains ("Gig file not saved: Could not write " + real.getFullPathName())) << log;
    EXPECT_TRUE (log.contains (std::strerror (ENOENT))) << log;
    EXPECT_TRUE (app.getStderr().contains ("Dialog: Gig file was not saved")) << app.getStderr();

    closeAndExpectCleanExit (app, "*");
}

TEST_F (HostileFiles, UnusableStartupPathsAndOptionsAreRefusedWithTheReason)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    home.getOptionsFolder().createDirectory();
    const auto options = home.getOptionsFolder().getChildFile ("Korvane.settings");

    // A window state far larger than any screen, and a gig path that leads nowhere.
    options.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                             "<VALUE name=\"mainWindowState\" val=\"0 0 40000 40000\"/></PROPERTIES>\n");
    {
        const auto missing = folder / "no such show.gig";
        kvtest::KorvaneProcess app ({ missing.getFullPathName(), "-nosave" }, env);
        const auto started = kvtest::waitForStartup (app, logFile(), "Untitled");
        ASSERT_TRUE (started.isEmpty()) << started;

        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_TRUE (log.contains ("Gig file not opened: " + missing.getFullPathName().quoted() + ": " + juce::String (std::strerror (ENOENT)))) << log;
        EXPECT_TRUE (app.getStderr().contains ("Dialog: Loading failed")) << app.getStderr();
        closeAndExpectCleanExit (app, "Untitled");
    }

    // Options nested 100,000 levels deep, and /dev/zero as the gig.
    options.replaceWithText ("<PROPERTIES><VALUE name=\"x\">" + juce::String::repeatedString ("<a>", 100000)
                             + juce::String::repeatedString ("</a>", 100000) + "</VALUE></PROPERTIES>");
    {
        kvtest::KorvaneProcess app ({ "/dev/zero", "-nosave" }, env);
        const auto started = kvtest::waitForStartup (app, logFile(), "Untitled");
        ASSERT_TRUE (started.isEmpty()) << started;

        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_TRUE (log.contains ("was not read: it nests deeper than")) << log;
        EXPECT_TRUE (log.contains ("Gig file not opened: \"/dev/zero\": This is not a regular file")) << log;
        closeAndExpectCleanExit (app, "Untitled");
    }

    // Instance names that would reach the default instance's file, or carry a switch.
    for (auto* name : { "-in=settings", "-in=a-in=b", "-in=a b" })
    {
        kvtest::KorvaneProcess app ({ name }, env);
        ASSERT_TRUE (app.waitForExit (30000)) << name;
        EXPECT_EQ (app.getExitCode(), 1) << name;
        EXPECT_TRUE (app.getStderr().contains ("is not a valid instance name")) << name << ": " << app.getStderr();
    }
}

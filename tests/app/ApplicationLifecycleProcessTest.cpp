// Starting and ending the application binary as a performer does, on a private JACK
// server with the dummy backend, under the test's display, with a temporary home:
// a second start with a gig and "-nosave" (the documented form) while Korvane runs,
// closing or quitting while a gig of real plug-ins is still loading, and ending it as
// the system does (SIGTERM, SIGINT), which leaves the JACK graph in order.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <cmath>

#include <csignal>

namespace
{
struct ApplicationLifecycleProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    ApplicationLifecycleProcess()
    {
        // Boxes are answered with their first button ("Yes" to a save question) and
        // show up on standard error.
        env.set ("KV_DIALOG_ANSWER", "0");
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    /** A gig of `rackspaces` rackspaces, each an effect chain of Debian's plug-ins from
        the audio inputs to the outputs. */
    static bool writePluginGig (const juce::File& file, int rackspaces, juce::String& problem)
    {
        const char* chain[] = { "/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/MVerb-vst.so", "/usr/lib/vst/PingPongPan-vst.so" };
        juce::Array<juce::PluginDescription> descriptions;
        for (auto* path : chain)
        {
            descriptions.add (kvtest::vstDescription (path));
            if (descriptions.getLast().fileOrIdentifier.isEmpty())
            {
                problem = juce::String ("no plug-in in ") + path;
                return false;
            }
        }

        kvtest::GigFileBuilder builder;
        for (int i = 0; i < rackspaces; ++i)
        {
            auto* r = builder.addRackspace ("Song " + juce::String (i + 1));
            juce::uint32 previous = r->getState().getAudioInputNodeId();
            for (auto& description : descriptions)
            {
                const int id = r->addPlugin (description);
                if (id < 0)
                {
                    problem = "cannot load " + description.fileOrIdentifier;
                    return false;
                }
                for (int ch = 0; ch < 2; ++ch)
                    r->addConnection (previous, ch, (juce::uint32) id, ch);
                previous = (juce::uint32) id;
            }
            for (int ch = 0; ch < 2; ++ch)
                r->addConnection (previous, ch, r->getState().getAudioOutputNodeId(), ch);
        }

        builder.placeBlocksAsTheWiringViewDoes();
        return builder.save (file, problem);
    }

    static bool writeWireGig (const juce::File& file, juce::String& problem)
    {
        kvtest::GigFileBuilder builder;
        auto* r = builder.addRackspace ("Wire");
        for (int ch = 0; ch < 2; ++ch)
            r->addConnection (r->getState().getAudioInputNodeId(), ch, r->getState().getAudioOutputNodeId(), ch);
        return builder.save (file, problem);
    }

    /** Runs a second start of the default instance and waits for it to hand over. */
    ::testing::AssertionResult secondStart (const juce::StringArray& args, const juce::File& workingFolder)
    {
        kvtest::KorvaneProcess second (args, env, workingFolder);
        if (! second.waitForExit (20000))
            return ::testing::AssertionFailure() << "the second start did not end";
        if (second.getExitCode() != 0 || ! second.getStdout().contains ("already running"))
            return ::testing::AssertionFailure() << "the second start did not hand over: " << second.getStdout() << second.getStderr();
        if (kvtest::countWindows (second, "*") != 0)
            return ::testing::AssertionFailure() << "the second start opened a window";
        return ::testing::AssertionSuccess();
    }
};
} // namespace

TEST_F (ApplicationLifecycleProcess, ASecondStartWithAGigAndNosaveOpensItOrSaysWhyNot)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    const auto gig = folder / "Friday set.gig";
    juce::String problem;
    ASSERT_TRUE (writeWireGig (gig, problem)) << problem;

    kvtest::KorvaneProcess app ({ "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), "Untitled");
    ASSERT_TRUE (started.isEmpty()) << started;

    // As the shell passes `korvane "Friday set.gig" -nosave` from the gig's folder.
    ASSERT_TRUE (secondStart ({ "Friday set.gig", "-nosave" }, folder.get()));
    EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Gig file opened: " + gig.getFullPathName()))
        << kvtest::logOfProcess (logFile(), app);
    EXPECT_EQ (kvtest::windowTool ({ "wait", "Friday set*", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0)
        << "the window shows the gig handed over";

    // A path that leads nowhere gets the box a first start gives, and changes nothing.
    const auto missing = folder / "no such show.gig";
    ASSERT_TRUE (secondStart ({ "no such show.gig", "-nosave" }, folder.get()));
    EXPECT_TRUE (kvtest::waitUntil ([&] { return app.getStderr().contains ("Dialog: Loading failed"); })) << app.getStderr();
    const auto log = kvtest::logOfProcess (logFile(), app);
    EXPECT_TRUE (log.contains ("Gig file not opened: " + missing.getFullPathName().quoted())) << log;
    EXPECT_EQ (kvtest::windowTool ({ "wait", "Friday set*", "2000", juce::String (app.getPid()) }).exitCode, 0)
        << "the gig that was open stays open";

    kvtest::windowTool ({ "close", "Friday set*", juce::String (app.getPid()) });
    ASSERT_TRUE (app.waitForExit (20000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
}

TEST_F (ApplicationLifecycleProcess, ClosingOrQuittingWhileAGigLoadsEndsTheProcessAndKeepsTheFiles)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto saved = folder / "Saved.gig";
    const auto big = folder / "Big.gig";
    juce::String problem;
    ASSERT_TRUE (writeWireGig (saved, problem)) << problem;
    // Twenty rackspaces of three plug-ins load for seconds, so the close comes while they
    // do; the program finishes the load before it ends, so the time it takes to end grows
    // with the gig.
    ASSERT_TRUE (writePluginGig (big, 20, problem)) << problem;
    const auto savedBytes = bytesOf (saved), bigBytes = bytesOf (big);

    // The window's close button, and the Quit command from the keyboard. No "-nosave":
    // the save questions are answered "Yes", and still no file may change.
    const std::pair<const char*, juce::StringArray> ways[] = {
        { "close", { "close", "Saved*", "" } },
        { "quit", { "key", "Saved*", "ctrl+q", "" } },
    };

    for (auto& [way, command] : ways)
    {
        SCOPED_TRACE (way);
        kvtest::KorvaneProcess app ({ saved.getFullPathName() }, env);
        const auto started = kvtest::waitForStartup (app, logFile(), "Saved");
        ASSERT_TRUE (started.isEmpty()) << started;

        // The big gig comes from a second start, as from a performer's launcher.
        ASSERT_TRUE (secondStart ({ big.getFullPathName() }, folder.get()));
        ASSERT_EQ (kvtest::windowTool ({ "wait", "Opening Gig*", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0) << app.getStderr();

        auto args = command;
        args.set (args.size() - 1, juce::String (app.getPid()));
        EXPECT_EQ (kvtest::windowTool (args).exitCode, 0) << way;

        // Once asked, the program ends by itself, without a second request, once the
        // load has ended.
        EXPECT_TRUE (app.waitForExit (20000)) << "the process outlived the " << way << "\n" << kvtest::logOfProcess (logFile(), app);
        EXPECT_EQ (app.getTermSignal(), 0) << app.getStderr();
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();

        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_TRUE (log.contains ("Korvane shut down")) << log;
        EXPECT_TRUE (bytesOf (saved) == savedBytes) << "the gig that was open was overwritten";
        EXPECT_TRUE (bytesOf (big) == bigBytes) << "the gig being loaded was overwritten";
    }
}

TEST_F (ApplicationLifecycleProcess, TheSystemsRequestToEndLeavesTheJackGraphBeforeProcessingStops)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // A rackspace of three plug-ins plays while the request comes.
    const auto gig = folder / "Playing.gig";
    juce::String problem;
    ASSERT_TRUE (writePluginGig (gig, 1, problem)) << problem;

    // What the server lists of the program's own ports (its clients are the only
    // ones besides the server's "system").
    auto programPorts = []
    {
        juce::StringArray ports;
        for (auto& port : juce::StringArray::fromLines (ProcessLauncher::run ({ "jack_lsp" }, 10000).output))
            if (port.isNotEmpty() && ! port.startsWith ("system:"))
                ports.add (port);
        return ports;
    };

    // The server's error lines since a point of its log.
    auto serverErrorsSince = [this] (int from)
    {
        juce::StringArray errors;
        for (auto& line : juce::StringArray::fromLines (jack.getLog().substring (from)))
            if (line.containsIgnoreCase ("error") || line.containsIgnoreCase ("not finished") || line.containsIgnoreCase ("timed out"))
                errors.add (line);
        return errors;
    };

    for (const int signalNumber : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
        const auto started = kvtest::waitForStartup (app, logFile(), "Playing");
        ASSERT_TRUE (started.isEmpty()) << started;
        ASSERT_TRUE (kvtest::waitUntil ([&] { return programPorts().size() > 0; })) << "the program has no JACK ports";

        // How often the server reports late cycles on this machine now, while the
        // program plays: the same length of time as its end may take, just before it.
        const int playingFrom = jack.getLog().length();
        const auto playingFor = juce::RelativeTime::seconds (2.0);
        juce::Thread::sleep ((int) playingFor.inMilliseconds());   // a window of measurement, not a wait
        const int whilePlaying = serverErrorsSince (playingFrom).size();

        const int logBefore = jack.getLog().length();
        const auto askedAt = juce::Time::getMillisecondCounter();
        ASSERT_EQ (::kill (app.getPid(), signalNumber), 0);
        ASSERT_TRUE (app.waitForExit (30000)) << "the program outlived the request\n" << kvtest::logOfProcess (logFile(), app);

        // The server is done with the program once its ports are gone; a client that
        // vanished without leaving is waited for until the server's client time-out.
        EXPECT_TRUE (kvtest::waitUntil ([&] { return programPorts().isEmpty(); }))
            << "still listed: " << programPorts().joinIntoString (", ");
        const auto endingTook = juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounter() - askedAt));

        // A program that stops processing while it is still in the graph makes the
        // server log a late client and a process error on every cycle until it leaves
        // (hundreds of lines for a second or more). A machine busy with other work may
        // make any client late in a single cycle, which logs the same two or three lines
        // once: that says nothing of how the program ends. So a few such lines are
        // allowed, and on a machine that made the program late while it played, twice
        // as many as it then logged in the same time; never a run of them.
        const auto errors = serverErrorsSince (logBefore);
        constexpr int linesOfAFewLateCycles = 8;
        const double windows = juce::jmax (1.0, endingTook.inSeconds() / playingFor.inSeconds());
        const int allowed = linesOfAFewLateCycles + (int) std::ceil (2.0 * whilePlaying * windows);
        EXPECT_LE (errors.size(), allowed)
            << errors.size() << " error lines of the server in " << endingTook.inSeconds() << " s (" << whilePlaying
            << " in " << playingFor.inSeconds() << " s while the program played), the first:\n"
            << errors.joinIntoString ("\n").substring (0, 2000);

        // The program ended in order: shut down and exited, not killed by the signal.
        EXPECT_EQ (app.getTermSignal(), 0) << app.getStderr();
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_TRUE (log.contains ("Quitting at the system's request (signal " + juce::String (signalNumber) + ")")) << log;
        EXPECT_TRUE (log.contains ("Korvane shut down")) << log;
    }
}

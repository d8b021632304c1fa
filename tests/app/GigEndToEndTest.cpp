// End to end, as a performer runs it: the application binary opens a gig file given on
// its command line, holding two rackspaces of Debian's VST2 plug-ins, on a private JACK
// server with the dummy backend; a JACK client of our own plays a sine into its inputs
// and measures its outputs; Ctrl+S typed into the window saves the gig, and the saved
// file opened again saves to the same bytes. A gig whose plug-ins were uninstalled
// names each missing one in the log and on the status line.

#include "../engine/GigFileBuilder.h"
#include "base/DialogService.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::vstDescription;
juce::String bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString();
}

/** Writes the show: "EQ" (audio in -> 3BandEQ at -12 dB master -> audio out) and
    "Reverb" (audio in -> MVerb -> audio out), the first one active. */
bool writeTwoRackspaceGig (const juce::File& file, juce::String& problem)
{
    kvtest::GigFileBuilder builder;

    auto chain = [&] (const juce::String& name, const juce::String& plugin) -> RackSpace*
    {
        auto* r = builder.addRackspace (name);
        const auto description = vstDescription (plugin);
        const int id = r->addPlugin (description);

        if (id < 0)
        {
            problem = "cannot load " + plugin;
            return nullptr;
        }

        const auto block = (juce::uint32) id;
        for (int ch = 0; ch < 2; ++ch)
        {
            r->addConnection (r->getState().getAudioInputNodeId(), ch, block, ch);
            r->addConnection (block, ch, r->getState().getAudioOutputNodeId(), ch);
        }
        return r;
    };

    auto* eq = chain ("EQ", "/usr/lib/vst/3BandEQ-vst.so");
    auto* reverb = chain ("Reverb", "/usr/lib/vst/MVerb-vst.so");
    if (eq == nullptr || reverb == nullptr)
        return false;

    // Master at -12 dB (range -24..+24 dB): what comes out is the plug-in's work.
    eq->forEachPlugin ([] (juce::AudioProcessor* p, juce::uint32)
    {
        for (auto* parameter : p->getParameters())
            if (parameter->getName (32).containsIgnoreCase ("master"))
                parameter->setValueNotifyingHost (0.25f);
    });

    // Laid out as the wiring view lays out what it shows, so that the
    // application has nothing to add.
    builder.placeBlocksAsTheWiringViewDoes();
    return builder.save (file, problem);
}

struct GigEndToEnd : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    GigEndToEnd()
    {
        // Boxes (start-up says no plug-in is known yet) are answered, not left open.
        env.set ("KV_DIALOG_ANSWER", "0");
    }

    static ProcessLauncher::Result tool (const juce::String& name, const juce::StringArray& args, int timeoutMs = 20000)
    {
        return kvtest::runTool (name, args, timeoutMs);
    }

    ::testing::AssertionResult waitUntilRunning (kvtest::KorvaneProcess& app)
    {
        const auto problem = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), "Two Racks");
        return problem.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << problem;
    }

    /** The loudest sample the application's outputs give while a -6 dBFS sine plays
        into its inputs (-1 when the probe could not measure). */
    static double outputPeak()
    {
        const auto result = tool ("kvjackprobe", { "Korvane", "400", "10000" });
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }

    /** Runs the application on the gig until its output shows the EQ rackspace at
        work, saves with Ctrl+S, quits; the file's bytes afterwards. */
    juce::String openPlayAndSave (const juce::File& gig)
    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
        EXPECT_TRUE (waitUntilRunning (app));

        // A sine at 0.5 comes out of 3BandEQ at -12 dB: about 0.125. A straight wire
        // (no gig, or the gig without its plug-in's state) would give 0.5.
        double peak = -1.0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            peak = outputPeak();
            if (peak > 0.05 && peak < 0.25)
                break;
            juce::Thread::sleep (100);
        }
        RecordProperty ("outputPeak", juce::String (peak, 4).toStdString());
        EXPECT_GT (peak, 0.05) << "the output is silent";
        EXPECT_LT (peak, 0.25) << "the output does not come through the EQ at -12 dB";

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        // A key typed before the window has the keyboard focus goes nowhere (a loaded
        // machine can be slow to give it), so the key is typed again until the gig is saved.
        const auto saveDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < saveDeadline)
        {
            EXPECT_EQ (tool ("kvxwin", { "key", "Two Racks", "ctrl+s", juce::String (app.getPid()) }).exitCode, 0);
            const auto retryAt = juce::Time::getMillisecondCounter() + 5000;
            while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < retryAt)
                juce::Thread::sleep (25);
        }
        EXPECT_NE (gig.getLastModificationTime(), before) << "Ctrl+S did not save the gig";

        EXPECT_EQ (tool ("kvxwin", { "close", "Two Racks", juce::String (app.getPid()) }).exitCode, 0);
        EXPECT_TRUE (app.waitForExit (30000));
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
        return bytesOf (gig);
    }
};
} // namespace

TEST_F (GigEndToEnd, TwoRackspacesOfVst2PlugInsPlayAndSaveToTheSameFile)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = folder.get().getChildFile ("Two Racks.gig");
    juce::String problem;
    ASSERT_TRUE (writeTwoRackspaceGig (gig, problem)) << problem;
    const auto written = bytesOf (gig);
    ASSERT_TRUE (written.contains ("name=\"EQ\"") && written.contains ("name=\"Reverb\""));

    const auto firstSave = openPlayAndSave (gig);
    ASSERT_FALSE (HasFailure());
    EXPECT_TRUE (firstSave.contains ("name=\"EQ\"") && firstSave.contains ("name=\"Reverb\""));

    const auto secondSave = openPlayAndSave (gig);
    EXPECT_EQ (secondSave, firstSave);

    // The application writes what this process wrote for the same gig.
    EXPECT_EQ (firstSave, written);
}

// The performer's plug-ins, copied where a gig found them, then uninstalled: the gig
// opens with their blocks as placeholders, and the log and the status line name each
// missing plug-in, its file and its rackspace.
TEST_F (GigEndToEnd, AGigOpenedWithMissingPlugInsNamesEachWithItsFileAndRackspace)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto plugins = folder.get().getChildFile ("plugins");
    ASSERT_TRUE (plugins.createDirectory());
    const auto gig = folder.get().getChildFile ("Missing Show.gig");
    juce::StringArray expected;
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("Intro");
        const std::pair<const char*, const char*> blocks[] = { { "Strings", "/usr/lib/vst/MVerb-vst.so" },
                                                               { "Keys", "/usr/lib/vst/3BandEQ-vst.so" } };
        for (auto& [rackspace, file] : blocks)
        {
            const juce::File original (file);
            ASSERT_TRUE (original.existsAsFile()) << file;
            const auto copy = plugins.getChildFile (original.getFileName());
            ASSERT_TRUE (original.copyFileTo (copy));
            const auto description = vstDescription (copy.getFullPathName());
            ASSERT_FALSE (description.name.isEmpty()) << copy.getFullPathName();
            ASSERT_GE (builder.addRackspace (rackspace)->addPlugin (description), 0) << copy.getFullPathName();
            expected.add ("Missing plug-in: " + description.name + " (" + copy.getFullPathName() + ") in rackspace \""
                          + rackspace + "\"");
        }
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }
    ASSERT_TRUE (plugins.deleteRecursively());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto logFile = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, logFile, "Missing Show");
    ASSERT_TRUE (started.isEmpty()) << started;

    // The status line shows them (red) as the gig comes up.
    kvtest::rootScreenshot ("gig-missing-plugins-status-line");
    const auto log = kvtest::logOfProcess (logFile, app);
    for (auto& line : expected)
        EXPECT_TRUE (log.contains (line)) << line << "\nlog:\n" << log;
    EXPECT_EQ (log.indexOf (expected[0]) < log.indexOf (expected[1]), true) << "in rackspace order";

    EXPECT_EQ (tool ("kvxwin", { "close", "Missing Show", juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

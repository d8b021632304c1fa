// The start-up plug-in scan of the application run as its own process: Debian's VST2
// plug-ins beside two faulty ones (one crashes while described, one hangs), each
// examined by the scan program, never inside the application.

#include "base/ProcessLauncher.h"
#include "plugins/CrashedPluginsFile.h"

#include "../engine/GigFileBuilder.h"
#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "TestPaths.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace
{
const juce::File faultyPlugins = juce::File (kvtest::toolsDir()).getSiblingFile ("testplugins").getChildFile ("faulty");

/** The processes whose command line holds the text. */
juce::StringArray processesWith (const juce::String& text)
{
    juce::StringArray found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
    {
        const juce::String name (entry.path().filename().string());
        if (! name.containsOnly ("0123456789"))
            continue;
        // Files under /proc report no size: read them as a stream.
        std::ifstream in (entry.path() / "cmdline", std::ios::binary);
        std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::replace (bytes.begin(), bytes.end(), '\0', ' ');
        const auto commandLine = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        if (commandLine.contains (text))
            found.add (name + ": " + commandLine);
    }
    return found;
}

struct PluginScanProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder plugins;
    juce::StringPairArray env = home.getEnvironment();

    PluginScanProcess()
    {
        env.set ("KV_DIALOG_ANSWER", "0");
        env.set ("VST_PATH", plugins.get().getFullPathName());
    }

    juce::File logFile() const       { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::File optionsFile() const   { return home.getOptionsFolder().getChildFile ("Korvane.settings"); }
    juce::File crashFile() const     { return home.getOptionsFolder().getChildFile ("RecentlyCrashedPluginsList"); }

    void writeOptions (const juce::String& values)
    {
        home.getOptionsFolder().createDirectory();
        optionsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n");
    }

    juce::File addPlugin (const juce::File& file)
    {
        const auto link = plugins / file.getFileName();
        EXPECT_TRUE (file.createSymbolicLink (link, true)) << file.getFullPathName();
        return link;
    }

    std::unique_ptr<juce::XmlElement> savedPluginList() const
    {
        auto options = juce::XmlDocument::parse (optionsFile());
        if (options == nullptr)
            return {};
        if (auto* value = options->getChildByAttribute ("name", "pluginList"))
            if (auto* list = value->getChildElement (0))
                return std::make_unique<juce::XmlElement> (*list);
        return {};
    }

    static juce::StringArray failedFiles (const juce::XmlElement& list)
    {
        juce::StringArray files;
        for (auto* e : list.getChildWithTagNameIterator ("BLACKLISTED"))
            files.add (e->getStringAttribute ("id"));
        return files;
    }

    /** Runs the application until start-up is complete, does what the test wants done
        then, and closes it. */
    juce::String runOnce (kvtest::KorvaneProcess& app, std::function<void()> whileRunning = {})
    {
        if (auto error = kvtest::waitForStartup (app, logFile(), "Untitled"); error.isNotEmpty())
            return error + "\nlog:\n" + kvtest::logOfProcess (logFile(), app) + "\nstderr:\n" + app.getStderr();
        if (whileRunning)
            whileRunning();
        if (kvtest::windowTool ({ "close", "Untitled", juce::String (app.getPid()) }).exitCode != 0)
            return "the window did not close; log:\n" + kvtest::logOfProcess (logFile(), app);
        if (! app.waitForExit (20000))
            return "the application did not end";
        return {};
    }
};
} // namespace

TEST_F (PluginScanProcess, FaultyPluginsFailAndDebianOnesAreListedAndARestartExaminesNothing)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    juce::StringArray debian { "Kars-vst.so", "MVerb-vst.so", "3BandEQ-vst.so", "PingPongPan-vst.so",
                               "lsp-plugins/comp-delay-mono.so" };
    for (auto& name : debian)
        addPlugin (juce::File ("/usr/lib/vst").getChildFile (name));
    const auto crashing = addPlugin (faultyPlugins.getChildFile ("KVCrashOnDescribe.so"));
    const auto hanging = addPlugin (faultyPlugins.getChildFile ("KVHangOnDescribe.so"));
    writeOptions ("<VALUE name=\"pluginScannerTimeoutSec\" val=\"2\"/>");

    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_EQ (runOnce (app), "");
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();

        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_TRUE (log.contains ("examining " + crashing.getFullPathName())) << log;
        EXPECT_TRUE (log.contains ("examining " + hanging.getFullPathName())) << log;
    }

    auto list = savedPluginList();
    ASSERT_NE (list, nullptr) << optionsFile().loadFileAsString().substring (0, 2000);
    const auto written = list->toString();

    const auto failed = failedFiles (*list);
    EXPECT_TRUE (failed.contains (crashing.getFullPathName())) << written;
    EXPECT_TRUE (failed.contains (hanging.getFullPathName())) << written;
    EXPECT_EQ (failed.size(), 2) << written;

    // Each failed file keeps why it failed, for the failed list.
    const auto reasonOf = [&] (const juce::File& file)
    {
        for (auto* e : list->getChildWithTagNameIterator ("BLACKLISTED"))
            if (e->getStringAttribute ("id") == file.getFullPathName())
                return e->getStringAttribute ("reason");
        return juce::String();
    };
    EXPECT_TRUE (reasonOf (crashing).contains ("crashed while it was loaded (signal ")) << written;
    EXPECT_TRUE (reasonOf (hanging).contains ("did not answer for 2 s")) << written;

    for (auto& name : debian)
    {
        SCOPED_TRACE (name.toStdString());
        const auto file = (plugins / juce::File (name).getFileName()).getFullPathName();
        auto* plugin = list->getChildByAttribute ("file", file);
        ASSERT_NE (plugin, nullptr) << written;
        EXPECT_EQ (plugin->getStringAttribute ("format"), "VST");
        EXPECT_TRUE (plugin->getStringAttribute ("category").isNotEmpty());
        EXPECT_TRUE (plugin->hasAttribute ("numInputs") && plugin->hasAttribute ("numOutputs"));
        EXPECT_GT (plugin->getIntAttribute ("numOutputs"), 0);
        EXPECT_TRUE (plugin->getBoolAttribute ("isEnabled"));
    }
    auto* kars = list->getChildByAttribute ("file", (plugins / "Kars-vst.so").getFullPathName());
    ASSERT_NE (kars, nullptr);
    EXPECT_EQ (kars->getStringAttribute ("category"), "Synth");
    EXPECT_EQ (kars->getIntAttribute ("numInputs"), 0);
    EXPECT_EQ (kars->getIntAttribute ("numOutputs"), 1);

    EXPECT_FALSE (crashFile().exists());

    // Everything is up to date now: no scan program runs, the list stays as it was.
    // Ctrl+Shift+P opens the plug-in manager.
    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_EQ (runOnce (app, [&]
        {
            EXPECT_EQ (kvtest::windowTool ({ "key", "Untitled", "ctrl+shift+p", juce::String (app.getPid()) }).exitCode, 0);
            EXPECT_EQ (kvtest::windowTool ({ "wait", "Plugin Manager", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0);
        }), "");
        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_FALSE (log.contains ("examining")) << log;
    }
    list = savedPluginList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->toString(), written);
}

TEST_F (PluginScanProcess, KilledWhileAPluginHangsTheRestartListsItFailedUnexamined)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    const auto hanging = addPlugin (faultyPlugins.getChildFile ("KVHangOnDescribe.so"));
    writeOptions ("<VALUE name=\"pluginScannerTimeoutSec\" val=\"59\"/>");

    {
        kvtest::KorvaneProcess app ({}, env);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! CrashedPluginsFile::read (crashFile()).contains (hanging.getFullPathName())
               && app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (25);
        ASSERT_TRUE (CrashedPluginsFile::read (crashFile()).contains (hanging.getFullPathName()))
            << kvtest::logOfProcess (logFile(), app) << "\nstderr:\n" << app.getStderr();

        // The file is UTF-16 with a byte-order mark.
        juce::MemoryBlock bytes;
        crashFile().loadFileAsData (bytes);
        ASSERT_GE (bytes.getSize(), 2u);
        EXPECT_EQ ((juce::uint8) bytes[0], 0xff);
        EXPECT_EQ ((juce::uint8) bytes[1], 0xfe);

        // The scan program examines the hanging plug-in ...
        const auto programDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        // (waits on this test's own plug-in file: other tests' scans may run beside it)
        while (processesWith (hanging.getFullPathName()).isEmpty() && juce::Time::getMillisecondCounter() < programDeadline)
            juce::Thread::sleep (25);
        ASSERT_FALSE (processesWith (hanging.getFullPathName()).isEmpty())
            << kvtest::logOfProcess (logFile(), app) << "\nstderr:\n" << app.getStderr();

        ::kill (app.getPid(), SIGKILL);
        ASSERT_TRUE (app.waitForExit (10000));

        // ... and does not outlive the application.
        const auto goneDeadline = juce::Time::getMillisecondCounter() + 5000;
        while (! processesWith (hanging.getFullPathName()).isEmpty() && juce::Time::getMillisecondCounter() < goneDeadline)
            juce::Thread::sleep (25);
        EXPECT_TRUE (processesWith (hanging.getFullPathName()).isEmpty()) << processesWith (hanging.getFullPathName()).joinIntoString ("\n");
    }

    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_EQ (runOnce (app), "");
        const auto log = kvtest::logOfProcess (logFile(), app);
        EXPECT_FALSE (log.contains ("examining")) << log;
    }

    auto list = savedPluginList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (failedFiles (*list), juce::StringArray (hanging.getFullPathName()));
    EXPECT_FALSE (crashFile().exists());
}

TEST_F (PluginScanProcess, TheWindowAnswersWhileAPluginHangsAndAGigNamingFailedPluginsOpensWithPlaceholders)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    const auto hanging = addPlugin (faultyPlugins.getChildFile ("KVHangOnDescribe.so"));
    const auto crashing = addPlugin (faultyPlugins.getChildFile ("KVCrashOnDescribe.so"));
    // Long enough to tell "usable during the scan" from "usable after it".
    writeOptions ("<VALUE name=\"pluginScannerTimeoutSec\" val=\"8\"/>");

    // A gig of two Debian plug-ins, then pointed at the faulty ones (a gig cannot be
    // built with a plug-in that never loads).
    kvtest::TempFolder gigs;
    const auto gig = gigs / "Faulty Show.gig";
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Faulty");
        ASSERT_GT (rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/MVerb-vst.so")), 0);
        ASSERT_GT (rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so")), 0);
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }
    auto text = gig.loadFileAsString();
    ASSERT_TRUE (text.contains ("/usr/lib/vst/MVerb-vst.so") && text.contains ("/usr/lib/vst/3BandEQ-vst.so"));
    gig.replaceWithText (text.replace ("/usr/lib/vst/MVerb-vst.so", hanging.getFullPathName())
                             .replace ("/usr/lib/vst/3BandEQ-vst.so", crashing.getFullPathName()));

    const auto started = juce::Time::getMillisecondCounter();
    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);

    // While the scan still waits for the hanging plug-in, the window takes a performer's
    // shortcut (Ctrl+Shift+P: the plug-in manager). Before a gig is shown the main
    // window is titled "Korvane4" or "Untitled". A busy machine may take its time to
    // show the window; what counts is that the shortcut works before start-up completes.
    const juce::String mainWindow ("[KU]*[4d]");
    ASSERT_EQ (kvtest::windowTool ({ "wait", mainWindow, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0)
        << kvtest::logOfProcess (logFile(), app) << "\nstderr:\n" << app.getStderr();
    bool managerShown = false, scanEnded = false;
    while (! managerShown && ! scanEnded && juce::Time::getMillisecondCounter() - started < 30000)
    {
        scanEnded = kvtest::logOfProcess (logFile(), app).contains ("Start-up complete");
        kvtest::windowTool ({ "key", mainWindow, "ctrl+shift+p", juce::String (app.getPid()) });
        managerShown = kvtest::windowTool ({ "wait", "Plugin Manager", "300", juce::String (app.getPid()) }).exitCode == 0;
    }
    EXPECT_TRUE (managerShown) << "no plug-in manager while the scan waited; log:\n" << kvtest::logOfProcess (logFile(), app);
    EXPECT_FALSE (scanEnded) << "start-up completed before the shortcut was taken";

    // The scan ends, the gig opens: neither faulty plug-in is loaded into the
    // application, each stands as a placeholder and the performer is told.
    ASSERT_EQ (kvtest::waitForStartup (app, logFile(), "Faulty Show"), "");
    const auto log = kvtest::logOfProcess (logFile(), app);
    EXPECT_TRUE (log.contains ("Gig file opened: " + gig.getFullPathName())) << log;
    for (auto& file : { hanging, crashing })
        EXPECT_TRUE (log.contains ("Plug-in not loaded: The plug-in ") && log.contains ("(" + file.getFullPathName() + ") crashed or did not answer"))
            << log;
    EXPECT_TRUE (app.isRunning());

    ASSERT_EQ (kvtest::windowTool ({ "close", "Faulty Show", juce::String (app.getPid()) }).exitCode, 0);
    ASSERT_TRUE (app.waitForExit (20000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();

    // The placeholders kept what the gig says of the plug-ins.
    EXPECT_TRUE (gig.loadFileAsString().contains (hanging.getFullPathName()));
}

TEST_F (PluginScanProcess, APluginsForgedDescriptionsStayOutOfTheList)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    const auto forger = addPlugin (faultyPlugins.getChildFile ("KVForgedDescriptions.so"));
    const auto kars = addPlugin (juce::File ("/usr/lib/vst/Kars-vst.so"));

    {
        kvtest::KorvaneProcess app ({}, env);
        ASSERT_EQ (runOnce (app), "");
    }

    auto list = savedPluginList();
    ASSERT_NE (list, nullptr) << optionsFile().loadFileAsString().substring (0, 2000);
    juce::StringArray files, names;
    for (auto* plugin : list->getChildWithTagNameIterator ("PLUGIN"))
    {
        files.add (plugin->getStringAttribute ("file"));
        names.add (plugin->getStringAttribute ("name"));
    }
    EXPECT_EQ (files.size(), 2) << files.joinIntoString ("\n").substring (0, 2000);
    EXPECT_TRUE (files.contains (kars.getFullPathName()));
    const auto own = files.indexOf (forger.getFullPathName());
    ASSERT_GE (own, 0) << files.joinIntoString ("\n").substring (0, 2000);
    EXPECT_EQ (names[own], "KVForgedDescriptions");
    EXPECT_TRUE (failedFiles (*list).isEmpty());
}

// A performer's first start on a fresh home folder with Debian's plug-in packages: the
// first scan looks in the standard folders (VST_PATH unset), "lxvst" ones included, and
// lists the Dragonfly reverbs, the DPF plug-ins and the LSP ones. The program's JACK
// client carries the program's name, and a machine without the ALSA sequencer gets one
// log line about it, not the MIDI library's errors.
TEST_F (PluginScanProcess, AFreshHomeFindsDebiansPluginsInTheStandardFolders)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("VST_PATH", kvtest::KorvaneProcess::unset);

    juce::String jackPorts;
    {
        kvtest::KorvaneProcess app ({}, env);

        // The first scan shows its progress in front of the main window while it runs
        // ("Korvane4" or "Untitled" before a gig is shown), and ends with what it found.
        const juce::String mainWindow ("[KU]*[4d]"), pid (app.getPid());
        ASSERT_EQ (kvtest::windowTool ({ "wait", "Plugin Scan", juce::String (kvtest::failureLimitMs), pid }).exitCode, 0)
            << kvtest::logOfProcess (logFile(), app) << "\nstderr:\n" << app.getStderr();
        ASSERT_EQ (kvtest::windowTool ({ "wait", mainWindow, juce::String (kvtest::failureLimitMs), pid }).exitCode, 0);
        int above = -1;
        for (int attempt = 0; attempt < 100 && above != 0; ++attempt, juce::Thread::sleep (50))
            above = kvtest::windowTool ({ "above", "Plugin Scan", mainWindow, pid }).exitCode;
        EXPECT_EQ (above, 0) << "the scan's window is not in front of the main window";
        EXPECT_FALSE (kvtest::logOfProcess (logFile(), app).contains ("Start-up complete")) << "shown only after the scan";

        ASSERT_EQ (runOnce (app, [&]
        {
            jackPorts = ProcessLauncher::run ({ "jack_lsp" }, 10000).output;
            const auto log = kvtest::logOfProcess (logFile(), app);
            const auto found = log.fromFirstOccurrenceOf ("Plug-in scan finished: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
            EXPECT_TRUE (found.endsWith (" new plug-ins") || found.contains (" new plug-ins, ")) << log;
            EXPECT_GE (found.getIntValue(), 4) << found;
            std::cout << "first scan: " << found << std::endl;
        }), "");
        EXPECT_EQ (app.getExitCode(), 0) << "signal " << app.getTermSignal() << "\n" << app.getStderr() << kvtest::logOfProcess (logFile(), app);

        EXPECT_TRUE (jackPorts.contains ("Korvane:")) << jackPorts;
        EXPECT_FALSE (jackPorts.contains ("JUCEJack")) << jackPorts;

        if (! juce::File ("/dev/snd/seq").exists())
        {
            EXPECT_FALSE (app.getStderr().contains ("ALSA lib")) << app.getStderr().substring (0, 2000);
            const auto log = kvtest::logOfProcess (logFile(), app);
            int mentions = 0;
            for (auto& line : juce::StringArray::fromLines (log))
                mentions += line.contains ("ALSA sequencer") ? 1 : 0;
            EXPECT_EQ (mentions, 1) << log;
        }
    }

    auto list = savedPluginList();
    ASSERT_NE (list, nullptr) << optionsFile().loadFileAsString().substring (0, 2000);
    const auto written = list->toString();

    for (auto file : { "/usr/lib/lxvst/DragonflyHallReverb-vst.so", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so",
                       "/usr/lib/lxvst/DragonflyPlateReverb-vst.so", "/usr/lib/lxvst/DragonflyEarlyReflections-vst.so",
                       "/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/MVerb-vst.so", "/usr/lib/vst/3BandEQ-vst.so",
                       "/usr/lib/vst/lsp-plugins/comp-delay-mono.so", "/usr/lib/vst/lsp-plugins/compressor-stereo.so" })
    {
        if (! juce::File (file).existsAsFile())
            continue;   // a package this machine lacks
        auto* plugin = list->getChildByAttribute ("file", file);
        EXPECT_NE (plugin, nullptr) << file << " not listed";
        if (plugin != nullptr)
        {
            EXPECT_EQ (plugin->getStringAttribute ("format"), "VST") << file;
        }
    }
}

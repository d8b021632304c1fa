// The application with our example extension in its extensions folder, on a private
// JACK server: the question asked once, the extension loaded before the gig (whose
// script calls the extension's script function), heard (rackspace switches, MIDI in,
// the views, edit mode, the tuner, song changes), a note the extension consumes never
// reaching the rackspace, its menu in the menu bar, and "Reload Third Party Libraries"
// while MIDI flows.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageSender.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "PointerAndKeys.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
/** Two rackspaces, "A" and "B", each passing its MIDI input to "JACK MIDI Out 1"; the
    songs "One" (playing A) and "Two" (playing B); a gig script that calls the example
    extension's script function as it starts. */
bool writeShow (const juce::File& file, juce::String& problem)
{
    kvtest::GigFileBuilder builder;

    for (auto* name : { "A", "B" })
    {
        auto* rack = builder.addRackspace (name);
        auto description = kvtest::internalDescription ("MIDI Out");
        description.name = "MIDI Out (JACK MIDI Out 1)";
        description.descriptiveName = "JACK MIDI Out 1";
        const int out = rack->addPlugin (description);
        if (dynamic_cast<MIDIMessageSender*> (rack->getProcessorForNode ((juce::uint32) out)) == nullptr)
        {
            problem = "no MIDI Out block";
            return false;
        }
        rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, (juce::uint32) out,
                             RackSpace::midiChannelIndex);
    }

    builder.addSong ("One", { "Only" });
    builder.addSong ("Two", { "First", "Second" });
    builder.getGigScript().setSource ("var sum : integer\n"
                                      "Initialization\n"
                                      "    sum = ExampleExtension_Add (2, 3)\n"
                                      "End\n");

    return builder.save (file, problem);
}

int count (const juce::String& text, const juce::String& part)
{
    int n = 0;
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++n;
    return n;
}
} // namespace

struct ExtensionsProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    juce::File extensionLog = folder.get().getChildFile ("extension.log");

    ExtensionsProcess()
    {
        env.set ("KV_DIALOG_ANSWER", "0");
        env.set ("KV_EXAMPLE_LOG", extensionLog.getFullPathName());
    }

    juce::File extensionsFolder() const   { return home.getHome().getChildFile (".local/share/Korvane/Extensions"); }
    juce::String heard() const            { return extensionLog.loadFileAsString(); }

    bool hears (const juce::String& part, int times = 1, int timeoutMs = 20000) const
    {
        return kvtest::waitUntil ([&] { return count (heard(), part) >= times; }, timeoutMs);
    }

    static ProcessLauncher::Result jackMidi (const juce::StringArray& args, int timeoutMs = 30000)
    {
        return kvtest::runTool ("kvjackmidi", args, timeoutMs);
    }
};

TEST_F (ExtensionsProcess, TheExampleExtensionIsAskedAboutLoadsHearsConsumesAndReloadsWhileMidiFlows)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const juce::File built (juce::String (KV_TEST_EXTENSIONS_DIR) + "/KVExampleExtension/KVExampleExtension.so");
    ASSERT_TRUE (built.existsAsFile()) << built.getFullPathName();
    ASSERT_TRUE (extensionsFolder().createDirectory());
    ASSERT_TRUE (built.copyFileTo (extensionsFolder().getChildFile ("KVExampleExtension.so")));

    const auto gig = folder.get().getChildFile ("Extension Show.gig");
    juce::String problem;
    ASSERT_TRUE (writeShow (gig, problem)) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto logFile = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, logFile, "Extension Show");
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto pid = juce::String (app.getPid());

    // Asked once (answered Yes), then loaded: KVRegister registered the 20 hooks and
    // OnOpen ran once everything was loaded.
    ASSERT_TRUE (hears ("open 1")) << heard() << "\n" << app.getStderr();
    EXPECT_EQ (count (app.getStderr(), "Dialog: New Extension: Do you want to install the library 'KVExampleExtension.so'?"), 1)
        << app.getStderr();
    EXPECT_TRUE (heard().contains ("register 20"));

    // The libraries load before the gig opens: its script, compiled as the gig loads,
    // calls the extension's function.
    EXPECT_TRUE (hears ("script add 2 3")) << heard() << "\n" << app.getStderr();

    // The Extensions menu follows Options in the menu bar (File, Edit, View, Options,
    // Extensions): its library's sub-menu holds the command, which the extension runs.
    const auto deadlineMenu = juce::Time::getMillisecondCounter() + 30000;
    bool screenshotTaken = false;
    while (! heard().contains ("menu 0") && juce::Time::getMillisecondCounter() < deadlineMenu)
    {
        kvtest::windowTool ({ "click", "Extension Show", "22", "11", pid });
        juce::Thread::sleep (800);
        ProcessLauncher::run ({ "xdotool", "key", "--delay", "200", "Right", "Right", "Right", "Right", "Down", "Right" }, 10000);
        juce::Thread::sleep (500);
        if (! screenshotTaken)
        {
            kvtest::rootScreenshot ("extensions-process-menu");
            screenshotTaken = true;
        }
        ProcessLauncher::run ({ "xdotool", "key", "Return" }, 10000);
        kvtest::waitUntil ([&] { return heard().contains ("menu 0"); }, 3000);
    }
    EXPECT_TRUE (heard().contains ("menu 0")) << heard();

    // A note the extension consumes never reaches the rackspace (its MIDI Out block);
    // the other one passes.
    const auto through = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1", "--gap", "300", "--listen", "1500",
                                     "903c64", "803c00", "903d64", "803d00" });
    ASSERT_EQ (through.exitCode, 0) << through.output;
    EXPECT_TRUE (through.output.contains ("903c64")) << through.output;
    EXPECT_FALSE (through.output.contains ("903d64")) << through.output;
    EXPECT_TRUE (hears ("90 3d 64 consumed")) << heard();
    EXPECT_TRUE (hears ("90 3c 64")) << heard();

    // A program change switches to "B": the extension hears the rackspace switch.
    ASSERT_EQ (jackMidi ({ "--to", "KorvaneMIDI:in_1", "c001" }).exitCode, 0);
    EXPECT_TRUE (hears ("rackspace 1")) << heard();

    // The views, edit mode and the tuner, by their keys: each change is heard once.
    auto typeUntilHeard = [&] (const char* keys, const juce::String& part, int times = 1)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (count (heard(), part) < times && juce::Time::getMillisecondCounter() < deadline)
        {
            kvtest::windowTool ({ "key", "Extension Show", keys, pid });
            hears (part, times, 3000);
        }
        return count (heard(), part) >= times;
    };

    EXPECT_TRUE (typeUntilHeard ("ctrl+e", "edit 1")) << heard();
    EXPECT_TRUE (typeUntilHeard ("ctrl+e", "edit 0")) << heard();
    EXPECT_TRUE (typeUntilHeard ("ctrl+t", "wiring")) << heard();
    EXPECT_TRUE (typeUntilHeard ("ctrl+t", "panels")) << heard();
    EXPECT_TRUE (typeUntilHeard ("shift+t", "tuner 1")) << heard();
    EXPECT_TRUE (typeUntilHeard ("Escape", "tuner 0")) << heard();
    EXPECT_EQ (count (heard(), "edit "), 2);
    EXPECT_EQ (count (heard(), "tuner "), 2);

    // Setlist view, then the song finder jumps to "Two": the extension hears the view
    // change and the song change.
    EXPECT_TRUE (typeUntilHeard ("ctrl+shift+l", "mode 1")) << heard();
    const juce::String finder = "Quick song finder";
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        kvtest::windowTool ({ "key", "Extension Show", "ctrl+f", pid });
        return kvtest::windowTool ({ "wait", finder, "3000", pid }).exitCode == 0;
    }, 30000)) << heard();
    for (auto key : { "t", "w", "o" })
        ASSERT_EQ (kvtest::windowTool ({ "key", finder, key, pid }).exitCode, 0);
    ASSERT_EQ (kvtest::windowTool ({ "key", finder, "Return", pid }).exitCode, 0);
    EXPECT_TRUE (hears ("song 0 1")) << heard();
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (app, finder) == 0; }, 10000));
    EXPECT_TRUE (typeUntilHeard ("ctrl+t", "mode 0")) << heard();

    // Options > Reload Third Party Libraries (the last entry of the fourth menu) while
    // notes stream in: OnClose, then the library is loaded and opened again.
    juce::StringArray notes { "--to", "KorvaneMIDI:in_1", "--gap", "10" };
    for (int i = 0; i < 200; ++i)
        notes.addArray ({ "903c40", "803c00" });
    auto streaming = std::async (std::launch::async, [notes] { return jackMidi (notes, 60000); });

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! app.getStderr().contains ("Dialog: External libraries") && juce::Time::getMillisecondCounter() < deadline)
    {
        kvtest::windowTool ({ "click", "Extension Show", "22", "11", pid });
        juce::Thread::sleep (800);
        ProcessLauncher::run ({ "xdotool", "key", "--delay", "200", "Right", "Right", "Right", "Up", "Return" }, 10000);
        kvtest::waitUntil ([&] { return app.getStderr().contains ("Dialog: External libraries"); }, 4000);
    }

    ASSERT_TRUE (app.getStderr().contains ("Dialog: External libraries: Reloaded 1 libraries:")) << app.getStderr();
    EXPECT_TRUE (hears ("close")) << heard();
    EXPECT_TRUE (hears ("open 1", 2)) << heard();
    const auto streamed = streaming.get();
    EXPECT_EQ (streamed.exitCode, 0) << streamed.output;
    EXPECT_TRUE (app.isRunning());

    // MIDI still reaches the reloaded extension.
    ASSERT_EQ (jackMidi ({ "--to", "KorvaneMIDI:in_1", "903d10", "803d00" }).exitCode, 0);
    EXPECT_TRUE (hears ("90 3d 10 consumed")) << heard();

    // Quitting: OnClose once more, and a clean exit.
    EXPECT_EQ (kvtest::windowTool ({ "close", "Extension Show", pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
    EXPECT_EQ (count (heard(), "close"), 2) << heard();
}

// The application with our example extension in its extensions folder, on a private
// JACK server: the question asked once, the extension loaded before the gig (whose
// script calls the extension's script function), heard (rackspace switches, MIDI in,
// the views, edit mode, the tuner, song changes), a note the extension consumes never
// reaching the rackspace, its menu in the menu bar, and "Reload Third Party Libraries"
// while MIDI flows.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "extensions/HostFunctionTable.h"
#include "midi/MIDIMessageSender.h"
#include "setlist/Song.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "JackResend.h"
#include "PointerAndKeys.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <thread>
#include <map>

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
    // Every kind goes to the extension and back through the script engine's stack: the
    // double Half gives and the boolean Invert gives are described, and that description
    // (a string the extension pushed) is described again.
    builder.getGigScript().setSource ("var sum : integer\n"
                                      "var text : string\n"
                                      "Initialization\n"
                                      "    sum = ExampleExtension_Add (2, 3)\n"
                                      "    text = ExampleExtension_Describe (7, ExampleExtension_Half (5.0), \"hi\", ExampleExtension_Invert (false))\n"
                                      "    text = ExampleExtension_Describe (sum, 0.25, text, false)\n"
                                      "End\n");

    return builder.save (file, problem);
}

/** The show of the host-function table: "A" (a knob "tableKnob", a framed label
    "tablePlate", the equaliser as block "eq"), "B" (variations Default, Verse, Chorus),
    both passing their MIDI input to "JACK MIDI Out 1"; a song "Opener" whose parts
    "Verse" and "Chorus" select A and B. */
bool writeTableShow (const juce::File& file, juce::String& problem)
{
    kvtest::GigFileBuilder builder;

    for (auto* name : { "A", "B" })
    {
        auto* rack = builder.addRackspace (name);
        auto description = kvtest::internalDescription ("MIDI Out");
        description.name = "MIDI Out (JACK MIDI Out 1)";
        description.descriptiveName = "JACK MIDI Out 1";
        const int out = rack->addPlugin (description);
        rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, (juce::uint32) out,
                             RackSpace::midiChannelIndex);

        if (juce::String (name) == "A")
        {
            const auto eq = (juce::uint32) rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
            if (eq == 0 || ! rack->blockNames().setNodeHandleName (eq, "eq"))
            {
                problem = "no equaliser block";
                return false;
            }
            auto* panel = kvtest::panelsOf (*rack).getPanel (0);
            panel->addWidget (std::make_unique<VantorKnob> (rack, 0))->handle = "tableKnob";
            panel->addWidget (std::make_unique<VantorLabel> (rack, 0))->handle = "tablePlate";
        }
        else
        {
            rack->variations().addVariation ("Verse");
            rack->variations().addVariation ("Chorus");
        }
    }

    builder.addSong ("Opener", { "Verse", "Chorus" });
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

    bool hears (const juce::String& part, int times = 1, int timeoutMs = kvtest::failureLimitMs) const
    {
        return kvtest::holdsWithin ([&] { return count (heard(), part) >= times; }, timeoutMs);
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
    EXPECT_TRUE (hears ("script describe 7 2.50 hi(2) true ")) << heard();
    EXPECT_TRUE (hears ("script describe 5 0.25 7 2.50 hi(2) tr(")) << heard();

    // The Extensions menu follows Options in the menu bar (File, Edit, View, Options,
    // Extensions): its library's sub-menu holds the command, which the extension runs.
    const auto deadlineMenu = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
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
        kvtest::holdsWithin ([&] { return heard().contains ("menu 0"); }, 3000);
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
    EXPECT_TRUE (kvtest::sendAgainAfterLateCycles ([] { return jackMidi ({ "--to", "KorvaneMIDI:in_1", "c001" }).exitCode == 0; },
                                                   [&] { return count (heard(), "rackspace 1") >= 1; }))
        << heard();

    // The views, edit mode and the tuner, by their keys: each change is heard once.
    auto typeUntilHeard = [&] (const char* keys, const juce::String& part, int times = 1)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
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
    })) << heard();
    for (auto key : { "t", "w", "o" })
        ASSERT_EQ (kvtest::windowTool ({ "key", finder, key, pid }).exitCode, 0);
    ASSERT_EQ (kvtest::windowTool ({ "key", finder, "Return", pid }).exitCode, 0);
    EXPECT_TRUE (hears ("song 0 1")) << heard();
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (app, finder) == 0; }));
    EXPECT_TRUE (typeUntilHeard ("ctrl+t", "mode 0")) << heard();

    // Options > Reload Third Party Libraries (the last entry of the fourth menu) while
    // notes stream in: OnClose, then the library is loaded and opened again.
    juce::StringArray notes { "--to", "KorvaneMIDI:in_1", "--gap", "10" };
    for (int i = 0; i < 200; ++i)
        notes.addArray ({ "903c40", "803c00" });
    auto streaming = std::async (std::launch::async, [notes] { return jackMidi (notes, 60000); });

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (! app.getStderr().contains ("Dialog: External libraries") && juce::Time::getMillisecondCounter() < deadline)
    {
        kvtest::windowTool ({ "click", "Extension Show", "22", "11", pid });
        juce::Thread::sleep (800);
        ProcessLauncher::run ({ "xdotool", "key", "--delay", "200", "Right", "Right", "Right", "Up", "Return" }, 10000);
        kvtest::holdsWithin ([&] { return app.getStderr().contains ("Dialog: External libraries"); }, 4000);
    }

    ASSERT_TRUE (app.getStderr().contains ("Dialog: External libraries: Reloaded 1 libraries:")) << app.getStderr();
    EXPECT_TRUE (hears ("close")) << heard();
    EXPECT_TRUE (hears ("open 1", 2)) << heard();
    const auto streamed = streaming.get();
    EXPECT_EQ (streamed.exitCode, 0) << streamed.output;
    EXPECT_TRUE (app.isRunning());

    // MIDI still reaches the reloaded extension.
    EXPECT_TRUE (kvtest::sendAgainAfterLateCycles ([] { return jackMidi ({ "--to", "KorvaneMIDI:in_1", "903d10", "803d00" }).exitCode == 0; },
                                                   [&] { return count (heard(), "90 3d 10 consumed") >= 1; }))
        << heard();

    // Quitting: OnClose once more, and a clean exit.
    EXPECT_EQ (kvtest::windowTool ({ "close", "Extension Show", pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
    EXPECT_EQ (count (heard(), "close"), 2) << heard();
}

//==============================================================================
// The example extension calls every host function from a thread of its own (started by
// a note it consumes) and writes one row per function; each row is checked against what
// the function must give, and where the function changes something the change is seen
// from outside the extension: MIDI at a JACK MIDI peer, the gig file saved, and the
// system's own reports of rackspace, variation, tempo and song-part changes.
TEST_F (ExtensionsProcess, TheExampleExtensionCallsEveryHostFunctionAgainstTheRunningProgram)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const juce::File built (juce::String (KV_TEST_EXTENSIONS_DIR) + "/KVExampleExtension/KVExampleExtension.so");
    ASSERT_TRUE (built.existsAsFile()) << built.getFullPathName();
    ASSERT_TRUE (extensionsFolder().createDirectory());
    ASSERT_TRUE (built.copyFileTo (extensionsFolder().getChildFile ("KVExampleExtension.so")));

    const auto gig = folder.get().getChildFile ("Table Show.gig");
    juce::String problem;
    ASSERT_TRUE (writeTableShow (gig, problem)) << problem;
    const auto table = folder.get().getChildFile ("table.txt");
    env.set ("KV_EXAMPLE_TABLE", table.getFullPathName());

    // KV_LoadGigByIndex (987) finds the same show, numbered, in the documents' AutoLoad
    // folder: the rows after it run against the copy.
    const auto autoLoad = home.getDocumentsFolder().getChildFile ("Korvane/AutoLoad");
    ASSERT_TRUE (autoLoad.createDirectory());
    ASSERT_TRUE (gig.copyFileTo (autoLoad.getChildFile ("987 Table Show.gig")));

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto logFile = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, logFile, "Table Show");
    ASSERT_TRUE (started.isEmpty()) << started;
    ASSERT_TRUE (hears ("open 1")) << heard() << "\n" << app.getStderr();
    const auto savedBefore = gig.getLastModificationTime();
    juce::Thread::sleep (1100);   // a save after this shows in the modification time

    // The trigger, and a JACK MIDI peer on the output while the table runs.
    const auto peer = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1", "--listen", "6000", "9f6401" });
    ASSERT_EQ (peer.exitCode, 0) << peer.output;
    ASSERT_TRUE (kvtest::waitUntil ([&] { return table.loadFileAsString().contains ("\nend"); }))
        << table.loadFileAsString() << "\n" << app.getStderr();

    std::map<juce::String, juce::String> rows;
    juce::StringArray lines;
    lines.addLines (table.loadFileAsString());
    for (auto& line : lines)
        if (line.contains ("\t"))
            rows[line.upToFirstOccurrenceOf ("\t", false, false)] = line.fromFirstOccurrenceOf ("\t", false, false);

    const auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };

    // name, the row it must give (or, with "~", a text the row must contain), an effect
    // seen outside the extension ("heard:" at the JACK peer, "not heard:", "event:" in the
    // system's reports to the extension, "saved": the gig file).
    struct Row { const char* name; juce::String expected; juce::String effect; };
    const Row expectations[] = {
        { "KV_GetMidiInDeviceCount", "1", {} },
        { "KV_GetMidiInDeviceName", "~JACK", {} },
        { "KV_GetMidiOutDeviceCount", "1", {} },
        { "KV_GetMidiOutDeviceName", "~Out 1", {} },
        { "KV_SendMidiMessageToMidiOutDevice", "sent", "heard:b0147f" },
        { "KV_SendMidiMessageToMidiOutDevice", "sent", "not heard:b015" },
        { "KV_SendMidiMessageToMidiOutDevice", "sent", "not heard:b01601" },
        { "KV_InjectMidiMessageToMidiInputDevice", "sent", "heard:903b64" },
        { "KV_InjectMidiMessageToMidiInputAlias", "sent", "not heard:903a64" },
        { "KV_TextToHexString", "61 62 63 8", {} },
        { "KV_UnregisterCallback", "1 0", {} },
        { "KV_RegisterCallback", "1 0", {} },
        { "KV_ListenForWidget", "1 0", {} },
        { "KV_ListeningForWidget", "1 0", {} },
        { "KV_ListenForMidi", "0", {} },
        { "KV_ListeningForMidi", "1", {} },
        { "KV_GetPathToMe", "~Extensions/", {} },
        { "KV_GetInstanceName", "settings", {} },
        { "KV_ShowTuner", "1", "event:tuner 1" },
        { "KV_TunerShowing", "0", "event:tuner 0" },
        { "KV_SetPlayheadState", "1", {} },
        { "KV_GetPlayheadState", "0", {} },
        { "KV_EnableMetronome", "1", {} },
        { "KV_MetronomeEnabled", "0", {} },
        { "KV_SetBPM", "120.3000", "event:tempo 120.3" },
        { "KV_GetBPM", "120.3000", {} },
        { "KV_GetCurrentTimeSignature", "4/4", {} },
        { "KV_Tap", "done", {} },
        { "KV_Panic", "done", {} },
        { "KV_ConsoleLog", "done", {} },
        { "KV_ScriptLog", "done", {} },
        { "KV_SaveGigUnconditionally", "0 1", "saved" },
        { "KV_LoadGigByIndex", "1", "window:987 Table Show" },
        { "KV_SwitchToWiringView", "done", "event:wiring" },
        { "KV_SwitchToPanelView", "done", "event:panels" },
        { "KV_GetWidgetList", "Knob:tableKnob|Label:tablePlate", {} },
        { "KV_WidgetExists", "1 0", {} },
        { "KV_SetWidgetValue", "1 0", {} },
        { "KV_GetWidgetValue", "0.250", {} },
        { "KV_SetWidgetCaption", "1", {} },
        { "KV_GetWidgetCaption", utf8 ("Caf\xc3\xa9") + " 5", {} },
        { "KV_RGBAToColor", "ffff0000 7f808080", {} },
        { "KV_ColorToRGBA", "1.000 0.000 0.000 0.502", {} },
        { "KV_SetWidgetFillColor", "ff102030", {} },
        { "KV_GetWidgetFillColor", "00000000", {} },
        { "KV_SetWidgetOutlineColor", "ff405060", {} },
        { "KV_GetWidgetOutlineColor", "00000000", {} },
        { "KV_SetWidgetOutlineThickness", "99", {} },
        { "KV_GetWidgetOutlineThickness", "0", {} },
        { "KV_SetWidgetOutlineRoundness", "0", {} },
        { "KV_GetWidgetOutlineRoundness", "0", {} },
        { "KV_SetWidgetHideOnPresentation", "1", {} },
        { "KV_GetWidgetHideState", "0", {} },
        { "KV_SetWidgetBounds", "10 20 60 70", {} },
        { "KV_GetWidgetBounds", "-7 -7 -7 -7", {} },
        { "KV_ResetWidgetToDefault", "1 1 0", {} },
        { "KV_ResetWidgetToDefault value", "0.500", {} },
        { "KV_GetPluginList", "eq", {} },
        { "KV_PluginExists", "1 0", {} },
        { "KV_GetPluginParameterCount", "1", {} },
        { "KV_GetPluginParameterName", "1 refused", {} },
        { "KV_SetPluginParameter", "0.75", {} },
        { "KV_GetPluginParameter", "0.00", {} },
        { "KV_GetPluginParameterText", "1", {} },
        { "KV_GetPluginCaption", "~", {} },
        { "KV_GetPluginName", "~", {} },
        { "KV_MapWidgetToPluginParameter", "Processing", {} },
        { "KV_GetWidgetTextValue", "Processing", {} },
        { "KV_GetRackspaceCount", "2", {} },
        { "KV_GetRackspaceName", "B -1", {} },
        { "KV_GetCurrentRackspaceIndex", "0", {} },
        { "KV_GetVariationCount", "3 -1", {} },
        { "KV_GetVariationName", "Verse -1", {} },
        { "KV_GetRackspaceUuid", "1 -1", {} },
        { "KV_SwitchToRackspaceName", "0 0", {} },
        { "KV_SwitchToRackspace", "1 0 1", "event:rackspace 1" },
        { "KV_GetCurrentVariationIndex", "2", {} },
        { "KV_Previous", "1", "event:variation 2 1" },
        { "KV_Next", "2", "event:variation 1 2" },
        { "KV_SwitchToRackspaceName back", "1 0", {} },
        { "KV_GetSongCount outside", "-1", {} },
        { "KV_SwitchToSetlistView", "1", {} },
        { "KV_InSetlistMode", "1", {} },
        { "KV_GetSetlistCount", "1", {} },
        { "KV_GetSetlistName", "~", {} },
        { "KV_GetCurrentSetlistIndex", "0", {} },
        { "KV_SwitchToSetlist", "1 0", {} },
        { "KV_GetSongCount", "1", {} },
        { "KV_GetSongName", "Opener", {} },
        { "KV_GetArtistName", "0 ", {} },
        { "KV_GetChordProFilenameForSong", "0", {} },
        { "KV_GetSongUuid", "1 0", {} },
        { "KV_SwitchToSong", "1 0", {} },
        { "KV_GetCurrentSongIndex", "0", {} },
        { "KV_GetSongpartCount", "1 -1", {} },
        { "KV_GetSongpartName", "Chorus", {} },
        { "KV_GetVariationNameForSongPart", "~", {} },
        { "KV_SwitchToSongPart", "1 0", "event:songpart 0 1" },
        { "KV_GetCurrentSongpartIndex", "1", {} },
        // A part's switch asked for while another switch runs (the song's own, on a loaded
        // machine) waits for it and follows: the extension then hears the rackspace.
        { "KV_GetCurrentRackspaceIndex in song", "1", "or later:rackspace 1" },
        { "KV_SwitchToRackspace in setlist mode", "0", {} },
    };

    const auto events = heard();
    for (auto& e : expectations)
    {
        SCOPED_TRACE (e.name);
        auto it = rows.find (e.name);
        ASSERT_NE (it, rows.end()) << "no row\n" << table.loadFileAsString();
        const auto& got = it->second;

        if (e.expected.startsWith ("~"))
            EXPECT_TRUE (got.isNotEmpty() && got.contains (e.expected.substring (1))) << got;
        else if (e.effect.startsWith ("or later:") && got != e.expected)
            EXPECT_TRUE (kvtest::waitUntil ([&] { return heard().fromLastOccurrenceOf ("songpart 0 1", false, false)
                                                             .contains (e.effect.fromFirstOccurrenceOf (":", false, false)); }))
                << "got " << got << ", and no later activation\n" << heard();
        else
            EXPECT_EQ (got, e.expected);

        if (e.effect.startsWith ("heard:"))
        {
            EXPECT_TRUE (peer.output.contains (e.effect.substring (6))) << peer.output;
        }
        else if (e.effect.startsWith ("not heard:"))
        {
            EXPECT_FALSE (peer.output.contains (e.effect.substring (10))) << peer.output;
        }
        else if (e.effect.startsWith ("event:"))
        {
            EXPECT_TRUE (hears (e.effect.substring (6), 1, 3000)) << events;
        }
        else if (e.effect == "saved")
        {
            EXPECT_GT (gig.getLastModificationTime(), savedBefore);
        }
        else if (e.effect.startsWith ("window:"))
        {
            EXPECT_EQ (kvtest::countWindows (app, e.effect.substring (7)), 1)
                << kvtest::windowTool ({ "title", "*", juce::String (app.getPid()) }).output;
        }
    }

    // Every host function but the script-stack family (they need a running script's
    // engine: the gig script of the test above and the headless tests call them) has
    // its row.
    HostFunctionTable::build();
    for (auto& name : HostFunctionTable::getNames())
    {
        if (! name.startsWith ("KV_VM_"))
        {
            EXPECT_TRUE (rows.count (name) > 0) << name << " has no row";
        }
    }

    EXPECT_EQ (kvtest::windowTool ({ "close", "987 Table Show", juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (ExtensionsProcess, AnExtensionThatCrashesWhileItRegistersIsLeftOutAtTheNextStartWhichSaysWhy)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const juce::File built (juce::String (KV_TEST_EXTENSIONS_DIR) + "/KVExampleCrashInRegister/KVExampleCrashInRegister.so");
    ASSERT_TRUE (built.existsAsFile()) << built.getFullPathName();
    ASSERT_TRUE (extensionsFolder().createDirectory());
    const auto installed = extensionsFolder().getChildFile ("KVExampleCrashInRegister.so");
    ASSERT_TRUE (built.copyFileTo (installed));
    const auto logFile = home.getLogFolder().getChildFile ("Korvane.log");

    // The first start asks (Yes), loads the library, and its KVRegister takes the
    // program down.
    {
        kvtest::KorvaneProcess app ({ "-nosave" }, env);
        ASSERT_TRUE (app.waitForExit (90000)) << "the library did not crash the program\n" << app.getStderr();
        EXPECT_NE (app.getTermSignal(), 0) << app.getStderr();
        EXPECT_TRUE (app.getStderr().contains ("Dialog: New Extension")) << app.getStderr();
    }

    // Every later start opens, without it, and the first says why.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE (start == 0 ? "the start after the crash" : "the one after that");
        kvtest::KorvaneProcess app ({ "-nosave" }, env);
        const auto started = kvtest::waitForStartup (app, logFile, "Untitled");
        ASSERT_TRUE (started.isEmpty()) << started;

        const auto told = "Dialog: Extension not loaded: Korvane ended while it was loading the extension 'Crash In Register' ("
                          + installed.getFullPathName() + ") the last time it ran";
        EXPECT_EQ (count (app.getStderr(), told), start == 0 ? 1 : 0) << app.getStderr();
        EXPECT_EQ (count (app.getStderr(), "Dialog: New Extension"), 0) << "asked about again";
        EXPECT_TRUE (kvtest::logOfProcess (logFile, app).contains (start == 0 ? "Extension not loaded: Korvane ended while it was loading"
                                                                              : "Start-up complete"));

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            kvtest::windowTool ({ "close", "Untitled", juce::String (app.getPid()) });
            app.waitForExit (2000);
        }
        ASSERT_FALSE (app.isRunning());
        EXPECT_EQ (app.getTermSignal(), 0) << app.getStderr();
    }
}

TEST_F (ExtensionsProcess, HoldingShiftAtStartLetsThePerformerStartWithoutExtensions)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // A library that takes the program down as it registers, known and enabled.
    const juce::File built (juce::String (KV_TEST_EXTENSIONS_DIR) + "/KVExampleCrashInRegister/KVExampleCrashInRegister.so");
    ASSERT_TRUE (extensionsFolder().createDirectory());
    ASSERT_TRUE (built.copyFileTo (extensionsFolder().getChildFile ("KVExampleCrashInRegister.so")));
    ASSERT_TRUE (home.getOptionsFolder().createDirectory());
    ASSERT_TRUE (home.getOptionsFolder().getChildFile ("Korvane.settings").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
        "<VALUE name=\"thirdPartyExistsLibraryindex_0\" val=\"KVExampleCrashInRegister.so\"/>"
        "<VALUE name=\"thirdPartyEnabledLibraryindex_0\" val=\"KVExampleCrashInRegister.so\"/></PROPERTIES>\n"));

    const auto gig = folder.get().getChildFile ("Plain.gig");
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("A");
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    // Shift is down while the program starts; in the start-up options the performer
    // unticks "Load external libraries" and confirms with Return.
    env.remove ("KV_DIALOG_ANSWER");
    std::thread shift ([] { kvtest::runTool ("kvxwin", { "hold", "shift", "60000", "Temporary Startup Options" }, 90000); });
    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const bool shown = kvtest::windowTool ({ "wait", "Temporary Startup Options", juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode == 0;
    shift.join();
    ASSERT_TRUE (shown) << app.getStderr();

    // The switch's knob in the dialog's third row; the dialog shows it off once clicked.
    const auto pid = juce::String (app.getPid());
    juce::Thread::sleep (500);
    kvtest::windowTool ({ "click", "Temporary Startup Options", "52", "166", pid });
    juce::Thread::sleep (500);
    kvtest::rootScreenshot ("startup-options-without-extensions");

    for (int attempt = 0; attempt < 10 && kvtest::windowTool ({ "count", "Temporary Startup Options", pid }).output.trim() != "0"; ++attempt)
    {
        kvtest::windowTool ({ "key", "Temporary Startup Options", "Return", pid });
        juce::Thread::sleep (500);
    }

    // The program starts and runs, the library never opened (opened, it would have ended
    // it); the box that says no plug-in is known yet is answered.
    const auto logFile = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, logFile, "Plain");
    ASSERT_TRUE (started.isEmpty()) << started;

    for (int attempt = 0; attempt < 20 && kvtest::windowTool ({ "count", "No plugins found", pid }).output.trim() != "0"; ++attempt)
    {
        kvtest::windowTool ({ "key", "No plugins found", "Return", pid });
        juce::Thread::sleep (300);
    }

    juce::Thread::sleep (2000);
    EXPECT_TRUE (app.isRunning()) << "the library was loaded: " << app.getStderr();
    EXPECT_FALSE (kvtest::logOfProcess (logFile, app).contains ("Extension")) << kvtest::logOfProcess (logFile, app);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        kvtest::windowTool ({ "close", "Plain", pid });
        app.waitForExit (2000);
    }
    EXPECT_EQ (app.getTermSignal(), 0) << app.getStderr();
}

// The application as its own process on a private JACK server with the dummy backend,
// playing a gig whose rackspace scripts answer OSC messages (sent with liblo's oscsend)
// by calling the application functions of scripts: OSC, plug-in blocks on MVerb,
// widgets on a panel mapped to 3BandEQ, tempo, time signature and transpose,
// variations and rackspaces (each switch seen in the gig saved with Ctrl+S), the main
// window's state (its geometry read with the window tool), the wiring view and its
// refusal, and songs outside setlist mode; in a second show, songs in setlist mode
// (the script switches to it and steps through a song's parts) and the refused
// variation switch there, and the recorder started and stopped by a script. The scripts report each result with the OSC send functions to oscdump, the
// remote client; the table below is what they must say. The panel before and after
// the script recoloured, re-captioned and moved its knob, with the preset failure in
// red on the status line, is photographed.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "chordpro/ChordProAST.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include "KorvaneShowOnJack.h"
#include "Screenshot.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const char* const reportingScript =
    "var eq, verb : PluginBlock\n"
    "var dial : Widget\n"
    "var b : Integer Array\n"
    "var m : OSCMessage\n"
    "Initialization\n"
    "  MapWidgetToPlugin(dial, eq, 1)\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/report\"\n"
    "  OSC_SendDouble(\"/r/double\", 0.1)\n"
    "  OSC_SetAddress(m, \"/r/built\") OSC_AppendIntArg(m, 7) OSC_AppendStringArg(m, \"x\") OSC_Send(m)\n"
    "  SetParameter(verb, 0, 0.25)\n"
    "  OSC_SendString(\"/r/plugin\", DoubleToString(GetParameter(verb, 0), 2) + \" \" + GetPluginInfo(verb, 0) + \" \" + GetPluginInfo(verb, 9))\n"
    "  SetPluginBypassed(verb, true)\n"
    "  OSC_SendString(\"/r/bypass\", BoolToString(IsPluginBypassed(verb)))\n"
    "  SetPluginBypassed(verb, false)\n"
    "  SetPluginCaption(verb, \"Hall\")\n"
    "  SetWidgetValue(dial, 0.75)\n"
    "  OSC_SendString(\"/r/widget\", DoubleToString(GetWidgetValue(dial), 2) + \" \" + GetWidgetScriptName(dial))\n"
    "  SetWidgetLabel(dial, \"Scripted\")\n"
    "  SetLabelColor(dial, RGBToColor(1.0, 0.8, 0.0, 1.0))\n"
    "  SetWidgetBounds(dial, [300, 20, 160, 150])\n"
    "  OSC_SendString(\"/r/rack\", GetRackspaceName() + \" \" + IntToString(GetRackspaceCount()) + \" \" + IntToString(GetVariationCount()))\n"
    "  SetBPM(133.0) SetTimeSignatureNumerator(3)\n"
    "  SetGlobalTranspose(-2)\n"
    "  OSC_SendString(\"/r/tempo\", DoubleToString(GetBPM(), 1) + \" \" + IntToString(GetTimeSigNumerator()) + \" \" + IntToString(GetGlobalTranspose()))\n"
    "  OSC_SendInteger(\"/r/setlist\", GetCurrentSetlistIndex())\n"
    "  LoadKVPreset(verb, \"No Such Preset\")\n"
    "  OSC_SendCommand(\"no address\")\n"
    "  OSC_SendCommand(\"/r/not-reached\")\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/variation\"\n"
    "  SetVariation(1)\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/where\"\n"
    "  OSC_SendString(\"/r/where\", GetRackspaceName() + \" \" + GetVariationName(GetCurrentVariation()))\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/window\"\n"
    "  SetKVWindowState(\"60 40 1400 900\")\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/rackspace\"\n"
    "  SwitchToRackspaceByName(\"Second\", 0)\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/program\"\n"
    "  SelectPreset(verb, GetPresetCount(verb) - 1)\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/programs\"\n"
    "  OSC_SendString(\"/r/programs\", IntToString(GetPresetCount(verb)) + \" \" + IntToString(GetActivePreset(verb))"
    " + \" \" + GetPresetName(verb, GetActivePreset(verb)))\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/after\"\n"
    "  OSC_SendString(\"/r/after\", GetPluginCaption(verb) + \" \" + GetWidgetLabel(dial) + \" \" + DoubleToString(GetParameter(eq, 1), 2))\n"
    "End\n";

// The second rackspace's script: song functions outside setlist mode stop it.
const char* const secondScript =
    "On OSCMessageReceived(r : OSCMessage) Matching \"/alive\"\n"
    "  OSC_SendString(\"/r/alive\", GetRackspaceName())\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/wiring\"\n"
    "  SwitchToWiringView()\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/view\"\n"
    "  OSC_SendString(\"/r/view\", BoolToString(InPanelView()) + \" \" + BoolToString(InWiringView()))\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/rename\"\n"
    "  RenameSelectedPlugin()\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/songs\"\n"
    "  OSC_SendInteger(\"/r/songcount\", GetSongCount())\n"
    "End\n";

// The script of both rackspaces of the setlist show.
const char* const songScript =
    "On OSCMessageReceived(r : OSCMessage) Matching \"/setlist\"\n"
    "  SwitchToSetlistView()\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/song\"\n"
    "  OSC_SendString(\"/r/song\", GetRackspaceName() + \" \" + BoolToString(InSetlistMode()) + \" \" + GetCurrentSongName()"
    " + \" \" + GetCurrentSongPartName() + \" \" + IntToString(GetCurrentVariation()))\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/next\"\n"
    "  SongNextPart()\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/variation\"\n"
    "  SetVariation(1)\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/record\"\n"
    "  StartRecording()\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/stop\"\n"
    "  StopRecording()\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/recording\"\n"
    "  OSC_SendString(\"/r/recording\", BoolToString(IsRecording()))\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/lyrics\"\n"
    "  ShowChordProWindow(true)\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/intro\"\n"
    "  ChordPro_GotoSongPart(\"Intro\")\n"
    "End\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/half\"\n"
    "  ChordPro_GoToFractionOfPage(0.5)\n"
    "End\n";

/** Where the program records: the outputs and inputs, each channel on its own. */
kvtest::TempFolder& recordRoot()
{
    static kvtest::TempFolder folder;
    return folder;
}

juce::String recordSettings()
{
    return "<VALUE name=\"recordFolder\" val=\"" + recordRoot().get().getFullPathName() + "\"/>"
           "<VALUE name=\"recordChannelsOut\" val=\"11\"/>"
           "<VALUE name=\"recordStereoOut\" val=\"0\"/>"
           "<VALUE name=\"recordChannels\" val=\"11\"/>"
           "<VALUE name=\"recordStereo\" val=\"0\"/>";
}

struct ScriptFunctionsProcess : public kvtest::KorvaneShowOnJack
{
    ScriptFunctionsProcess() : KorvaneShowOnJack ("Script Show", recordSettings()) {}

    /** The reverb's number of programs and the name of its last one. */
    std::pair<int, juce::String> verbPrograms;

    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");

        for (auto [file, handle] : { std::pair { "/usr/lib/vst/3BandEQ-vst.so", "eq" }, std::pair { "/usr/lib/vst/MVerb-vst.so", "verb" } })
        {
            const int id = rack->addPlugin (kvtest::vstDescription (file));
            ASSERT_GT (id, 0) << file;
            ASSERT_TRUE (rack->blockNames().setNodeHandleName ((juce::uint32) id, handle));
            rack->blockNames().setNodeKVScriptEnabled ((juce::uint32) id, true);

            if (juce::String (handle) == "verb")
                if (auto* verb = rack->getProcessorForNode ((juce::uint32) id))
                    verbPrograms = { verb->getNumPrograms(), verb->getProgramName (verb->getNumPrograms() - 1) };
        }

        auto& view = *dynamic_cast<RackView*> (rack->getState().getPanelView());
        view.deleteAllPanels();
        view.addPanel (10, 0);
        auto* knob = view.getPanel (0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
        knob->placement().setRelativeX (0.2);
        knob->placement().setRelativeY (0.5);
        knob->placement().setRelativeWidth (0.1);
        knob->placement().setRelativeHeight (0.8);
        knob->handle = "dial";
        knob->setCaption ("Before");

        rack->getScriptOwner().setSource (reportingScript);
        rack->variations().addVariation ("Loud");
        builder.addRackspace ("Second")->getScriptOwner().setSource (secondScript);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** Two rackspaces ("Keys", "Pads") with the song script, and the song "Opener"
        whose parts "Intro" and "Chorus" play them. */
    void writeSetlistShow()
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "Keys", "Pads" })
        {
            auto* rack = builder.addRackspace (name);
            rack->getScriptOwner().setSource (songScript);
            rack->variations().addVariation ("Loud");
        }
        builder.placeBlocksAsTheWiringViewDoes();

        builder.addSong ("Opener", { "Intro", "Chorus" })->lyricsFile = "\\opener.pro";
        builder.getSetlists().getAllSongsList()->selectSong (0, 0);

        auto lyrics = home.getDocumentsFolder().getChildFile ("Song Lyrics-Chords/opener.pro");
        lyrics.getParentDirectory().createDirectory();
        lyrics.replaceWithText ("{t: Opener}\n{songpartname: Intro}\n[C]la la\n[F]la\n{songpartname: Chorus}\n[G]sing\n[C]out\n",
                                false, false, "\n");

        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** True when the lyrics window sent its page to an anchor that the condition accepts
        (the window logs every address it sends its page to). */
    bool lyricsPageWentTo (const kvtest::KorvaneProcess& app, const std::function<bool (const juce::String&)>& anchorIsWanted) const
    {
        for (auto& line : juce::StringArray::fromLines (kvtest::logOfProcess (logFile(), app)))
        {
            const auto address = line.fromFirstOccurrenceOf ("Lyrics page: ", false, false);
            if (address.contains (".html#") && anchorIsWanted (address.fromFirstOccurrenceOf (".html#", false, false)))
                return true;
        }
        return false;
    }

    /** Sends the address until the lyrics page goes to an anchor the condition accepts. */
    bool scriptSendsLyricsTo (const kvtest::KorvaneProcess& app, const juce::String& address,
                              const std::function<bool (const juce::String&)>& anchorIsWanted)
    {
        return kvtest::waitUntil ([&]
        {
            send (address);
            return kvtest::holdsWithin ([&] { return lyricsPageWentTo (app, anchorIsWanted); }, 1500);
        });
    }

    /** Sends the address until the script answers with the line (what it last said
        is added to a failure). */
    bool answersWith (const juce::String& address, const juce::String& line)
    {
        juce::String last;
        const bool answered = kvtest::waitUntil ([&]
        {
            send (address);
            for (auto& m : client.nextMessages (1000))
                if (m.startsWith (line.upToFirstOccurrenceOf (" ", false, false) + " "))
                    last = m;
            return last == line;
        });

        if (! answered)
            ADD_FAILURE() << address << " answered: " << last << "\nexpected: " << line;
        return answered;
    }

    void send (const juce::String& address)
    {
        const auto result = ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), address }, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << result.output;
    }
};
} // namespace

TEST_F (ScriptFunctionsProcess, AScriptReportsWhatEachFamilyDid)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    kvtest::rootScreenshot ("script-functions-panel-before");

    send ("/report");
    const auto messages = client.nextMessages (5000);
    const juce::StringArray expected {
        "/r/double f 0.100000",
        "/r/built is 7 \"x\"",
        "/r/plugin s \"0.25 MVerb Unknown infocode\"",
        "/r/bypass s \"true\"",
        "/r/widget s \"0.75 dial\"",
        "/r/rack s \"Panels 2 2\"",
        "/r/tempo s \"133.0 3 -2\"",
        "/r/setlist i -1",
    };

    // The panel's own messages (a widget's value with its caption) may come between.
    juce::StringArray reported;
    for (auto& m : messages)
        if (m.startsWith ("/r/"))
            reported.add (m);

    EXPECT_EQ (reported, expected) << messages.joinIntoString ("\n");
    EXPECT_FALSE (messages.joinIntoString ("\n").contains ("not-reached")) << "an invalid address ends the callback";

    const auto errors = home.getDocumentsFolder().getChildFile ("KVScriptErrors.log");
    EXPECT_TRUE (kvtest::waitForFileText (errors, "Invalid OSC address found.")) << "the invalid address is reported";

    // The script still runs after an invalid address.
    // The widget's mapping, caption and colour are posted to the message thread, and
    // its value reaches the plug-in after the mapping: asked again until they have.
    EXPECT_TRUE (answersWith ("/after", "/r/after s \"Hall Scripted 0.75\""));

    // The reverb's programs (Debian's has one): the script selects the last one and
    // reports their number, the active one and its name.
    ASSERT_GT (verbPrograms.first, 0);
    send ("/program");
    EXPECT_TRUE (answersWith ("/programs", "/r/programs s \"" + juce::String (verbPrograms.first) + " " + juce::String (verbPrograms.first - 1)
                                               + " " + verbPrograms.second + "\""));

    // The report again, so that the preset failure is photographed while its red line
    // shows on the status line (it goes after a few seconds).
    if (kvtest::screenshotsWanted())
    {
        send ("/report");
        juce::Thread::sleep (1000);
        kvtest::rootScreenshot ("script-functions-panel-and-preset-failure");
    }

    // A variation and a rackspace switched by the script: the saved gig shows each.
    send ("/variation");
    EXPECT_TRUE (answersWith ("/where", "/r/where s \"Panels Loud\""));
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "0/1");

    // The main window is moved and sized as the state the script gives.
    send ("/window");
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::windowGeometry (title, *app) == juce::Rectangle<int> (60, 40, 1400, 900); }))
        << kvtest::windowGeometry (title, *app).toString();

    send ("/rackspace");
    EXPECT_TRUE (answersWith ("/alive", "/r/alive s \"Second\""));
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "1/0");

    // The wiring view shown by the script; with no block selected its rename is
    // refused in red on the status line.
    EXPECT_TRUE (answersWith ("/view", "/r/view s \"true false\""));
    send ("/wiring");
    EXPECT_TRUE (answersWith ("/view", "/r/view s \"false true\""));
    send ("/rename");
    // A question that must not come has no sign to wait for: it is given the time one takes.
    juce::Thread::sleep (1000);
    kvtest::rootScreenshot ("script-functions-wiring-refusal");
    EXPECT_EQ (countWindows (*app, "Rename"), 0) << "no question without a selected block";

    // Songs outside setlist mode: the error is said and stops the script.
    send ("/songs");
    EXPECT_FALSE (client.nextMessages (1500).joinIntoString ("|").contains ("/r/songcount"));
    EXPECT_TRUE (kvtest::waitForFileText (errors, "You must be in setlist mode for song operations"));
    send ("/alive");
    EXPECT_FALSE (client.nextMessages (1500).joinIntoString ("|").contains ("/r/alive")) << "the song error stopped the script";

    quit (*app);
}

TEST_F (ScriptFunctionsProcess, SongsFollowTheSetlistWhereVariationsAreRefusedAndTheRecorderFollowsTheScript)
{
    writeSetlistShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // The script puts the program in setlist mode; the song's first part plays Keys.
    send ("/setlist");
    EXPECT_TRUE (answersWith ("/song", "/r/song s \"Keys true Opener Intro 0\""));

    // The next part plays the other rackspace, whose script answers.
    send ("/next");
    EXPECT_TRUE (answersWith ("/song", "/r/song s \"Pads true Opener Chorus 0\""));

    // A variation switch is refused in setlist mode (the refusal, naming the song
    // part, is in the photographed script messages): the part keeps its variation.
    send ("/variation");
    // A switch that must not happen has no sign to wait for: it is given the time one takes.
    juce::Thread::sleep (1000);
    EXPECT_TRUE (answersWith ("/song", "/r/song s \"Pads true Opener Chorus 0\""));
    kvtest::rootScreenshot ("script-functions-setlist-mode");

    // ChordPro navigation: the script shows the lyrics window and sends its page to the
    // song's first part, then half-way down the page (to the anchor after a middle row).
    send ("/lyrics");
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::logOfProcess (logFile(), *app).contains ("Lyrics page: file://"); }))
        << kvtest::logOfProcess (logFile(), *app);
    const auto intro = ChordProAST::makeKey ("Intro");
    EXPECT_TRUE (scriptSendsLyricsTo (*app, "/intro", [&] (const juce::String& anchor) { return anchor == intro; }))
        << kvtest::logOfProcess (logFile(), *app);
    EXPECT_TRUE (scriptSendsLyricsTo (*app, "/half", [] (const juce::String& anchor)
                                      { return anchor.startsWith ("Abs_") && anchor.fromFirstOccurrenceOf ("_", false, false).getIntValue() >= 2; }))
        << kvtest::logOfProcess (logFile(), *app);

    // Recording started and stopped by the script writes files.
    send ("/record");
    EXPECT_TRUE (answersWith ("/recording", "/r/recording s \"true\""));
    juce::Thread::sleep (500);   // half a second recorded: the files have sound in them
    send ("/stop");
    EXPECT_TRUE (answersWith ("/recording", "/r/recording s \"false\""));
    EXPECT_FALSE (recordRoot().get().findChildFiles (juce::File::findFiles, true, "*.wav").isEmpty());

    quit (*app);
}

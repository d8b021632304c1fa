// The main window's views and the lyrics window from a script: reads see the view as
// it is, switches arrive through the message loop; the lyrics window moves only while
// it shows, to anchors built from lower-cased names.
#include "ScriptOwnerHarness.h"
#include "TestLyricsSongLink.h"
#include "chordpro/KVChordProWindow.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/RigManagerWindow.h"
#include "engine/GigManager.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"

#include "MessagePump.h"
#include "TestEngineContext.h"
#include "ScriptThreadWait.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "script/vm/ScriptCallbackScheduler.h"

using namespace kvtest;

namespace
{

/** The application's rig setup, as the rig manager window edits it, handed to the MIDI
    control listener of the scripts' engine context as the application hands it. */
struct RigSetupHost : MidiControlHost
{
    RigSetupHost()             { listener.attachHost (*this); }
    ~RigSetupHost() override   { closeRigManagerWindow(); listener.detachHost(); }

    MIDIControlListener listener;
    kvtest::TestEngineContext engine { [this] { kvtest::TestEngineContext::Pieces p; p.midiControl = &listener; return p; }() };

    RigManager* getApplicationRigManager() override   { return &rigs; }
    juce::Result applyRigSetup (const RigManager& edited) override   { rigs.copyFrom (edited); return juce::Result::ok(); }

    RigManager rigs;
};

/** The lyrics window as the application keeps it, reached by the functions. */
struct LyricsWindowAccess : public ScriptWindowAccess
{
    LyricsWindowAccess()    { setInstance (this); }
    ~LyricsWindowAccess() override   { setInstance (nullptr); }

    void showScriptStatusMessage (const juce::String&, bool) override {}
    void showScriptWindowTitle (const juce::String&) override {}

    juce::DocumentWindow* getScriptLyricsWindow (bool create) override
    {
        if (create && window == nullptr)
            window = std::make_unique<KVChordProWindow> (songLink);
        return window.get();
    }

    juce::String lastAddress() const
    {
        return window != nullptr ? window->getViewer().browser->getLastURL() : juce::String();
    }

    kvtest::TestLyricsSongLink songLink;
    std::unique_ptr<KVChordProWindow> window;
};

/** The main window, shown on its panel tab; over its own engine context, or over the
    one given. */
struct ShownMainWindow
{
    explicit ShownMainWindow (EngineContext* shared = nullptr)
        : context (shared != nullptr ? *shared : engine.context())
    {
        window.setVisible (true);
        pump (50);

        if (auto* p = window.getMainPanel())
        {
            p->showRightPaneTab (0);
            pump (20);
        }
    }

    kvtest::TestEngineContext engine;
    EngineContext& context;
    MainWindow window { context };
    MainPanel* const panel = window.getMainPanel();
};
} // namespace

TEST (ViewFunctions, WithoutAMainWindowEveryViewIsHiddenAndNothingHappens)
{
    EXPECT_EQ (runInGigScript ("SwitchToWiringView() SwitchToSetlistView() ShowGlobalRackspace(true) ScrollFrontPanel(0.5)\n"
                         "ChordPro_GotoLine(3) ChordPro_GotoMarker(\"x\")\n"
                         "Print(BoolToString(InPanelView()) + BoolToString(InWiringView()) + BoolToString(InSetlistView())"
                         " + BoolToString(GlobalRackspaceVisible()) + BoolToString(InTunerView()))"),
               "falsefalsefalsefalsefalse");
    pump (50);
}

TEST (ViewFunctions, SwitchesArriveThroughTheMessageLoopAfterTheScriptsReads)
{
    ShownMainWindow shown;
    auto* panel = shown.panel;
    ASSERT_NE (panel, nullptr);

    // The read right after the switch still sees the panel view.
    EXPECT_EQ (runInGigScript ("SwitchToWiringView()\nPrint(BoolToString(InPanelView()) + \" \" + BoolToString(InWiringView()))"),
               "true false");
    EXPECT_TRUE (pumpUntil ([&] { return panel->getRightPaneTab() == 1; }));
    EXPECT_EQ (runInGigScript ("Print(BoolToString(InPanelView()) + \" \" + BoolToString(InWiringView()))"), "false true");

    // The setlist view comes over the panel tab; the panel view then counts as hidden.
    runInGigScript ("SwitchToSetlistView()");
    EXPECT_TRUE (pumpUntil ([&] { return panel->isSetlistModeOn(); }));
    EXPECT_EQ (panel->getRightPaneTab(), 0);
    EXPECT_EQ (runInGigScript ("Print(BoolToString(InSetlistView()) + \" \" + BoolToString(InPanelView()))"), "true false");

    runInGigScript ("SwitchToPanelView()");
    EXPECT_TRUE (pumpUntil ([&] { return ! panel->isSetlistModeOn(); }));
    EXPECT_EQ (runInGigScript ("Print(BoolToString(InPanelView()))"), "true");
}

TEST (ViewFunctions, ACallbackAfterASwitchSeesTheViewItSwitchedTo)
{
    // A control surface shows the setlist view with one OSC message and asks for the
    // song with the next, the second arriving before the message loop has shown the
    // view (this thread is the message thread). The second callback still runs in
    // setlist mode: song functions outside it would stop the script, and the surface
    // would lose every callback of the rackspace.
    ScriptCallbackScheduler scheduler;
    ScriptLogCapture log;
    // A gig with its setlists on the window's engine context.
    kvtest::TestEngineContext engine;
    SetlistCollection collection { engine.context(), "Song", "Setlist" };
    GigScript gigScript;
    GigManager gig (engine.context());
    engine.context().attachGig (gig, collection, gigScript);
    collection.getAllSongsList()->addNewSong ("Opener");
    collection.getAllSongsList()->selectSong (0, 0);

    {
        ShownMainWindow shown (&engine.context());
        auto* panel = shown.panel;
        ASSERT_NE (panel, nullptr);

        TestScriptOwner rack (ScriptOwnerKind::rackspace, "Keys");
        rack.useEngineContext (engine.context());
        const auto compiled = rack.compileSource ("On OSCMessageReceived(m : OSCMessage) Matching \"/setlist\"\n  SwitchToSetlistView()\nEnd\n"
                                                  "On OSCMessageReceived(m : OSCMessage) Matching \"/panels\"\n  SwitchToPanelView()\nEnd\n"
                                                  "On OSCMessageReceived(m : OSCMessage) Matching \"/song\"\n  Print(\"song \" + GetCurrentSongName())\nEnd\n");
        ASSERT_EQ (compiled.status, CompileStatus::succeeded) << compiled.message;

        // The two messages as the OSC receive thread hands them over, then the script
        // thread's time to run both before the loop turns.
        auto receive = [&] (const char* first, const char* second)
        {
            log.clear();
            for (auto* address : { first, second })
            {
                auto handler = rack.getOSCTable().handleRealtimeMessage (address);
                ASSERT_NE (handler, nullptr) << address;
                handler (juce::OSCMessage (address));
            }
            auto ran = std::make_shared<juce::WaitableEvent>();
            scheduleScriptCallback ([ran] { ran->signal(); });
            ran->wait (1000);
        };

        receive ("/setlist", "/song");
        EXPECT_TRUE (pumpUntil ([&] { return log.getLines().contains ("song Opener"); })) << log.getLines().joinIntoString ("|");
        EXPECT_TRUE (panel->isSetlistModeOn());
        EXPECT_TRUE (rack.isScriptingEnabled());
        EXPECT_TRUE (rack.getOSCTable().hasHandler (OSCAddressHandler::Table::realtime, "/song")) << "the surface keeps its callbacks";

        // Leaving the view is in order as well: the song call right after the switch back
        // is refused as outside setlist mode.
        receive ("/panels", "/song");
        EXPECT_TRUE (pumpUntil ([&] { return log.getLines().joinIntoString ("|").contains ("You must be in setlist mode for song operations"); }))
            << log.getLines().joinIntoString ("|");
        EXPECT_FALSE (log.getLines().contains ("song Opener"));
        EXPECT_FALSE (panel->isSetlistModeOn());
    }

    engine.context().setSetlistMode (false);
}

TEST (ViewFunctions, TheRigManagerWindowOpensOnceAndCloses)
{
    RigSetupHost host;

    runInGigScript ("ShowRigManager(false)", {}, &host.engine.context());
    pump (50);
    EXPECT_EQ (RigManagerWindow::getInstance(), nullptr) << "hiding a window never opened does nothing";

    runInGigScript ("ShowRigManager(true) ShowRigManager(true)", {}, &host.engine.context());
    pump (100);
    auto* shown = RigManagerWindow::getInstance();
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->isVisible());
    int rigWindows = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        rigWindows += dynamic_cast<RigManagerWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    EXPECT_EQ (rigWindows, 1);
    runInGigScript ("ShowRigManager(false)", {}, &host.engine.context());
    EXPECT_TRUE (pumpUntil ([] { return RigManagerWindow::getInstance() == nullptr; }));
}

TEST (ChordProFunctions, NavigationMovesTheShownWindowOnlyToAnchorsOfLowerCasedNames)
{
    // The page goes through the real page host, whose own reports are checked too; the
    // window is taken down at the end while the page host may still be reporting.
    struct PageHost
    {
        PageHost()    { KVChordProBrowser::pageHostProgram = juce::File (kvtest::toolsDir()).getChildFile ("kvpagehost"); }
        ~PageHost()   { KVChordProBrowser::pageHostProgram = juce::File(); }
    } pageHost;
    kvtest::CapturingLogger log;
    LyricsWindowAccess access;

    // Never made, then hidden: nothing moves and nothing shows.
    runInGigScript ("ChordPro_GotoLine(12)");
    EXPECT_EQ (access.window, nullptr);
    access.getScriptLyricsWindow (true);
    runInGigScript ("ChordPro_GotoLine(12) ChordPro_GotoMarker(\"Chorus\")");
    EXPECT_EQ (access.lastAddress(), "");
    EXPECT_FALSE (access.window->isVisible());

    runInGigScript ("ShowChordProWindow(true)");
    EXPECT_TRUE (pumpUntil ([&] { return access.window->isVisible(); }));
    access.window->getViewer().renderPage();

    const struct { const char* call; const char* anchor; } cases[] = {
        { "ChordPro_GotoLine(12)", "#Abs_12" },
        { "ChordPro_GotoMarker(\"Chorus\")", "#Marker_Y2hvcnVz" },
        { "ChordPro_GotoMarker(\"CHORUS\")", "#Marker_Y2hvcnVz" },
        { "ChordPro_GotoSongPart(\"A\")", "#YQ==" },
        { "ChordPro_GotoSongPart(\"Verse 1\")", "#dmVyc2UgMQ==" },
    };

    for (auto& c : cases)
    {
        runInGigScript ("ChordPro_GotoLine(1)");
        pump (20);
        runInGigScript (c.call);
        pump (20);
        EXPECT_TRUE (access.lastAddress().endsWith (c.anchor)) << c.call << ": " << access.lastAddress();
    }
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& line : log.getLines())
            if (line.startsWith ("Lyrics page about to load: file://") && line.endsWith (".html#dmVyc2UgMQ=="))
                return true;
        return false;
    }, 30000))
        << log.getLines().joinIntoString ("\n");

    // Arguments out of range leave the window where it is.
    runInGigScript ("ChordPro_GotoLine(7)");
    pump (20);
    runInGigScript ("ChordPro_GotoLine(0) ChordPro_GotoLine(-3) ChordPro_GotoMarker(\"\") ChordPro_GotoSongPart(\"\")"
              " ChordPro_GoToFractionOfPage(1.5) ChordPro_GoToFractionOfPage(-0.1)");
    pump (20);
    EXPECT_TRUE (access.lastAddress().endsWith ("#Abs_7")) << access.lastAddress();

    runInGigScript ("ShowChordProWindow(false)");
    EXPECT_TRUE (pumpUntil ([&] { return ! access.window->isVisible(); }));
}

TEST (WiringOperations, RefusalsAreSaidInRedOnTheStatusLine)
{
    kvtest::TestEngineContext engine;
    MainWindow window (engine.context());
    window.setVisible (true);
    pump (50);
    auto* panel = window.getMainPanel();
    ASSERT_NE (panel, nullptr);

    // Each refusal cuts short a marker put up before it, so no earlier line counts.
    auto says = [panel] (const juce::String& call, const juce::String& text)
    {
        const auto marker = "before " + call;
        panel->addLogMessage (marker, true);
        pumpUntil ([&] { return panel->getDisplayedMessage() == marker; }, 2000);
        runInGigScript (call);
        return pumpUntil ([&] { return panel->getDisplayedMessage().contains (text); }, 2000);
    };

    panel->showRightPaneTab (0);
    pump (20);
    EXPECT_TRUE (says ("RenameSelectedPlugin()", "You must be in wiring view."));

    panel->showRightPaneTab (1);
    pump (20);
    const struct { const char* call; const char* text; } cases[] = {
        { "RenameSelectedPlugin()", "Please select a single non-I/O plugin." },
        { "RemoveSelectedPlugin()", "Please select a single non-I/O plugin." },
        { "DuplicateSelectedPlugin()", "Please select a single non-I/O plugin." },
        { "ShowEditorForSelectedPlugin()", "Please select a single plugin." },
        // Only plain names of the favourites folder: nothing from elsewhere is inserted.
        { "InsertFavoriteAtMousePosition(\"../../etc/passwd\")", "This favorite does not exist: ../../etc/passwd" },
        { "InsertFavoriteAtMousePosition(\"No Such Favourite\")", "This favorite does not exist: No Such Favourite" },
    };

    for (auto& c : cases)
        EXPECT_TRUE (says (c.call, c.text)) << c.call << ": " << panel->getDisplayedMessage();
}

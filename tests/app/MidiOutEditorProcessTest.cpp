// A performer opens the MIDI Out block's windows in the running application, on a
// private JACK server and display: the wiring view's right-click menu offers a MIDI Out
// block on the application's JACK MIDI output, and inserting it opens its editor, whose
// clicks reach the saved block; a double click on an OSC block of the gig, which follows
// an OSC target this machine does not define, opens its editor with that target shown as
// unknown; from there "Set PC From Patch Name" opens the instrument dialog on the block's
// instrument file and "Edit..." the MIDI helper tool with the block's extra message.
// Each window is photographed as the performer sees it.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"
#include "midi/MIDIMessageSender.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/wait.h>

namespace
{
constexpr const char* title = "Midi Out Show";
constexpr const char* deviceEditor = "*MIDI Out (JACK MIDI Out 1)";
constexpr const char* oscEditor = "*MIDI Out (OSC)";

// Where the gig's OSC block and its MIDI Monitor block lie on the wiring canvas (a
// canvas is 4096 pixels square).
constexpr double oscBlockX = 700.0 / 4096.0, oscBlockY = 260.0 / 4096.0;
constexpr double monitorBlockX = 700.0 / 4096.0, monitorBlockY = 400.0 / 4096.0;
constexpr const char* monitorEditor = "Outs : MIDI Monitor";

// The editor lies below the editor window's 48-pixel strip.
constexpr int editorTop = 48;

int xdotool (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    return ProcessLauncher::run (all, 10000).exitCode;
}

void settle (int ms = 400)   { juce::Thread::sleep (ms); }

using kvtest::rootScreenshot;

/** A window manager on the test's display, of the plainest kind (kvxwin frame): it puts
    a 23-pixel title bar above each window it frames, the frame where the window asked
    to be, and tells the window its frame's size a moment after it shows (a program
    learns it only then, as from a manager that does not answer a request for the
    frame's size before a window shows). Ends with the object. */
class WindowManager
{
public:
    /** Frames the windows titled `framed` (a shell pattern). */
    explicit WindowManager (const juce::String& framed)
    {
        juce::String why;
        pid = ProcessLauncher::spawnInOwnSession ({ juce::String (kvtest::toolsDir()) + "/kvxwin", "frame", juce::String (titleHeight), framed },
                                                  -1, &why);
        if (pid <= 0)
        {
            error = "the window manager could not start: " + why;
            return;
        }
        // Managing once it names itself on the root window.
        if (! kvtest::pumpUntil ([] { return rootProperty ("_NET_SUPPORTING_WM_CHECK").contains ("window id"); }, 15000))
            error = "the window manager did not take over the display";
    }

    ~WindowManager()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    static constexpr int titleHeight = 23;

    bool isRunning() const   { return pid > 0 && error.isEmpty(); }
    const juce::String& getError() const   { return error; }

    /** The window's frame (left, right, top, bottom) as the manager tells it. */
    static juce::BorderSize<int> frameOf (const juce::String& window, const kvtest::KorvaneProcess& app)
    {
        const auto id = kvtest::windowTool ({ "ids", window, juce::String (app.getPid()) }).output.trim()
                            .upToFirstOccurrenceOf (" ", false, false);
        const auto text = ProcessLauncher::run ({ "xprop", "-id", id, "_NET_FRAME_EXTENTS" }, 10000).output
                              .fromFirstOccurrenceOf ("=", false, false);
        auto numbers = juce::StringArray::fromTokens (text, ", ", {});
        numbers.removeEmptyStrings();
        if (numbers.size() != 4)
        {
            std::cerr << "no frame for window " << id << ": " << text << std::endl;
            return {};
        }
        return { numbers[2].getIntValue(), numbers[0].getIntValue(), numbers[3].getIntValue(), numbers[1].getIntValue() };
    }

private:
    static juce::String rootProperty (const char* name)
    {
        return ProcessLauncher::run ({ "xprop", "-root", name }, 10000).output;
    }

    pid_t pid = -1;
    juce::String error;
};

/** The MIDI Out blocks of the saved gig's first rackspace: place and decoded state. */
struct SavedMidiOut
{
    double x = 0, y = 0;
    std::unique_ptr<juce::XmlElement> state;
};

std::vector<SavedMidiOut> readMidiOutBlocks (const juce::File& gig, const juce::String& device)
{
    std::vector<SavedMidiOut> blocks;
    auto xml = juce::parseXML (gig);
    if (xml == nullptr)
        return blocks;
    if (auto* rack = xml->getChildByName ("RACKSPACE"))
        for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
        {
            if (! p->toString().contains ("MIDI Out (" + device + ")"))
                continue;
            SavedMidiOut block;
            block.x = p->getDoubleAttribute ("prop_dbl_x");
            block.y = p->getDoubleAttribute ("prop_dbl_y");
            for (auto* element : p->getChildIterator())
                if (element->getTagName().startsWith ("PROCESSORSTATE"))
                {
                    juce::MemoryBlock data;
                    juce::String why;
                    if (decodeStoredState (element->getAllSubText().trim(), true, data, why))
                        block.state = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
                }
            blocks.push_back (std::move (block));
        }
    return blocks;
}
} // namespace

struct MidiOutEditorProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    juce::File gig = folder.get().getChildFile (juce::String (title) + ".gig");
    juce::File instruments = folder.get().getChildFile ("Stage Piano.ins");

    MidiOutEditorProcess()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }

    /** One rackspace with an OSC block that follows the target "Stage Lights", plays
        one extra note on activation and remembers an instrument file. */
    void writeShow()
    {
        ASSERT_TRUE (instruments.replaceWithText (".Patch Names\n[Pianos]\n0=Grand\n1=Upright\n[Organs]\n4=Drawbar\n"
                                                  ".Instrument Definitions\n[Stage Piano]\nBankSelMethod=1\n"
                                                  "Patch[5]=Pianos\nBankSelMethod=3\nPatch[9]=Organs\n"));
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Outs");
        auto description = kvtest::internalDescription ("MIDI Out");
        description.descriptiveName = "OSC";
        description.name << " (OSC)";
        const int node = rack->addPlugin (description);
        auto* block = dynamic_cast<MIDIMessageSender*> (rack->getProcessorForNode ((juce::uint32) node));
        ASSERT_NE (block, nullptr);
        block->setOSCTargetName ("Stage Lights");
        block->instrumentFileName = instruments.getFullPathName();
        block->instrumentPatchName = "Upright";
        ASSERT_TRUE (TargetedMidiMessage::parseList ("OSC: 0x90 0x3C 0x64", block->extraMessages, ",;").isEmpty());
        auto* n = rack->getGraph()->getNodeForId (RackSpace::NodeID ((juce::uint32) node));
        ASSERT_NE (n, nullptr);
        n->properties.set ("x", oscBlockX);
        n->properties.set ("y", oscBlockY);
        // Its editor was last at the screen's bottom right corner.
        n->properties.set ("uiLastX", 1900);
        n->properties.set ("uiLastY", 1070);

        // A MIDI Monitor block, its editor last at the screen's bottom.
        const int monitor = rack->addPlugin (kvtest::internalDescription ("MIDI Monitor"));
        auto* m = rack->getGraph()->getNodeForId (RackSpace::NodeID ((juce::uint32) monitor));
        ASSERT_NE (m, nullptr);
        m->properties.set ("x", monitorBlockX);
        m->properties.set ("y", monitorBlockY);
        m->properties.set ("uiLastX", 300);
        m->properties.set ("uiLastY", 1080 - 400);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    static bool waitForWindow (const juce::String& window, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "wait", window, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode == 0;
    }

    static bool waitUntilClosed (const juce::String& window, const kvtest::KorvaneProcess& app)
    {
        return kvtest::pumpUntil ([&]
        {
            return kvtest::windowTool ({ "count", window, juce::String (app.getPid()) }).output.trim().getIntValue() == 0;
        }, 15000);
    }

    static int click (const juce::String& window, juce::Point<int> at, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "click", window, juce::String (at.x), juce::String (at.y), juce::String (app.getPid()) }).exitCode;
    }

    /** Ctrl+S in the main window until the gig file changes. */
    bool save (const kvtest::KorvaneProcess& app)
    {
        const bool saved = kvtest::saveGigWithKeys (gig, title, app);
        settle (200);
        return saved;
    }

    /** Ctrl+T shows the wiring view; from its right-click menu at insertAt, "MIDI
        Outputs" (the fifth entry of the internal blocks), then its first entry: the
        JACK MIDI output. */
    static void insertJackMidiOutBlock (const kvtest::KorvaneProcess& app, juce::Point<int> insertAt)
    {
        ASSERT_EQ (kvtest::windowTool ({ "key", title, "ctrl+t", juce::String (app.getPid()) }).exitCode, 0);
        settle (1000);
        xdotool ({ "mousemove", juce::String (insertAt.x), juce::String (insertAt.y) });
        settle (150);
        xdotool ({ "click", "3" });
        settle (600);
        for (auto k : { "Down", "Down", "Down", "Down", "Down", "Right" })
        {
            xdotool ({ "key", k });
            settle (250);
        }
        rootScreenshot ("midi-out-process-insert-menu");
        xdotool ({ "key", "Return" });
    }

    /** Double-clicks the gig's OSC block (or the block at blockX, blockY), found from where the block inserted at
        insertAt was saved (it is centred at the click), inside the main window. */
    static void doubleClickTheOscBlock (const SavedMidiOut& inserted, juce::Point<int> insertAt, juce::Rectangle<int> window,
                                        double blockX = oscBlockX, double blockY = oscBlockY)
    {
        const auto origin = insertAt - juce::Point<int> (juce::roundToInt (inserted.x * 4096), juce::roundToInt (inserted.y * 4096));
        const auto oscAt = origin + juce::Point<int> (juce::roundToInt (blockX * 4096), juce::roundToInt (blockY * 4096));
        ASSERT_TRUE (window.contains (oscAt)) << "the OSC block is off the screen at " << oscAt.toString();
        xdotool ({ "mousemove", juce::String (oscAt.x), juce::String (oscAt.y) });
        settle (150);
        xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
    }
};

TEST_F (MidiOutEditorProcess, APerformerOpensTheBlockWindowsFromTheWiringView)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const auto pid = juce::String (app.getPid());

    // The wiring view; from the right-click menu, the JACK MIDI output.
    const juce::Point<int> insertAt (window.getX() + window.getWidth() * 40 / 100, window.getY() + window.getHeight() * 60 / 100);
    ASSERT_NO_FATAL_FAILURE (insertJackMidiOutBlock (app, insertAt));

    // Inserting opens the device block's editor; a click on "Program Change" reaches
    // the block.
    ASSERT_TRUE (waitForWindow (deviceEditor, app)) << "no editor after inserting the JACK MIDI Out block";
    settle (800);
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const auto deviceEditorArea = kvtest::windowGeometry (deviceEditor, app);
    EXPECT_TRUE (screen.contains (deviceEditorArea)) << "the editor lies at " << deviceEditorArea.toString();
    ASSERT_EQ (click (deviceEditor, { 40, editorTop + 70 }, app), 0);
    settle (500);
    rootScreenshot ("midi-out-process-device-editor");
    kvtest::windowTool ({ "close", deviceEditor, pid });
    ASSERT_TRUE (waitUntilClosed (deviceEditor, app));

    ASSERT_TRUE (save (app));
    auto inserted = readMidiOutBlocks (gig, "JACK MIDI Out 1");
    ASSERT_EQ (inserted.size(), 1u);
    ASSERT_NE (inserted[0].state, nullptr);
    EXPECT_EQ (inserted[0].state->getIntAttribute ("sendPC"), 1) << "the click in the editor did not reach the block";

    // The inserted block is centred at the click: that tells where the canvas lies, and
    // with it the gig's OSC block, which a double click opens.
    ASSERT_NO_FATAL_FAILURE (doubleClickTheOscBlock (inserted[0], insertAt, window));
    ASSERT_TRUE (waitForWindow (oscEditor, app)) << "a double click did not open the OSC block's editor";
    settle (800);
    const auto oscEditorArea = kvtest::windowGeometry (oscEditor, app);
    EXPECT_TRUE (screen.contains (oscEditorArea)) << "the editor lies at " << oscEditorArea.toString();
    rootScreenshot ("midi-out-process-osc-editor-unknown-target");

    // "Set PC From Patch Name": the instrument dialog on the remembered file.
    ASSERT_EQ (click (oscEditor, { 335, editorTop + 70 }, app), 0);
    ASSERT_TRUE (waitForWindow ("Instrument Definitions", app)) << "no instrument dialog";
    settle (800);
    rootScreenshot ("midi-out-process-instrument-dialog");
    kvtest::windowTool ({ "close", "Instrument Definitions", pid });
    ASSERT_TRUE (waitUntilClosed ("Instrument Definitions", app));

    // "Edit...": the MIDI helper tool with the block's extra message, its target fixed.
    ASSERT_EQ (click (oscEditor, { 290, editorTop + 129 }, app), 0);
    ASSERT_TRUE (waitForWindow ("MIDI Helper Tool", app)) << "no helper tool";
    settle (800);
    rootScreenshot ("midi-out-process-helper-tool");
    kvtest::windowTool ({ "close", "MIDI Helper Tool", pid });
    ASSERT_TRUE (waitUntilClosed ("MIDI Helper Tool", app));

    // The OSC block kept its settings through all of it.
    kvtest::windowTool ({ "close", oscEditor, pid });
    ASSERT_TRUE (waitUntilClosed (oscEditor, app));
    ASSERT_TRUE (save (app));
    auto osc = readMidiOutBlocks (gig, "OSC");
    ASSERT_EQ (osc.size(), 1u);
    ASSERT_NE (osc[0].state, nullptr);
    EXPECT_EQ (osc[0].state->getStringAttribute ("OUTGOING_OSC_TARGET_NAME"), "Stage Lights");
    EXPECT_EQ (osc[0].state->getStringAttribute ("MidiOutExtraMessages"), "OSC: 0x90 0x3C 0x64");

    EXPECT_EQ (kvtest::windowTool ({ "close", title, pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}


// Under a window manager a window's title bar and border are known only once it is
// shown: an editor last at the screen's bottom, placed whole without them, went down
// by its title bar's height, below the screen.
TEST_F (MidiOutEditorProcess, UnderAWindowManagerAnEditorLastAtTheScreensBottomOpensWhole)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    // (The MIDI windows get a frame, the block editors among them, whose titles gain
    // the rackspace's name as they first show; the main window shows as without a
    // manager.)
    WindowManager manager ("*MIDI*");
    ASSERT_TRUE (manager.isRunning()) << manager.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const auto pid = juce::String (app.getPid());
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);

    const auto wholeOnScreen = [&] (const juce::String& editor) -> juce::String
    {
        const auto area = kvtest::windowGeometry (editor, app);
        const auto frame = WindowManager::frameOf (editor, app);
        const auto outer = frame.addedTo (area);
        if (frame.getTop() > 0 && screen.contains (outer))
            return {};
        return "the editor lies at " + area.toString() + ", with its frame (" + juce::String (frame.getTop()) + " above) at "
               + outer.toString() + " on the " + screen.toString() + " screen";
    };

    const juce::Point<int> insertAt (window.getX() + window.getWidth() * 40 / 100, window.getY() + window.getHeight() * 60 / 100);
    ASSERT_NO_FATAL_FAILURE (insertJackMidiOutBlock (app, insertAt));
    ASSERT_TRUE (waitForWindow (deviceEditor, app)) << "no editor after inserting the JACK MIDI Out block";
    settle (800);
    EXPECT_EQ (wholeOnScreen (deviceEditor), juce::String());
    kvtest::windowTool ({ "close", deviceEditor, pid });
    ASSERT_TRUE (waitUntilClosed (deviceEditor, app));
    ASSERT_TRUE (save (app));
    auto inserted = readMidiOutBlocks (gig, "JACK MIDI Out 1");
    ASSERT_EQ (inserted.size(), 1u);

    // The OSC block's editor was last at the screen's bottom right corner.
    ASSERT_NO_FATAL_FAILURE (doubleClickTheOscBlock (inserted[0], insertAt, window));
    ASSERT_TRUE (waitForWindow (oscEditor, app)) << "a double click did not open the OSC block's editor";
    settle (800);
    rootScreenshot ("midi-out-process-editor-at-the-bottom-under-a-window-manager");
    EXPECT_EQ (wholeOnScreen (oscEditor), juce::String());
    kvtest::windowTool ({ "close", oscEditor, pid });
    ASSERT_TRUE (waitUntilClosed (oscEditor, app));

    // So was the MIDI Monitor block's, whose editor keeps its size.
    ASSERT_NO_FATAL_FAILURE (doubleClickTheOscBlock (inserted[0], insertAt, window, monitorBlockX, monitorBlockY));
    ASSERT_TRUE (waitForWindow (monitorEditor, app)) << "a double click did not open the MIDI Monitor block's editor";
    settle (800);
    rootScreenshot ("midi-monitor-process-editor-at-the-bottom-under-a-window-manager");
    EXPECT_EQ (wholeOnScreen (monitorEditor), juce::String());

    EXPECT_EQ (kvtest::windowTool ({ "close", title, pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

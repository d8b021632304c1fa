// A performer builds a rackspace of a new gig with the mouse in the running application,
// on a private JACK server and display: a right click in the wiring view inserts Kars and
// MVerb from the installed plug-ins, pin-to-pin drags wire MIDI In -> Kars -> MVerb ->
// Audio Out (Shift adds the stereo partner), notes sent into JACK MIDI are heard, a
// block goes through the clipboard (copy, paste, duplicate), a connection is deleted,
// brought back and deleted again with undo and redo, a clipboard holding junk or
// foreign XML changes nothing, the view is zoomed out, and the saved gig opens with its
// zoom and saves to the same bytes.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/StateCompression.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <optional>

namespace
{
constexpr const char* title = "Wiring Show";

juce::String bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString();
}

/** The first line in which two texts differ (both versions), empty when they are the same. */
juce::String firstDifference (const juce::String& a, const juce::String& b)
{
    const auto linesA = juce::StringArray::fromLines (a), linesB = juce::StringArray::fromLines (b);
    for (int i = 0; i < juce::jmax (linesA.size(), linesB.size()); ++i)
        if (linesA[i] != linesB[i])
            return "line " + juce::String (i + 1) + ":\n  " + linesA[i] + "\n  " + linesB[i];
    return {};
}

int xdotool (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    return ProcessLauncher::run (all, 10000).exitCode;
}

/** Puts text on the clipboard as another program would (xclip keeps serving it). */
void writeClipboard (const juce::String& text, const juce::File& scratch)
{
    scratch.replaceWithText (text);
    ProcessLauncher::run ({ "sh", "-c", "xclip -selection clipboard -i \"$0\" >/dev/null 2>&1 </dev/null",
                            scratch.getFullPathName() }, 10000);
}

using kvtest::readClipboard;
using kvtest::rootScreenshot;

/** What a block shows: its centre on the screen and its pins per row (MIDI last). */
struct Block
{
    juce::Point<int> centre;
    int inputs = 0, outputs = 0;
    int width = 150, height = 60;

    /** The centre of a pin on the screen: pins share their row evenly. */
    juce::Point<int> pin (bool input, int index) const
    {
        const int n = input ? inputs : outputs;
        const int left = centre.x - width / 2;
        const int top = centre.y - height / 2;
        return { left + juce::roundToInt ((index + 1) / (double) (n + 1) * width), input ? top + 8 : top + height - 8 };
    }
};

/** The pins a plug-in's block shows: audio channels, plus one for MIDI. */
Block blockOf (const juce::String& file)
{
    juce::VSTPluginFormat vst;
    juce::String error;
    auto instance = vst.createInstanceFromDescription (kvtest::vstDescription (file), 48000.0, 256, error);
    Block b;
    if (instance != nullptr)
    {
        b.inputs = instance->getTotalNumInputChannels() + (instance->acceptsMidi() ? 1 : 0);
        b.outputs = instance->getTotalNumOutputChannels() + (instance->producesMidi() ? 1 : 0);
    }
    return b;
}

/** The blocks and wires of the first rackspace of a saved gig. */
struct SavedRackspace
{
    struct Node { int id = 0; double x = 0, y = 0; juce::String name; };
    juce::Array<Node> nodes;   // plug-in and internal blocks (not the audio blocks)
    juce::StringArray connections;   // "src:ch>dst:ch"
    juce::Point<double> audioOut;   // the audio output block's place

    static SavedRackspace read (const juce::File& gig)
    {
        SavedRackspace r;
        auto xml = juce::parseXML (gig);
        if (xml == nullptr)
            return r;
        auto* rack = xml->getChildByName ("RACKSPACE");
        if (rack == nullptr)
            return r;
        for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
        {
            Node n;
            n.id = p->getIntAttribute ("id");
            n.x = p->getDoubleAttribute ("prop_dbl_x");
            n.y = p->getDoubleAttribute ("prop_dbl_y");
            n.name = p->toString().containsIgnoreCase ("MVerb") ? "MVerb" : p->toString().containsIgnoreCase ("Kars") ? "Kars" : "";
            if (auto* plugin = p->getChildByName ("PLUGIN"); plugin != nullptr && plugin->getStringAttribute ("name").startsWith ("MIDI In"))
                n.name = "MIDI In";
            r.nodes.add (n);
        }
        if (auto* out = rack->getChildByName ("PROCESSORSTATE_OUT"))
            r.audioOut = { out->getDoubleAttribute ("x"), out->getDoubleAttribute ("y") };
        for (auto* c : rack->getChildWithTagNameIterator ("CONNECTION"))
            r.connections.add (c->getStringAttribute ("srcID") + ":" + c->getStringAttribute ("srcChannel") + ">"
                               + c->getStringAttribute ("dstID") + ":" + c->getStringAttribute ("dstChannel"));
        r.connections.sort (false);
        return r;
    }

    const Node* named (const juce::String& name, int which = 0) const
    {
        for (auto& n : nodes)
            if (n.name == name && which-- == 0)
                return &n;
        return nullptr;
    }

    int count (const juce::String& name) const
    {
        int n = 0;
        for (auto& node : nodes)
            n += node.name == name ? 1 : 0;
        return n;
    }
};
} // namespace

struct WiringProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    juce::File gig = folder.get().getChildFile (juce::String (title) + ".gig");

    // Canvas positions of the blocks every rackspace has, on the left of the view.
    const juce::Point<int> audioInAt { 120, 60 }, midiInAt { 120, 220 }, audioOutAt { 120, 520 };
    juce::uint32 midiInId = 0, audioOutId = 0;

    WiringProcess()
    {
        env.set ("KV_DIALOG_ANSWER", "0");

        // Kars and MVerb are installed (known) plug-ins.
        kvtest::writeKnownPlugins (home.getOptionsFolder().getChildFile ("Korvane.settings"),
                                   { "/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/MVerb-vst.so" });
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }

    /** A gig of one empty rackspace, its blocks placed on the left of the view (and a
        second empty rackspace when named). */
    bool writeEmptyGig (juce::String& problem, const juce::String& secondRackspace = {},
                        std::optional<juce::Point<int>> audioOutPlace = {},
                        std::optional<juce::Point<int>> midiFilterPlace = {})
    {
        kvtest::GigFileBuilder builder;
        auto* r = builder.addRackspace ("Wiring");
        if (midiFilterPlace.has_value())
        {
            const int filter = r->addPlugin (kvtest::internalDescription ("MIDI Filter"));
            if (filter < 0)
            {
                problem = "no MIDI Filter block";
                return false;
            }
            if (auto* node = r->getGraph()->getNodeForId (RackSpace::NodeID ((juce::uint32) filter)))
            {
                node->properties.set ("x", midiFilterPlace->x / 4096.0);
                node->properties.set ("y", midiFilterPlace->y / 4096.0);
            }
        }
        if (secondRackspace.isNotEmpty())
            builder.addRackspace (secondRackspace);
        auto place = [r] (juce::uint32 id, juce::Point<int> at)
        {
            if (auto* node = r->getGraph()->getNodeForId (RackSpace::NodeID (id)))
            {
                node->properties.set ("x", at.x / 4096.0);
                node->properties.set ("y", at.y / 4096.0);
            }
        };
        place (r->getState().getAudioInputNodeId(), audioInAt);
        place (r->getState().getOmniMidiInNodeId(), midiInAt);
        place (r->getState().getAudioOutputNodeId(), audioOutPlace.value_or (audioOutAt));
        midiInId = r->getState().getOmniMidiInNodeId();
        audioOutId = r->getState().getAudioOutputNodeId();
        builder.placeBlocksAsTheWiringViewDoes();
        return builder.save (gig, problem);
    }

    static int key (const juce::String& keys, const kvtest::KorvaneProcess& app, const juce::String& window = title)
    {
        return kvtest::windowTool ({ "key", window, keys, juce::String (app.getPid()) }).exitCode;
    }

    static int countWindows (const kvtest::KorvaneProcess& app, const juce::String& name)   { return kvtest::countWindows (app, name); }

    /** Waits until a window of that title is on the screen, not only made. */
    static bool shown (const juce::String& window, const kvtest::KorvaneProcess& app)
    {
        return kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", window, juce::String (app.getPid()) }).output.trim().getIntValue() > 0; });
    }
    static bool waitFor (const std::function<bool()>& condition)   { return kvtest::waitUntil (condition); }

    /** Waits for a dialog of the program and types the text into it letter by letter:
        each key gives the dialog the focus first, which its filter field takes. */
    static bool typeIntoDialog (const juce::String& dialog, const juce::String& text, const kvtest::KorvaneProcess& app,
                                const juce::String& picture = {})
    {
        if (kvtest::windowTool ({ "wait", dialog, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode != 0)
            return false;
        if (picture.isNotEmpty())
            rootScreenshot (picture);
        for (auto c : text)
            if (key (c == ' ' ? juce::String ("space") : juce::String::charToString (c), app, dialog) != 0)
                return false;
        return true;
    }

    /** Return in a dialog, then waits until it is gone. */
    static bool confirmDialog (const juce::String& dialog, const kvtest::KorvaneProcess& app, const juce::String& picture = {})
    {
        if (picture.isNotEmpty())
            rootScreenshot (picture);
        if (key ("Return", app, dialog) != 0)
            return false;
        return waitFor ([&] { return countWindows (app, dialog) == 0; });
    }

    /** Closes whatever menus are open (Escape to the one in front). */
    static void closeMenus (const kvtest::KorvaneProcess& app)
    {
        for (int i = 0; i < 5 && countWindows (app, "menu") > 0; ++i)
        {
            xdotool ({ "key", "Escape" });
            kvtest::holdsWithin ([&] { return countWindows (app, "menu") == 0; }, 1000);
        }
    }

    /** Closes the block editor windows ("<rackspace> : <block>") and waits until they are gone. */
    static void closeEditors (const kvtest::KorvaneProcess& app)
    {
        if (countWindows (app, "* : *") == 0)
            return;
        kvtest::windowTool ({ "close", "* : *", juce::String (app.getPid()) });
        waitFor ([&] { return countWindows (app, "* : *") == 0; });
    }

    /** A right click at the point, then the keys into the menu it opens (each Right
        waits for its submenu); true once the menus have closed after the last key.
        False, with the menus closed, when no menu opened. */
    static bool chooseFromMenuAt (juce::Point<int> p, const juce::StringArray& keys, const kvtest::KorvaneProcess& app,
                                  const juce::String& picture = {})
    {
        closeMenus (app);
        if (! rightClickAt (p, app))
            return false;
        if (picture.isNotEmpty())
            rootScreenshot (picture);

        for (auto& k : keys)
        {
            const int open = countWindows (app, "menu");
            xdotool ({ "key", k });
            if (k == "Right" && ! waitFor ([&] { return countWindows (app, "menu") > open; }))
            {
                closeMenus (app);
                return false;
            }
        }

        if (! waitFor ([&] { return countWindows (app, "menu") == 0; }))
        {
            closeMenus (app);
            return false;
        }
        return true;
    }

    /** Ctrl+T until the log says the wiring view shows. */
    bool showWiringView (const kvtest::KorvaneProcess& app) const
    {
        auto lastView = [&]
        {
            const auto log = kvtest::logOfProcess (logFile(), app);
            return log.substring (log.lastIndexOf ("View: ")).upToFirstOccurrenceOf ("\n", false, false).trim();
        };
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (lastView() == "View: wiring")
                return true;
            const auto before = kvtest::logOfProcess (logFile(), app).length();
            key ("ctrl+t", app);
            kvtest::holdsWithin ([&] { return kvtest::logOfProcess (logFile(), app).length() > before && lastView().isNotEmpty(); }, 5000);
        }
        return lastView() == "View: wiring";
    }


    /** The first save of a new gig: Ctrl+S opens the save box, where the performer types
        the file's path and clicks "Save"; true once the window shows the gig's name. */
    bool saveNewGig (const kvtest::KorvaneProcess& app)
    {
        const auto pid = juce::String (app.getPid());
        constexpr const char* box = "Save the Gig";
        const bool opened = waitFor ([&]
        {
            if (countWindows (app, box) == 0)
                key ("ctrl+s", app, "Untitled");
            return kvtest::windowTool ({ "wait", box, "3000", pid }).exitCode == 0;
        });
        if (! opened || ! waitFor ([&] { return kvtest::windowTool ({ "shown", box, pid }).output.trim().getIntValue() > 0; }))
            return false;

        // The file name field sits across the box, just above its buttons.
        const auto words = juce::StringArray::fromTokens (kvtest::windowTool ({ "geometry", box, pid }).output.trim(), " ", {});
        if (words.size() != 4)
            return false;
        const juce::Rectangle<int> area (words[0].getIntValue(), words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue());
        clickAt ({ area.getCentreX() + 25, area.getBottom() - 61 });
        xdotool ({ "key", "ctrl+a" });
        xdotool ({ "type", "--delay", "20", gig.getFullPathName() });
        rootScreenshot ("wiring-process-save-box");
        clickAt ({ area.getRight() - 51, area.getBottom() - 23 });   // "Save", bottom right
        return waitFor ([&] { return gig.existsAsFile(); })
            && kvtest::windowTool ({ "wait", title, juce::String (kvtest::failureLimitMs), pid }).exitCode == 0;
    }

    /** Types Ctrl+S until the gig file changes (a key typed before the window has the
        focus goes nowhere); true when it did. */
    bool save (const kvtest::KorvaneProcess& app)
    {
        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < deadline)
        {
            key ("ctrl+s", app);
            kvtest::holdsWithin ([&] { return gig.getLastModificationTime() != before; }, 4000);
        }
        return gig.getLastModificationTime() != before;
    }

    /** Saves until the saved gig shows what the last step should have left (the
        program may still be carrying it out), at most 20 seconds; false when a save
        failed. */
    bool saveWhen (const kvtest::KorvaneProcess& app, const std::function<bool()>& done)
    {
        bool saved = false;
        waitFor ([&] { saved = save (app); return ! saved || done(); });
        return saved;
    }

    /** The saved rackspace's wires differ from these. */
    std::function<bool()> wiresChangedFrom (const juce::StringArray& before) const
    {
        return [this, before] { return SavedRackspace::read (gig).connections != before; };
    }

    /** A key for an open menu: it goes to the window with the focus. */
    static void menuKey (const juce::String& k)
    {
        xdotool ({ "key", k });
    }

    /** The pointer comes to rest there before the next press, as a hand's does: the
        pause paces the hand (the canvas's hover handling sees a pointer that stays),
        it waits for nothing of the program's. */
    static void moveTo (juce::Point<int> p)
    {
        xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        juce::Thread::sleep (150);
    }

    /** A right click there; true once the menu it opens shows (its window is named "menu"). */
    static bool rightClickAt (juce::Point<int> p, const kvtest::KorvaneProcess& app)
    {
        moveTo (p);
        xdotool ({ "click", "3" });
        return waitFor ([&] { return countWindows (app, "menu") > 0; });
    }

    /** A left click there (the X server hands the program its clicks and keys in the
        order they were made: what comes next sees the click done). */
    static void clickAt (juce::Point<int> p)
    {
        moveTo (p);
        xdotool ({ "click", "1" });
    }

    /** A left-button drag in small steps, optionally with Shift held. */
    static void drag (juce::Point<int> from, juce::Point<int> to, bool shift = false)
    {
        moveTo (from);
        if (shift)
            xdotool ({ "keydown", "shift" });
        // The pauses pace the hand: a press, the moves of a drag, a rest over the pin.
        xdotool ({ "mousedown", "1" });
        juce::Thread::sleep (100);
        for (int step = 1; step <= 10; ++step)
        {
            const auto p = from + (to - from) * step / 10;
            xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
            juce::Thread::sleep (40);
        }
        juce::Thread::sleep (150);
        xdotool ({ "mouseup", "1" });
        if (shift)
            xdotool ({ "keyup", "shift" });
    }

    /** The main window's place on the screen. */
    static juce::Rectangle<int> windowOf (const kvtest::KorvaneProcess& app)
    {
        const auto words = juce::StringArray::fromTokens (kvtest::windowTool ({ "geometry", title, juce::String (app.getPid()) }).output.trim(), " ", {});
        if (words.size() != 4)
            return {};
        return { words[0].getIntValue(), words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue() };
    }

    /** Inserts Kars from the right-click menu at a point of the wiring view and saves:
        the block is centred at the click, so its saved place tells where the canvas
        lies on the screen. The canvas origin, or nothing when Kars did not arrive. */
    std::optional<juce::Point<int>> insertKarsAndFindCanvas (const kvtest::KorvaneProcess& app, juce::Point<int> at)
    {
        // The installed plug-ins are listed by maker, the last two entries: Kars's
        // maker, then MVerb's. The keys go to the open menu.
        if (! chooseFromMenuAt (at, { "Up", "Up", "Right", "Return" }, app, "wiring-process-insert-menu"))
            return std::nullopt;

        if (! saveWhen (app, [&] { return SavedRackspace::read (gig).named ("Kars") != nullptr; }))
            return std::nullopt;
        const auto* karsNode = SavedRackspace::read (gig).named ("Kars");
        if (karsNode == nullptr)
            return std::nullopt;
        return at - juce::Point<int> (juce::roundToInt (karsNode->x * 4096), juce::roundToInt (karsNode->y * 4096));
    }

    /** The saved value of a channel's output parameter of the rackspace's MIDI In
        block (-1 when the gig or the block's state cannot be read). */
    double savedChannelOutput (int channel) const
    {
        auto xml = juce::parseXML (gig);
        if (xml == nullptr)
            return -1.0;
        if (auto* rack = xml->getChildByName ("RACKSPACE"))
            for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
                if (p->getIntAttribute ("id") == (int) midiInId)
                    for (auto* stateElement : p->getChildIterator())
                        if (stateElement->getTagName().startsWith ("PROCESSORSTATE"))
                        {
                            juce::MemoryBlock state;
                            juce::String why;
                            if (decodeStoredState (stateElement->getAllSubText().trim(), true, state, why))
                                if (auto blockState = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
                                    return blockState->getDoubleAttribute ("Channel" + juce::String (channel) + "Output", -1.0);
                        }
        return -1.0;
    }

    /** The part of the display that shows the overview's zoom buttons: the pixels of
        their face colour that a picture taken before the overview did not have; empty
        when there are none. */
    static juce::Rectangle<int> zoomButtonsIn (const juce::Image& before, const juce::Image& now)
    {
        auto teal = [] (juce::Colour c)
        {
            const juce::Colour face (0xff477677);
            return std::abs (c.getRed() - face.getRed()) < 24 && std::abs (c.getGreen() - face.getGreen()) < 24
                && std::abs (c.getBlue() - face.getBlue()) < 24;
        };
        juce::Rectangle<int> area;
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (teal (now.getPixelAt (x, y)) && ! (before.isValid() && teal (before.getPixelAt (x, y))))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }

    /** The bounds of the pixels in which two pictures of the display differ (empty when
        they are the same). */
    static juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
    {
        juce::Rectangle<int> area;
        if (! a.isValid() || ! b.isValid())
            return area;
        for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }

    /** The wiring view's zoom and scroll position the saved gig keeps for its first rackspace. */
    struct View { double zoom = -1.0; int x = -1, y = -1; };

    View savedView() const
    {
        View v;
        if (auto xml = juce::parseXML (gig))
            if (auto* rack = xml->getChildByName ("RACKSPACE"))
                v = { rack->getDoubleAttribute ("zoomLevel", -1.0), rack->getIntAttribute ("viewX", -1), rack->getIntAttribute ("viewY", -1) };
        return v;
    }

    /** Waits until the program shows the given number of windows of that title. */
    static bool waitForWindowCount (const kvtest::KorvaneProcess& app, const juce::String& windowTitle, int count)
    {
        return waitFor ([&] { return countWindows (app, windowTitle) == count; });
    }

    /** The loudest sample of the application's outputs while notes play into its JACK
        MIDI input. */
    static double peakWhileNotesPlay()
    {
        juce::StringArray notes { "--to", "KorvaneMIDI:in_1", "--gap", "50" };
        for (int i = 0; i < 40; ++i)
            notes.addArray ({ "903c64", "803c00" });
        auto playing = std::async (std::launch::async, [notes] { return kvtest::runTool ("kvjackmidi", notes, 30000); });

        double loudest = 0.0;
        const auto deadline = juce::Time::getMillisecondCounter() + 4000;
        while (loudest < 0.01 && juce::Time::getMillisecondCounter() < deadline)
        {
            const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "300", "10000" });
            if (result.exitCode == 0 && result.output.startsWith ("peak "))
                loudest = juce::jmax (loudest, result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue());
        }
        playing.wait();
        return loudest;
    }
};

TEST_F (WiringProcess, APerformerWiresARackspaceWithTheMouseHearsItAndSavesIt)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    auto kars = blockOf ("/usr/lib/vst/Kars-vst.so");
    auto mverb = blockOf ("/usr/lib/vst/MVerb-vst.so");
    ASSERT_GT (kars.outputs, 0);
    ASSERT_GT (mverb.inputs, 1);

    // A new gig: started without one, the program asks what the first gig is to be and
    // the first answer takes the empty gig; the first save names it.
    kvtest::KorvaneProcess app ({ "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), "Untitled");
    ASSERT_TRUE (started.isEmpty()) << started;
    EXPECT_TRUE (kvtest::logOfProcess (logFile(), app).contains ("Dialog: New Gig:"));

    ASSERT_TRUE (saveNewGig (app)) << app.getStderr();

    // The wiring view (Ctrl+T from the panels) of the new gig's empty rackspace.
    ASSERT_TRUE (showWiringView (app));
    rootScreenshot ("wiring-process-empty");

    const auto window = windowOf (app);
    ASSERT_FALSE (window.isEmpty());

    // The blocks the new rackspace starts with, where the program placed them.
    ASSERT_TRUE (save (app));
    const auto fresh = SavedRackspace::read (gig);
    const auto* midiInNode = fresh.named ("MIDI In");
    ASSERT_NE (midiInNode, nullptr) << bytesOf (gig).substring (0, 3000);
    midiInId = (juce::uint32) midiInNode->id;
    audioOutId = 2;   // the second node of every rackspace
    const juce::Point<int> midiInPlace (juce::roundToInt (midiInNode->x * 4096), juce::roundToInt (midiInNode->y * 4096));
    const juce::Point<int> audioOutPlace (juce::roundToInt (fresh.audioOut.x * 4096), juce::roundToInt (fresh.audioOut.y * 4096));

    // Kars from the right-click menu; where it lands tells where the canvas lies.
    const juce::Point<int> karsClick (window.getX() + window.getWidth() * 55 / 100, window.getY() + window.getHeight() * 30 / 100);
    const auto canvas = insertKarsAndFindCanvas (app, karsClick);
    ASSERT_TRUE (canvas.has_value()) << bytesOf (gig).substring (0, 3000);
    const auto origin = *canvas;
    kars.centre = karsClick;

    // MVerb below it.
    mverb.centre = karsClick + juce::Point<int> (0, 170);
    ASSERT_TRUE (chooseFromMenuAt (mverb.centre, { "Up", "Right", "Return" }, app));
    ASSERT_TRUE (saveWhen (app, [&] { return SavedRackspace::read (gig).named ("MVerb") != nullptr; }));

    Block midiIn { origin + midiInPlace, 0, 1 };
    Block audioOut { origin + audioOutPlace, 2, 0 };

    // MIDI In -> Kars; Kars -> MVerb and MVerb -> Audio Out with their stereo partners.
    drag (midiIn.pin (false, 0), kars.pin (true, kars.inputs - 1));
    drag (kars.pin (false, 0), mverb.pin (true, 0), true);
    drag (mverb.pin (false, 0), audioOut.pin (true, 0), true);
    rootScreenshot ("wiring-process-wired");

    ASSERT_TRUE (saveWhen (app, [&] { return SavedRackspace::read (gig).connections.size() >= 5; }));
    auto saved = SavedRackspace::read (gig);
    const auto* karsNode = saved.named ("Kars");
    const auto* mverbNode = saved.named ("MVerb");
    ASSERT_TRUE (karsNode != nullptr && mverbNode != nullptr) << bytesOf (gig).substring (0, 3000);
    const auto k = juce::String (karsNode->id), m = juce::String (mverbNode->id);
    const auto mi = juce::String (midiInId), ao = juce::String (audioOutId);
    // A mono source's partner is the same channel into the destination's other input.
    const bool karsMono = kars.outputs == 1;
    juce::StringArray expected { mi + ":4096>" + k + ":4096", k + ":0>" + m + ":0", k + (karsMono ? ":0>" : ":1>") + m + ":1",
                                 m + ":0>" + ao + ":0", m + ":1>" + ao + ":1" };
    expected.sort (false);
    EXPECT_EQ (saved.connections.joinIntoString (" "), expected.joinIntoString (" "));

    // Notes played into JACK MIDI come out of the application through Kars and MVerb.
    const auto peak = peakWhileNotesPlay();
    RecordProperty ("outputPeak", juce::String (peak, 4).toStdString());
    EXPECT_GT (peak, 0.01) << "the wired rackspace is silent";

    // Copy MVerb: the clipboard holds its blocks text, one block and its four wires.
    clickAt (mverb.centre);
    ASSERT_EQ (key ("ctrl+c", app), 0);
    kvtest::waitUntil ([] { return readClipboard().contains ("<ROZIDAVEDAR"); });
    const auto copied = readClipboard();
    EXPECT_TRUE (copied.contains ("<ROZIDAVEDAR")) << copied.substring (0, 300);
    auto copiedXml = juce::parseXML (copied);
    ASSERT_NE (copiedXml, nullptr);
    int processors = 0, connections = 0;
    for (auto* e : copiedXml->getChildIterator())
        (e->hasTagName ("PROCESSOR") ? processors : connections) += 1;
    EXPECT_EQ (processors, 1);
    EXPECT_EQ (connections, 4);

    // Paste at the mouse, then duplicate the pasted block: the clipboard is kept.
    const auto pasteAt = mverb.centre + juce::Point<int> (220, 0);
    moveTo (pasteAt);
    ASSERT_EQ (key ("ctrl+v", app), 0);
    saveWhen (app, [&] { return SavedRackspace::read (gig).count ("MVerb") == 2; });
    clickAt (pasteAt);
    ASSERT_EQ (key ("ctrl+d", app), 0);
    saveWhen (app, [&] { return SavedRackspace::read (gig).count ("MVerb") == 3; });
    EXPECT_EQ (readClipboard(), copied);

    ASSERT_TRUE (save (app));
    saved = SavedRackspace::read (gig);
    EXPECT_EQ (saved.count ("MVerb"), 3);
    // The pasted block is where the mouse was; no wire leads to the copies.
    if (auto* pasted = saved.named ("MVerb", 1))
    {
        EXPECT_EQ (origin + juce::Point<int> (juce::roundToInt (pasted->x * 4096), juce::roundToInt (pasted->y * 4096)), pasteAt);
        for (auto& c : saved.connections)
            EXPECT_FALSE (c.startsWith (juce::String (pasted->id) + ":") || c.contains (">" + juce::String (pasted->id) + ":")) << c;
    }
    const auto wires = saved.connections;
    rootScreenshot ("wiring-process-pasted");

    // Pictures: a lasso being drawn over empty canvas, and Kars's block menu.
    moveTo (kars.centre + juce::Point<int> (-100, 420));
    xdotool ({ "mousedown", "1" });
    for (int step = 1; step <= 5; ++step)
        moveTo (kars.centre + juce::Point<int> (-100 + 90 * step, 420 + 36 * step));
    rootScreenshot ("wiring-process-lasso");
    xdotool ({ "mouseup", "1" });
    rightClickAt (kars.centre, app);
    rootScreenshot ("wiring-process-block-menu");
    closeMenus (app);

    // A clipboard of junk or of foreign XML pastes nothing.
    const auto beforeJunk = bytesOf (gig);
    for (auto junk : { "not blocks at all", "<?xml version=\"1.0\"?><PLUGINS><PROCESSOR id=\"1\"/></PLUGINS>" })
    {
        writeClipboard (junk, folder.get().getChildFile ("clip.txt"));
        moveTo (pasteAt + juce::Point<int> (0, 120));
        ASSERT_EQ (key ("ctrl+v", app), 0);
    }
    // The program carries out the commands of its keys in their order: the save below
    // comes after both pastes.
    ASSERT_TRUE (save (app));
    EXPECT_EQ (bytesOf (gig), beforeJunk);

    // The MIDI In -> Kars wire: the hovered wire goes with Delete, undo brings it back,
    // redo removes it again, undo once more keeps it.
    const auto wireMiddle = (midiIn.pin (false, 0) + kars.pin (true, kars.inputs - 1)) / 2;
    const auto midiWire = mi + ":4096>" + k + ":4096";
    moveTo (wireMiddle);
    moveTo (wireMiddle + juce::Point<int> (1, 0));
    ASSERT_EQ (key ("Delete", app), 0);
    ASSERT_TRUE (saveWhen (app, wiresChangedFrom (wires))) << app.getStderr().getLastCharacters (3000) << kvtest::logOfProcess (logFile(), app).getLastCharacters (3000);
    EXPECT_FALSE (SavedRackspace::read (gig).connections.contains (midiWire));
    ASSERT_EQ (key ("ctrl+z", app), 0);
    ASSERT_TRUE (saveWhen (app, wiresChangedFrom (SavedRackspace::read (gig).connections)));
    EXPECT_EQ (SavedRackspace::read (gig).connections, wires);
    ASSERT_EQ (key ("ctrl+y", app), 0);
    ASSERT_TRUE (saveWhen (app, wiresChangedFrom (SavedRackspace::read (gig).connections)));
    EXPECT_FALSE (SavedRackspace::read (gig).connections.contains (midiWire));
    ASSERT_EQ (key ("ctrl+z", app), 0);
    ASSERT_TRUE (saveWhen (app, wiresChangedFrom (SavedRackspace::read (gig).connections)));
    EXPECT_EQ (SavedRackspace::read (gig).connections, wires);

    // Zoomed out around the pointer with Ctrl and the wheel: the rackspace keeps the
    // zoom and the scroll position in its file.
    const auto unzoomed = savedView();
    EXPECT_EQ (unzoomed.zoom, 1.0);
    moveTo (kars.centre);
    xdotool ({ "keydown", "ctrl" });
    for (int i = 0; i < 3; ++i)
        xdotool ({ "click", "5" });
    xdotool ({ "keyup", "ctrl" });
    ASSERT_TRUE (save (app));
    const auto zoomed = savedView();
    EXPECT_LT (zoomed.zoom, 0.9);
    EXPECT_GE (zoomed.zoom, 0.3333333432674408);
    rootScreenshot ("wiring-process-zoomed-out");

    // The file compared below is the one the program leaves: whatever marks the gig
    // changed after the last Ctrl+S (a plug-in's editor, open since its block was
    // inserted, reporting a parameter; a late event) makes the close save once more,
    // its box answered "Yes". Such a save is reported, not taken for a failure.
    const auto savedBeforeClose = bytesOf (gig);
    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
    const auto firstSave = bytesOf (gig);
    RecordProperty ("savedAgainOnClose", firstSave != savedBeforeClose ? "yes" : "no");
    if (firstSave != savedBeforeClose)
        std::cout << "The close saved the gig again; first difference at " << firstDifference (firstSave, savedBeforeClose) << std::endl;

    // Opened again: the same blocks, wires, positions and zoom, saved to the same bytes,
    // also once the wiring view has shown the rackspace with its zoom and scroll position.
    kvtest::KorvaneProcess again ({ gig.getFullPathName(), "-nosave" }, env);
    ASSERT_TRUE (kvtest::waitForStartup (again, logFile(), title).isEmpty());
    ASSERT_TRUE (save (again));
    EXPECT_EQ (firstDifference (bytesOf (gig), firstSave), "");
    ASSERT_TRUE (showWiringView (again));
    rootScreenshot ("wiring-process-reopened");
    ASSERT_TRUE (save (again));
    EXPECT_EQ (firstDifference (bytesOf (gig), firstSave), "");
    EXPECT_EQ (savedView().zoom, zoomed.zoom);
    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (again.getPid()) }).exitCode, 0);
    EXPECT_TRUE (again.waitForExit (30000));
}

TEST_F (WiringProcess, ADoubleClickOrTheBlockMenuOpensTheMidiInEditorWhoseClicksReachTheSavedBlock)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    juce::String problem;
    ASSERT_TRUE (writeEmptyGig (problem)) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto window = windowOf (app);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (showWiringView (app)) << kvtest::logOfProcess (logFile(), app);

    // Where the canvas lies on the screen: a block inserted at a click is centred there.
    const auto canvas = insertKarsAndFindCanvas (app, { window.getX() + window.getWidth() * 55 / 100,
                                                        window.getY() + window.getHeight() * 30 / 100 });
    ASSERT_TRUE (canvas.has_value()) << bytesOf (gig).substring (0, 3000);
    const auto origin = *canvas;

    // A double-click on the MIDI In block opens its editor window.
    moveTo (origin + midiInAt);
    xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
    // The editor's window is titled "<rackspace> : <block>".
    const juce::String editorTitle ("* : MIDI In (OMNI)");
    ASSERT_EQ (kvtest::windowTool ({ "wait", editorTitle, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0)
        << "no editor window after the double-click";
    ASSERT_TRUE (shown (editorTitle, app));

    // A click on channel 3's source box turns channel 3 off in the block. The editor
    // lies below the window's 48-pixel strip.
    const int pnlLeft = 680 / 2 - 256, sourceBoxY = 48 + 62 + 10;
    ASSERT_EQ (kvtest::windowTool ({ "click", editorTitle, juce::String (pnlLeft + 2 * 32 + 16), juce::String (sourceBoxY), juce::String (app.getPid()) }).exitCode, 0);
    ASSERT_TRUE (saveWhen (app, [&] { return savedChannelOutput (3) == 0.0; }));
    rootScreenshot ("midi-in-editor-process");
    EXPECT_EQ (savedChannelOutput (3), 0.0) << "the click in the editor did not reach the block";

    // The block menu's "Plugin Editor" opens it too: the window closed, a right-click on
    // the block and its third entry (Bypass, Rename..., Plugin Editor).
    ASSERT_EQ (kvtest::windowTool ({ "close", editorTitle, juce::String (app.getPid()) }).exitCode, 0);
    ASSERT_TRUE (waitForWindowCount (app, editorTitle, 0)) << "the editor window did not close";
    ASSERT_TRUE (chooseFromMenuAt (origin + midiInAt, { "Down", "Down", "Down", "Return" }, app));
    ASSERT_EQ (kvtest::windowTool ({ "wait", editorTitle, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0)
        << "no editor window from the block menu";
    ASSERT_TRUE (shown (editorTitle, app));

    ASSERT_EQ (kvtest::windowTool ({ "click", editorTitle, juce::String (pnlLeft + 4 * 32 + 16), juce::String (sourceBoxY), juce::String (app.getPid()) }).exitCode, 0);
    ASSERT_TRUE (saveWhen (app, [&] { return savedChannelOutput (5) == 0.0; }));
    EXPECT_EQ (savedChannelOutput (5), 0.0) << "the editor opened from the menu did not reach the block";
    EXPECT_EQ (savedChannelOutput (3), 0.0);

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WiringProcess, QuickSelectorsInsertReplaceAndJump)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    juce::String problem;
    ASSERT_TRUE (writeEmptyGig (problem, "Bravo")) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;

    const auto window = windowOf (app);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (showWiringView (app)) << kvtest::logOfProcess (logFile(), app);

    // MVerb from the right-click menu at a known point (its maker's submenu is the last
    // entry), wired to the audio output with its stereo partner: the canvas's place on
    // the screen follows from its position. Tried again until the saved gig holds it.
    const juce::Point<int> mverbAt (window.getX() + window.getWidth() * 55 / 100, window.getY() + window.getHeight() * 35 / 100);
    SavedRackspace saved;
    for (int attempt = 0; attempt < 5 && saved.named ("MVerb") == nullptr; ++attempt)
    {
        if (chooseFromMenuAt (mverbAt, { "Up", "Right", "Return" }, app))
            waitFor ([&] { return save (app) && (saved = SavedRackspace::read (gig)).named ("MVerb") != nullptr; });
    }
    const auto* mverbNode = saved.named ("MVerb");
    ASSERT_NE (mverbNode, nullptr) << bytesOf (gig).substring (0, 3000);
    ASSERT_EQ (saved.count ("MVerb"), 1);
    const auto mverbId = juce::String (mverbNode->id);
    const auto origin = mverbAt - juce::Point<int> (juce::roundToInt (mverbNode->x * 4096), juce::roundToInt (mverbNode->y * 4096));

    // A plug-in inserted opens its editor: it goes, so that the wiring view takes the mouse.
    closeEditors (app);

    auto mverb = blockOf ("/usr/lib/vst/MVerb-vst.so");
    mverb.centre = mverbAt;
    Block audioOut { origin + audioOutAt, 2, 0 };
    const auto ao = juce::String (audioOutId);
    const auto wired = mverbId + ":0>" + ao + ":0";
    for (int attempt = 0; attempt < 3 && ! saved.connections.contains (wired); ++attempt)
    {
        drag (mverb.pin (false, 0), audioOut.pin (true, 0), true);
        ASSERT_TRUE (save (app));
        saved = SavedRackspace::read (gig);
    }
    ASSERT_TRUE (saved.connections.contains (wired)) << saved.connections.joinIntoString (" ");

    // Ctrl+P, part of a name and Return insert an installed plug-in.
    const juce::String finder = "Plugin, Favorite or Preset Finder";
    ASSERT_EQ (key ("ctrl+p", app), 0);
    ASSERT_TRUE (typeIntoDialog (finder, "", app, "quick-plugin-finder-process"));
    ASSERT_TRUE (typeIntoDialog (finder, "kar", app));
    ASSERT_TRUE (confirmDialog (finder, app, "quick-plugin-finder-process-filtered"));
    EXPECT_TRUE (waitFor ([&] { return save (app) && SavedRackspace::read (gig).count ("Kars") == 1; }))
        << bytesOf (gig).substring (0, 3000);
    closeEditors (app);

    // MVerb copied to the clipboard becomes a favourite file, which the finder lists
    // and inserts as a second MVerb.
    juce::String copied;
    ASSERT_TRUE (waitFor ([&]
    {
        clickAt (mverb.centre);
        key ("ctrl+c", app);
        return kvtest::holdsWithin ([&] { return (copied = readClipboard()).contains ("<ROZIDAVEDAR"); }, 3000);
    })) << copied.substring (0, 300);
    auto favourites = home.getDocumentsFolder().getChildFile ("Korvane/Favorites");
    ASSERT_TRUE (favourites.createDirectory());
    ASSERT_TRUE (favourites.getChildFile ("Big_Verb.kvfav").replaceWithText (copied));
    ASSERT_EQ (key ("ctrl+p", app), 0);
    ASSERT_TRUE (typeIntoDialog (finder, "verb big", app));
    ASSERT_TRUE (confirmDialog (finder, app));
    EXPECT_TRUE (waitFor ([&] { return save (app) && SavedRackspace::read (gig).count ("MVerb") == 2; }))
        << bytesOf (gig).substring (0, 3000);
    closeEditors (app);

    // Quick Replace in MVerb's block menu (the twelfth entry): Kars takes its place,
    // keeping its id and its wire to the audio output.
    const juce::String replace = "Replace Plugin";
    juce::StringArray toQuickReplace;
    for (int i = 0; i < 12; ++i)
        toQuickReplace.add ("Down");
    toQuickReplace.add ("Return");
    ASSERT_TRUE (waitFor ([&]
    {
        return chooseFromMenuAt (mverb.centre, toQuickReplace, app)
               && kvtest::windowTool ({ "wait", replace, "5000", juce::String (app.getPid()) }).exitCode == 0;
    }));
    ASSERT_TRUE (typeIntoDialog (replace, "kars", app, "quick-replace-process"));
    ASSERT_TRUE (confirmDialog (replace, app));
    ASSERT_TRUE (app.isRunning()) << app.getStderr();
    ASSERT_TRUE (waitFor ([&] { return save (app) && SavedRackspace::read (gig).count ("Kars") == 2; }))
        << bytesOf (gig).substring (0, 3000);
    saved = SavedRackspace::read (gig);
    EXPECT_EQ (saved.count ("MVerb"), 1);
    bool replacedInPlace = false;
    for (auto& n : saved.nodes)
        replacedInPlace = replacedInPlace || (juce::String (n.id) == mverbId && n.name == "Kars");
    EXPECT_TRUE (replacedInPlace) << bytesOf (gig).substring (0, 3000);
    EXPECT_TRUE (saved.connections.contains (wired)) << saved.connections.joinIntoString (" ");
    closeEditors (app);

    // Quick Jump: part of the second rackspace's name and Return switch to it.
    EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "0/0");
    const juce::String jump = "Select a rackspace/variation";
    ASSERT_EQ (key ("ctrl+j", app), 0);
    ASSERT_TRUE (typeIntoDialog (jump, "brav", app));
    ASSERT_TRUE (confirmDialog (jump, app, "quick-jump-process-filtered"));
    ASSERT_TRUE (waitFor ([&] { return save (app) && kvtest::savedActiveRackspaceAndVariation (gig) == "1/0"; }));
    EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "1/0");

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WiringProcess, HoldingAltShowsTheOverviewWhoseButtonsZoomAndFitTheBlocks)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The audio output lies far from the other blocks: seeing all of them takes the
    // smallest zoom.
    juce::String problem;
    ASSERT_TRUE (writeEmptyGig (problem, {}, juce::Point<int> (3500, 3500))) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto window = windowOf (app);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (showWiringView (app)) << kvtest::logOfProcess (logFile(), app);
    ASSERT_TRUE (save (app));
    ASSERT_EQ (savedView().zoom, 1.0);
    const auto placed = SavedRackspace::read (gig);
    ASSERT_NE (placed.named ("MIDI In"), nullptr);

    // The pointer rests over the wiring view.
    moveTo ({ window.getX() + window.getWidth() * 55 / 100, window.getY() + window.getHeight() * 45 / 100 });
    const auto before = juce::ImageFileFormat::loadFrom (kvtest::rootGrab ("wiring-process-before-alt"));
    ASSERT_TRUE (before.isValid());
    struct AltUp { ~AltUp() { xdotool ({ "keyup", "alt" }); } } altUp;

    // Alt held: the strip of zoom buttons slides in at the view's top right; the
    // buttons' place on the display once it has come to rest.
    auto holdAlt = [&] (const juce::String& picture)
    {
        xdotool ({ "keydown", "alt" });
        juce::Rectangle<int> strip, last;
        waitFor ([&]
        {
            last = strip;
            strip = zoomButtonsIn (before, juce::ImageFileFormat::loadFrom (kvtest::rootGrab (picture)));
            return ! strip.isEmpty() && strip == last;
        });
        return strip;
    };

    const auto strip = holdAlt ("wiring-process-alt-overview");
    ASSERT_FALSE (strip.isEmpty()) << "no zoom buttons while Alt is held";

    // Alt released: the overview goes with its buttons.
    auto releaseAlt = [&] (const juce::String& picture)
    {
        xdotool ({ "keyup", "alt" });
        return waitFor ([&]
        {
            return ! zoomButtonsIn (before, juce::ImageFileFormat::loadFrom (kvtest::rootGrab (picture))).intersects (strip);
        });
    };
    EXPECT_TRUE (window.contains (strip)) << strip.toString() << " in " << window.toString();
    EXPECT_NEAR (strip.getWidth(), 212, 4) << "four buttons side by side, 212 pixels from the first's left to the last's right";
    EXPECT_NEAR (strip.getHeight(), 24, 4);

    // The buttons as the strip lays them out (Auto Fit, Auto Zoom, minus, plus), each
    // clicked with Alt still held.
    const int left = strip.getX() - 4, row = strip.getCentreY();
    auto press = [&] (int centreInStrip)
    {
        clickAt ({ left + centreInStrip, row });
        juce::Thread::sleep (150);
    };
    const int autoFit = 40, autoZoom = 116, zoomOut = 180, zoomIn = 204;

    // Auto Zoom takes the smallest zoom; plus twice and minus once leave one step above it.
    press (autoZoom);
    press (zoomIn);
    press (zoomIn);
    press (zoomOut);
    EXPECT_TRUE (releaseAlt ("wiring-process-alt-released")) << "the buttons stay after Alt is released";
    ASSERT_TRUE (saveWhen (app, [&] { return savedView().zoom < 0.9; }));
    const double third = (double) (1.0f / 3.0f), step = (double) (1.0f / 30.0f);
    EXPECT_NEAR (savedView().zoom, third + step, 1e-6) << "Auto Zoom, +, +, -";

    // Auto Fit spreads the blocks over the visible area: the MIDI In block moves, and the
    // audio blocks place themselves anew.
    ASSERT_FALSE (holdAlt ("wiring-process-alt-again").isEmpty());
    press (autoFit);
    EXPECT_TRUE (releaseAlt ("wiring-process-alt-released-again"));
    ASSERT_TRUE (saveWhen (app, [&] { return SavedRackspace::read (gig).audioOut != placed.audioOut; }));
    const auto fitted = SavedRackspace::read (gig);
    EXPECT_NE (fitted.audioOut, placed.audioOut);
    ASSERT_NE (fitted.named ("MIDI In"), nullptr);
    EXPECT_NE (fitted.named ("MIDI In")->x, placed.named ("MIDI In")->x);
    EXPECT_NEAR (savedView().zoom, third + step, 1e-6) << "fitting leaves the zoom";

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WiringProcess, ABlocksBubbleFollowsItsDragAndTheMidiFilterMenuOpensAtTheClickedRow)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    juce::String problem;
    const juce::Point<int> filterAt (120, 380);
    ASSERT_TRUE (writeEmptyGig (problem, {}, {}, filterAt)) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto window = windowOf (app);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_TRUE (showWiringView (app)) << kvtest::logOfProcess (logFile(), app);
    const auto canvas = insertKarsAndFindCanvas (app, { window.getX() + window.getWidth() * 55 / 100,
                                                        window.getY() + window.getHeight() * 30 / 100 });
    ASSERT_TRUE (canvas.has_value()) << bytesOf (gig).substring (0, 3000);
    const auto origin = *canvas;

    // The pointer rests on the MIDI In block: its information bubble opens beside it.
    // The performer drags the block away with the pointer, and rests there.
    const auto from = origin + midiInAt, to = from + juce::Point<int> (420, 160);
    moveTo (from + juce::Point<int> (0, 200));
    juce::Thread::sleep (300);
    moveTo (from);
    juce::Thread::sleep (600);
    drag (from, to);
    juce::Thread::sleep (600);
    const auto withBubble = juce::ImageFileFormat::loadFrom (kvtest::rootGrab ("wiring-process-bubble-after-drag"));

    // The pointer leaves the block: what goes from the picture is the bubble.
    moveTo (to + juce::Point<int> (0, 200));
    juce::Thread::sleep (600);
    const auto withoutBubble = juce::ImageFileFormat::loadFrom (kvtest::rootGrab ("wiring-process-bubble-gone"));
    const auto bubble = changedArea (withBubble, withoutBubble);
    ASSERT_FALSE (bubble.isEmpty()) << "no bubble showed beside the dragged block";

    // The block is about 150 x 60 pixels; its bubble lies beside it, at its new place.
    const auto blockNow = juce::Rectangle<int> (150, 60).withCentre (to);
    const auto blockBefore = juce::Rectangle<int> (150, 60).withCentre (from);
    EXPECT_TRUE (blockNow.expanded (40).intersects (bubble)) << "bubble " << bubble.toString() << ", block now " << blockNow.toString();
    EXPECT_FALSE (blockBefore.expanded (40).intersects (bubble)) << "the bubble stayed where the block was: " << bubble.toString();

    // A double click opens the MIDI Filter's editor; a click on a row opens that row's
    // menu at the row, not below the whole list.
    const auto filter = origin + filterAt;
    moveTo (filter);
    xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
    const juce::String editorTitle ("* : MIDI Filter*");
    ASSERT_EQ (kvtest::windowTool ({ "wait", editorTitle, juce::String (kvtest::failureLimitMs), juce::String (app.getPid()) }).exitCode, 0)
        << "no editor window after the double-click";
    ASSERT_TRUE (shown (editorTitle, app));
    juce::Thread::sleep (500);
    const auto editor = kvtest::windowGeometry (editorTitle, app);
    ASSERT_FALSE (editor.isEmpty());

    // The list lies 56 pixels into the editor, below the window's 48-pixel strip; its
    // rows are 22 pixels high. The third row:
    const int rowTop = editor.getY() + 48 + 56 + 1 + 2 * 22;
    clickAt ({ editor.getX() + 120, rowTop + 11 });
    ASSERT_TRUE (waitFor ([&] { return countWindows (app, "menu") > 0; })) << "no menu after the click on the row";
    juce::Thread::sleep (300);
    rootScreenshot ("wiring-process-midi-filter-row-menu");
    const auto menu = kvtest::windowGeometry ("menu", app);
    closeMenus (app);
    ASSERT_FALSE (menu.isEmpty());
    const bool belowTheRow = std::abs (menu.getY() - (rowTop + 22)) <= 12;
    const bool aboveTheRow = std::abs (menu.getBottom() - rowTop) <= 12;
    EXPECT_TRUE (belowTheRow || aboveTheRow) << "menu at " << menu.toString() << " for the row at y " << rowTop;

    closeEditors (app);
    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

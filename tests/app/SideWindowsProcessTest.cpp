// The side windows of the running application, on a private JACK server (dummy
// backend) and display, met as a performer meets them: the "New Gig" dialog at start-up
// offers the templates of a catalogue file and opens the one chosen with the keys, and
// "Plugins in Use" of the Window menu copies the list of a gig whose VST3 file is gone.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::readClipboard;
using kvtest::rootScreenshot;
using kvtest::waitUntil;
using kvtest::holdsWithin;

/** A gig of Kars in rackspaces of the names given, as the text a template holds. */
juce::String gigOfRackspaces (const juce::StringArray& names, const juce::File& scratch, juce::String& problem)
{
    kvtest::GigFileBuilder builder;
    for (auto& name : names)
    {
        auto* r = builder.addRackspace (name);
        for (int ch = 0; ch < 2; ++ch)
            r->addConnection (r->getState().getAudioInputNodeId(), ch, r->getState().getAudioOutputNodeId(), ch);
    }
    builder.placeBlocksAsTheWiringViewDoes();
    if (! builder.save (scratch, problem))
        return {};
    return scratch.loadFileAsString();
}

juce::String memoryBlockText (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1).toBase64Encoding();
}
} // namespace

struct SideWindowsProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    SideWindowsProcess()
    {
        // A known plug-in, so that start-up asks nothing about plug-ins.
        kvtest::writeKnownPlugins (home.getOptionsFolder().getChildFile ("Korvane.settings"), { "/usr/lib/vst/Kars-vst.so" });
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::File catalogueFile() const   { return home.getHome().getChildFile (".local/share/Korvane/Templates/kv.templates"); }

    juce::String logOf (const kvtest::KorvaneProcess& app) const   { return kvtest::logOfProcess (logFile(), app); }

    static int countWindows (const kvtest::KorvaneProcess& app, const juce::String& title)   { return kvtest::countWindows (app, title); }

    juce::Rectangle<int> geometry (const kvtest::KorvaneProcess& app, const juce::String& title) const
    {
        const auto words = juce::StringArray::fromTokens (kvtest::windowTool ({ "geometry", title, juce::String (app.getPid()) }).output.trim(), " ", {});
        if (words.size() != 4)
            return {};
        return { words[0].getIntValue(), words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue() };
    }
};

TEST_F (SideWindowsProcess, NewGigFromATestCatalogueOpensItsTemplate)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The catalogue: "Stage" with the templates "Duo" (rackspace Alpha) and "Trio"
    // (rackspaces Beta and Gamma), and "Studio" with "Demo" (rackspace Delta).
    juce::String problem;
    const auto scratch = folder.get().getChildFile ("scratch.gig");
    const auto duo = gigOfRackspaces ({ "Alpha" }, scratch, problem);
    const auto trio = gigOfRackspaces ({ "Beta", "Gamma" }, scratch, problem);
    const auto demo = gigOfRackspaces ({ "Delta" }, scratch, problem);
    ASSERT_TRUE (problem.isEmpty()) << problem;

    ASSERT_TRUE (catalogueFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (catalogueFile().replaceWithText (
        "<TEMPLATES>"
        "<CATEGORY title=\"Stage\">"
        "<ITEM title=\"Duo\" description=\"Two players, one rackspace\" gig=\"" + memoryBlockText (duo) + "\"/>"
        "<ITEM title=\"Trio\" description=\"Three players, two rackspaces\" gig=\"" + memoryBlockText (trio) + "\"/>"
        "</CATEGORY>"
        "<CATEGORY title=\"Studio\">"
        "<ITEM title=\"Demo\" gig=\"" + memoryBlockText (demo) + "\"/>"
        "</CATEGORY>"
        "</TEMPLATES>"));

    // No gig to open: the dialog shows at start-up (boxes stay on screen).
    kvtest::KorvaneProcess app ({}, env);
    const auto pid = juce::String (app.getPid());
    ASSERT_EQ (kvtest::windowTool ({ "wait", "New Gig", juce::String (kvtest::failureLimitMs), pid }).exitCode, 0) << app.getStderr() << logFile().loadFileAsString();
    rootScreenshot ("new-gig-process");

    // The list of the first category has the focus with its first template chosen: Down
    // goes to "Trio" (Down again stays there) and Return opens it.
    ASSERT_TRUE (waitUntil ([&]
    {
        if (countWindows (app, "New Gig") > 0)
        {
            kvtest::windowTool ({ "key", "New Gig", "Down", pid });
            kvtest::windowTool ({ "key", "New Gig", "Return", pid });
        }
        return logOf (app).contains ("Gig template opened");
    })) << app.getStderr() << logOf (app);

    const auto log = logOf (app);
    EXPECT_TRUE (log.contains ("Gig template chosen: Trio")) << log;
    EXPECT_TRUE (log.contains ("Gig template opened, rackspaces: Beta, Gamma")) << log;
    EXPECT_EQ (countWindows (app, "New Gig"), 0);

    ASSERT_EQ (kvtest::waitForStartup (app, logFile(), "Untitled"), "");
    // A gig fresh from its template has nothing to save: the program closes without asking.
    EXPECT_EQ (kvtest::windowTool ({ "close", "Untitled", pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000)) << "Closing... boxes: " << countWindows (app, "Closing...");
}

TEST_F (SideWindowsProcess, PluginsInUseCopiesTheListOfAGigWhoseVst3FileIsMissing)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    // "Keys" holds Kars; "Pads" holds Kars and a VST3 plug-in whose file is not there.
    const auto gig = folder.get().getChildFile ("Missing Show.gig");
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "Keys", "Pads" })
            ASSERT_GE (builder.addRackspace (name)->addPlugin (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so")), 0);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    auto xml = juce::parseXML (gig);
    ASSERT_NE (xml, nullptr);
    juce::XmlElement* pads = nullptr;
    for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
        if (r->getStringAttribute ("name") == "Pads")
            pads = r;
    ASSERT_NE (pads, nullptr);

    juce::XmlElement* kars = nullptr;
    int highestId = 0;
    for (auto* p : pads->getChildWithTagNameIterator ("PROCESSOR"))
    {
        highestId = juce::jmax (highestId, p->getIntAttribute ("id"));
        if (auto* plugin = p->getChildByName ("PLUGIN"); plugin != nullptr && plugin->getStringAttribute ("file").contains ("Kars"))
            kars = p;
    }
    ASSERT_NE (kars, nullptr) << pads->toString();

    const auto goneFile = folder.get().getChildFile ("Gone Strings.vst3").getFullPathName();
    auto* gone = new juce::XmlElement (*kars);
    gone->setAttribute ("id", highestId + 1);
    auto* plugin = gone->getChildByName ("PLUGIN");
    plugin->setAttribute ("name", "Gone Strings");
    plugin->setAttribute ("descriptiveName", "Gone Strings");
    plugin->setAttribute ("format", "VST3");
    plugin->setAttribute ("category", "Instrument");
    plugin->setAttribute ("manufacturer", "Nobody");
    plugin->setAttribute ("version", "2.1");
    plugin->setAttribute ("file", goneFile);
    plugin->setAttribute ("uniqueId", "1a2b3c4d");
    pads->addChildElement (gone);
    ASSERT_TRUE (xml->writeTo (gig));

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), "Missing Show");
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto pid = juce::String (app.getPid());

    // Window > Plugins in Use...: a click on "File" in the menu bar opens its menu; the
    // arrow keys go to the open menu: Right along the bar to "Window" (File, Edit, View,
    // Options, Window), Down to its sixth entry, Return.
    const juce::String viewer = "Plugins In Use";
    ASSERT_TRUE (waitUntil ([&]
    {
        if (countWindows (app, viewer) > 0)
            return true;
        if (countWindows (app, "menu") > 0)
            kvtest::windowTool ({ "type", "Escape" });
        kvtest::windowTool ({ "click", "Missing Show", "16", "10", pid });
        if (! holdsWithin ([&] { return countWindows (app, "menu") > 0; }, 2000))
            return false;
        for (auto* k : { "Right", "Right", "Right", "Right", "Down", "Down", "Down", "Down", "Down", "Down", "Return" })
        {
            kvtest::windowTool ({ "type", k });
            juce::Thread::sleep (150);
        }
        return holdsWithin ([&] { return countWindows (app, viewer) > 0; }, 5000);
    })) << logOf (app);

    const auto window = geometry (app, viewer);
    ASSERT_FALSE (window.isEmpty());
    rootScreenshot ("plugins-in-use-process");

    // "Copy" (bottom left) puts the list on the clipboard as tab-separated lines.
    const auto expected = juce::StringArray {
        "Name\tMissing\tManufacturer\tFormat\tVersion\tFileInfo\tRackspace",
        "\"Gone Strings\"\t\"X\"\t\"Nobody\"\t\"VST3\"\t\"2.1\"\t\"" + goneFile + "\"\t\"Pads\"",
    };
    juce::StringArray lines;
    ASSERT_TRUE (waitUntil ([&]
    {
        kvtest::windowTool ({ "click", viewer, "40", juce::String (window.getHeight() - 22), pid });
        lines = juce::StringArray::fromLines (readClipboard().trim());
        return lines.size() >= 4;
    })) << lines.joinIntoString ("\n");

    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], expected[0]);
    EXPECT_EQ (lines[1], expected[1]) << "the missing VST3 file, marked";
    // Kars in each of its rackspaces, every field on every line.
    for (int i : { 2, 3 })
    {
        EXPECT_TRUE (lines[i].startsWith ("\"Kars-vst\"\t\"\"\t\"falkTX\"\t\"VST\"\t")) << lines[i];
        EXPECT_TRUE (lines[i].contains ("\t\"/usr/lib/vst/Kars-vst.so\"\t")) << lines[i];
    }
    EXPECT_TRUE (lines[2].endsWith ("\t\"Keys\"")) << lines[2];
    EXPECT_TRUE (lines[3].endsWith ("\t\"Pads\"")) << lines[3];

    // The main window ignores its close button while a dialog is up, as it does for a
    // performer: it is closed once the viewer has gone.
    EXPECT_EQ (kvtest::windowTool ({ "close", viewer, pid }).exitCode, 0);
    EXPECT_TRUE (waitUntil ([&] { return countWindows (app, viewer) == 0; })) << "the viewer closes";
    EXPECT_EQ (kvtest::windowTool ({ "close", "Missing Show", pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000)) << logOf (app);
}

TEST_F (SideWindowsProcess, ComingBackToTheProgramThroughASideWindowBringsThatWindowToTheFront)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = folder.get().getChildFile ("Side Show.gig");
    juce::String problem;
    ASSERT_TRUE (gig.replaceWithText (gigOfRackspaces ({ "Keys" }, folder.get().getChildFile ("scratch.gig"), problem))) << problem;
    ASSERT_TRUE (problem.isEmpty()) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    ASSERT_EQ (kvtest::waitForStartup (app, logFile(), "Side Show"), "");
    const auto pid = juce::String (app.getPid());
    const auto shown = [&] (const juce::String& title) { return kvtest::windowTool ({ "shown", title, pid }).output.trim().getIntValue() > 0; };
    const auto above = [&] (const juce::String& upper, const juce::String& lower)
    {
        return kvtest::windowTool ({ "above", upper, lower, pid }).exitCode == 0;
    };

    // Each side window opened from the main window, by its key or from the Window menu
    // (a click on "File" in the menu bar opens its menu; Right along the bar to "Window",
    // Down to the entry), and the main window raised over it; another program takes
    // the keyboard, and the performer comes back by the side window: it comes to the
    // front.
    struct SideWindow { const char* title; const char* keys; int windowMenuEntry; };
    const SideWindow windows[] = {
        { "Rig Manager", "ctrl+r", 0 }, { "Global MIDI Monitor", "ctrl+m", 0 },
        { "Plugin Manager", "ctrl+shift+p", 0 }, { "Song Lyrics/Chords Editor", "ctrl+h", 0 },
        { "Latency Tool", nullptr, 7 },   // Measure Device Latency...
    };

    const auto fromTheWindowMenu = [&] (int entry)
    {
        if (kvtest::windowTool ({ "count", "menu", pid }).output.trim().getIntValue() > 0)
            kvtest::windowTool ({ "type", "Escape" });
        kvtest::windowTool ({ "click", "Side Show", "16", "10", pid });
        if (! holdsWithin ([&] { return kvtest::windowTool ({ "count", "menu", pid }).output.trim().getIntValue() > 0; }, 2000))
            return;
        juce::StringArray keys { "Right", "Right", "Right", "Right" };
        for (int i = 0; i < entry; ++i)
            keys.add ("Down");
        keys.add ("Return");
        for (auto& k : keys)
        {
            kvtest::windowTool ({ "type", k });
            juce::Thread::sleep (150);
        }
    };

    for (auto [title, keys, entry] : windows)
    {
        SCOPED_TRACE (title);
        ASSERT_TRUE (waitUntil ([&]
        {
            if (! shown (title))
            {
                if (keys != nullptr)
                    kvtest::windowTool ({ "key", "Side Show", keys, pid });
                else
                    fromTheWindowMenu (entry);
            }
            return holdsWithin ([&] { return shown (title); }, 3000);
        })) << kvtest::windowTool ({ "title", "*", pid }).output;

        // The performer clicks into the main window, then into the window that opened.
        // (Without a window manager, a window shown while a menu still held the keyboard
        // may have the focus without the program having been told: the program learns
        // where the focus is from these two moves.)
        kvtest::windowTool ({ "focus", "Side Show", pid });
        juce::Thread::sleep (300);
        kvtest::windowTool ({ "focus", title, pid });
        juce::Thread::sleep (300);

        ASSERT_TRUE (waitUntil ([&]
        {
            kvtest::windowTool ({ "raise", "Side Show", pid });
            return above ("Side Show", title);
        }));

        kvtest::windowTool ({ "focus", "-" });
        juce::Thread::sleep (500);
        kvtest::windowTool ({ "focus", title, pid });

        EXPECT_TRUE (waitUntil ([&] { return above (title, "Side Show"); }))
            << "still behind the main window:\n" << kvtest::windowTool ({ "stack", "*", pid }).output << logOf (app);
        // (The raised window paints once it is exposed: the picture waits a moment for it.)
        juce::Thread::sleep (500);
        rootScreenshot ("side-windows-process-back-through-" + juce::String (title).toLowerCase().replaceCharacters (" /", "--"));

        kvtest::windowTool ({ "close", title, pid });
        waitUntil ([&] { return ! shown (title); });
    }

    EXPECT_EQ (kvtest::windowTool ({ "close", "Side Show", pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

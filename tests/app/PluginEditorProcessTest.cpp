// A performer works with plug-in editor windows in the running application, on a
// private JACK server and display: inserting MVerb from the wiring view's menu opens its
// editor; Ctrl+W in the editor closes it; a double click on the block opens it again;
// the window is moved; Ctrl+Alt+W closes every editor; the saved gig keeps the place,
// and after a restart the editor opens there again.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr const char* title = "Editor Show";
constexpr const char* editorTitle = "Editors : MVerb";
constexpr const char* designerTitle = "Probabilistic Sound Designer";

int xdotool (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    return ProcessLauncher::run (all, 10000).exitCode;
}

juce::String xdotoolOutput (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    return ProcessLauncher::run (all, 10000).output.trim();
}

void settle (int ms = 400)   { juce::Thread::sleep (ms); }

using kvtest::rootScreenshot;

struct MVerbNode
{
    int id = 0;
    double x = 0, y = 0;
    juce::String uiLastX, uiLastY;
};

/** The MVerb block of the saved gig's first rackspace. */
MVerbNode readMVerb (const juce::File& gig)
{
    MVerbNode n;
    if (auto xml = juce::parseXML (gig))
        if (auto* rack = xml->getChildByName ("RACKSPACE"))
            for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
                if (p->toString().containsIgnoreCase ("MVerb"))
                {
                    n.id = p->getIntAttribute ("id");
                    n.x = p->getDoubleAttribute ("prop_dbl_x");
                    n.y = p->getDoubleAttribute ("prop_dbl_y");
                    n.uiLastX = p->getStringAttribute ("prop_int_uiLastX");
                    n.uiLastY = p->getStringAttribute ("prop_int_uiLastY");
                }
    return n;
}
} // namespace

struct PluginEditorProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    juce::File gig = folder.get().getChildFile (juce::String (title) + ".gig");

    PluginEditorProcess()
    {
        env.set ("KV_DIALOG_ANSWER", "0");
        kvtest::writeKnownPlugins (home.getOptionsFolder().getChildFile ("Korvane.settings"), { "/usr/lib/vst/MVerb-vst.so" });
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }

    static int key (const juce::String& window, const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", window, keys, juce::String (app.getPid()) }).exitCode;
    }

    static int editorCount (const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "count", editorTitle, juce::String (app.getPid()) }).output.trim().getIntValue();
    }

    /** Waits until the program has that many editor windows, each of them on the
        screen (a window just made is still at the screen's corner). */
    static bool waitForEditorCount (const kvtest::KorvaneProcess& app, int count)
    {
        return kvtest::waitUntil ([&]
        {
            return editorCount (app) == count
                && kvtest::windowTool ({ "shown", editorTitle, juce::String (app.getPid()) }).output.trim().getIntValue() == count;
        });
    }

    /** Ctrl+T until the log says the wiring view shows. */
    bool showWiringView (const kvtest::KorvaneProcess& app) const
    {
        auto views = [&] { return kvtest::occurrences (kvtest::logOfProcess (logFile(), app), "View: wiring"); };
        const int before = views();
        return kvtest::waitUntil ([&]
        {
            key (title, "ctrl+t", app);
            return kvtest::holdsWithin ([&] { return views() > before; }, 4000);
        });
    }

    /** A right click there, then the keys into the menu it opens (a Right waits for
        its sub-menu; a menu's window is named "menu"). */
    static void chooseFromMenuAt (const kvtest::KorvaneProcess& app, juce::Point<int> p, const juce::StringArray& keys)
    {
        auto menus = [&] { return kvtest::countWindows (app, "menu"); };
        xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        settle (150);   // the pointer at rest before the click, as a hand's
        xdotool ({ "click", "3" });
        kvtest::waitUntil ([&] { return menus() > 0; });
        for (auto& k : keys)
        {
            const int open = menus();
            xdotool ({ "key", k });
            if (k == "Right")
                kvtest::waitUntil ([&] { return menus() > open; });
        }
    }

    /** Ctrl+S in the main window until the gig file changes. */
    bool save (const kvtest::KorvaneProcess& app)
    {
        return kvtest::saveGigWithKeys (gig, title, app);
    }

    /** Opens a pop-up menu by a click, types the keys into it and waits until the
        chosen entry has done its work; tries again when the menu did not open or the
        keys went astray. */
    template <typename Counter>
    static bool chooseFromMenu (std::function<void()> click, const juce::StringArray& keys,
                                std::function<bool()> done, Counter count)
    {
        for (int attempt = 0; attempt < 3 && ! done(); ++attempt)
        {
            click();
            if (! kvtest::pumpUntil ([&] { return count ("menu") > 0; }, 5000))
                continue;
            for (auto& k : keys)
            {
                kvtest::windowTool ({ "type", k });
                juce::Thread::sleep (200);   // a menu takes each key in its own turn
            }
            if (! kvtest::pumpUntil (done, 10000) && count ("menu") > 0)
                kvtest::windowTool ({ "type", "Escape" });
        }
        return done();
    }

    static void doubleClickAt (juce::Point<int> p)
    {
        xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        settle (150);   // the pointer at rest before the clicks, as a hand's
        xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
        settle (800);   // the editor's window takes its place only after it shows
    }
};

TEST_F (PluginEditorProcess, EditorWindowsOpenCloseByKeyAndKeepTheirPlaceInTheGig)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("Editors");
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());

    // The wiring view; MVerb from the right-click menu (its maker is the last entry).
    ASSERT_TRUE (showWiringView (app)) << kvtest::logOfProcess (logFile(), app);
    const juce::Point<int> insertAt (window.getX() + window.getWidth() * 55 / 100, window.getY() + window.getHeight() * 40 / 100);
    chooseFromMenuAt (app, insertAt, { "Up", "Right", "Return" });

    // Inserting opens the editor ("autoOpenPluginUI" is on by default).
    ASSERT_TRUE (waitForEditorCount (app, 1)) << "no editor window after the insert";
    rootScreenshot ("plugin-editor-process-inserted");

    // The strip's presets button opens its menu; the sound designer is the third entry
    // from the bottom (headers are skipped by the arrow keys).
    const auto pid = juce::String (app.getPid());
    auto count = [&pid] (const char* name) { return kvtest::windowTool ({ "count", name, pid }).output.trim().getIntValue(); };
    ASSERT_TRUE (chooseFromMenu ([&] { kvtest::windowTool ({ "click", editorTitle, juce::String (kvtest::windowGeometry (editorTitle, app).getWidth() - 20), "24", pid }); },
                                 { "Up", "Up", "Up", "Return" }, [&] { return count (designerTitle) == 1; }, count))
        << "the presets menu did not open the sound designer";
    rootScreenshot ("plugin-editor-process-sound-designer");

    // The main window raised over the sound designer; another program takes the
    // keyboard, and the performer comes back by the sound designer: it comes to the front.
    {
        const auto above = [&] (const char* upper, const char* lower) { return kvtest::windowTool ({ "above", upper, lower, pid }).exitCode == 0; };

        // A click into the main window, then into the sound designer (shown while the menu
        // still held the keyboard: so the program learns where the focus is).
        kvtest::windowTool ({ "focus", title, pid });
        settle (300);
        kvtest::windowTool ({ "focus", designerTitle, pid });
        settle (300);
        ASSERT_TRUE (kvtest::waitUntil ([&]
        {
            kvtest::windowTool ({ "raise", title, pid });
            return above (title, designerTitle);
        }));

        kvtest::windowTool ({ "focus", "-" });
        juce::Thread::sleep (500);
        kvtest::windowTool ({ "focus", designerTitle, pid });

        EXPECT_TRUE (kvtest::waitUntil ([&] { return above (designerTitle, title); }))
            << "still behind the main window:\n" << kvtest::windowTool ({ "stack", "*", pid }).output;
        rootScreenshot ("plugin-editor-process-back-through-the-sound-designer");
    }

    kvtest::windowTool ({ "close", designerTitle, pid });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return count (designerTitle) == 0; }));


    // Ctrl+W in the editor closes it.
    ASSERT_EQ (key (editorTitle, "ctrl+w", app), 0);
    ASSERT_TRUE (waitForEditorCount (app, 0)) << "Ctrl+W left the editor open";

    // Where the block lies: it was inserted with its centre at the click.
    ASSERT_TRUE (save (app));
    auto node = readMVerb (gig);
    ASSERT_NE (node.id, 0);

    // A double click on the block opens the editor again.
    doubleClickAt (insertAt);
    ASSERT_TRUE (waitForEditorCount (app, 1)) << "a double click did not open the editor";

    // Moved by the window system: the node keeps the new place.
    const auto id = xdotoolOutput ({ "search", "--name", juce::String ("^") + editorTitle + "$" }).upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (id.isNotEmpty());
    // The program places a window it opens once it shows, which on a busy machine can
    // come after the move: moved again until the place holds.
    const juce::Point<int> target (333, 222);
    kvtest::waitUntil ([&]
    {
        EXPECT_EQ (xdotool ({ "windowmove", id, "333", "222" }), 0);
        if (! kvtest::holdsWithin ([&] { return kvtest::windowGeometry (editorTitle, app).getPosition() == target; }, 5000))
            return false;
        settle (800);   // the window system's move reaches the program after the screen shows it
        return kvtest::windowGeometry (editorTitle, app).getPosition() == target;
    });
    const auto moved = kvtest::windowGeometry (editorTitle, app);
    EXPECT_EQ (moved.getPosition(), juce::Point<int> (333, 222));

    // Ctrl+Alt+W in the main window closes every editor.
    ASSERT_EQ (key (title, "ctrl+alt+w", app), 0);
    ASSERT_TRUE (waitForEditorCount (app, 0)) << "Ctrl+Alt+W left an editor open";

    ASSERT_TRUE (save (app));
    node = readMVerb (gig);
    EXPECT_EQ (node.uiLastX, juce::String (moved.getX()));
    EXPECT_EQ (node.uiLastY, juce::String (moved.getY()));

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));

    // After a restart the editor opens at the kept place.
    kvtest::KorvaneProcess again ({ gig.getFullPathName(), "-nosave" }, env);
    ASSERT_TRUE (kvtest::waitForStartup (again, logFile(), title).isEmpty());
    ASSERT_TRUE (showWiringView (again)) << kvtest::logOfProcess (logFile(), again);
    doubleClickAt (insertAt);
    ASSERT_TRUE (waitForEditorCount (again, 1)) << "a double click after the restart did not open the editor";
    // The editor comes at its kept place, which the program may give it once it shows.
    kvtest::waitUntil ([&] { return kvtest::windowGeometry (editorTitle, again).getPosition() == moved.getPosition(); });
    EXPECT_EQ (kvtest::windowGeometry (editorTitle, again).getPosition(), moved.getPosition());

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (again.getPid()) }).exitCode, 0);
    EXPECT_TRUE (again.waitForExit (30000));
}

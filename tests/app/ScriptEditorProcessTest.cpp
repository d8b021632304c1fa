// The script editor in the application binary, as a performer uses it: Ctrl+Shift+1
// opens the current rackspace's editor, a script typed with an error is compiled and
// its error reported, mended and compiled again it runs (its initialization writes a
// file), Ctrl+S typed in the editor saves the gig, and the gig opened again holds the
// script byte for byte and runs it. Then the gig script's editor beside a rackspace's:
// the error band, one font for both, a rename retitling the rackspace's editor. On a
// private JACK server under the test's display.

#include "../engine/GigFileBuilder.h"
#include "base/OptionKeys.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
const juce::String editorTitle ("Script Editor:  A");

struct ScriptEditorProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    ScriptEditorProcess()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    juce::File logFile() const     { return home.getLogFolder().getChildFile ("Korvane.log"); }

    static ProcessLauncher::Result window (const juce::StringArray& args)   { return kvtest::windowTool (args); }

    /** Types the text into the window (given the keyboard focus first), line by line
        with the Return key. */
    static bool typeInto (kvtest::KorvaneProcess& app, const juce::String& title, const juce::String& text)
    {
        for (auto& line : juce::StringArray::fromLines (text.trimCharactersAtEnd ("\n")))
        {
            // Finding and focusing the window can fail on a loaded display before anything
            // is typed (the window is busy redrawing after a compile): tried up to three times.
            bool typed = line.isEmpty();
            for (int attempt = 0; attempt < 3 && ! typed; ++attempt)
            {
                if (attempt > 0)
                    juce::Thread::sleep (500);
                typed = ProcessLauncher::run ({ "xdotool", "search", "--name", "^" + title + "$", "windowfocus", "--sync",
                                                "type", "--delay", "15", line }, 60000).exitCode == 0;
            }
            if (! typed)
                return false;
            if (window ({ "key", title, "Return", juce::String (app.getPid()) }).exitCode != 0)
                return false;
        }
        return true;
    }

    /** Sends the key to the window until the condition holds. */
    template <typename Condition>
    static bool keyUntil (kvtest::KorvaneProcess& app, const juce::String& title, const juce::String& key, Condition&& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
        {
            window ({ "key", title, key, juce::String (app.getPid()) });
            const auto retryAt = juce::Time::getMillisecondCounter() + 3000;
            while (! done() && juce::Time::getMillisecondCounter() < retryAt)
                juce::Thread::sleep (25);
        }
        return done();
    }

    /** Clicks the editor's Compile button (the bottom right corner of the window). */
    static void clickCompile (kvtest::KorvaneProcess& app, const juce::String& title = editorTitle)
    {
        const auto bounds = kvtest::windowGeometry (title, app);
        ASSERT_FALSE (bounds.isEmpty()) << title;
        EXPECT_EQ (window ({ "click", title, juce::String (bounds.getWidth() - 54), juce::String (bounds.getHeight() - 42), juce::String (app.getPid()) }).exitCode, 0);
    }

    /** A gig of one rackspace "A" whose audio input goes to its output; empty when it
        was written, else the problem. */
    static juce::String writeGig (const juce::File& gig)
    {
        kvtest::GigFileBuilder builder;
        auto* r = builder.addRackspace ("A");
        for (int ch = 0; ch < 2; ++ch)
            r->addConnection (r->getState().getAudioInputNodeId(), ch, r->getState().getAudioOutputNodeId(), ch);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        return builder.save (gig, problem) ? juce::String() : (problem.isEmpty() ? juce::String ("not saved") : problem);
    }

    bool editorOpen (kvtest::KorvaneProcess& app) const
    {
        return window ({ "count", editorTitle, juce::String (app.getPid()) }).output.trim() == "1";
    }

    juce::String logOf (kvtest::KorvaneProcess& app) const   { return kvtest::logOfProcess (logFile(), app); }

    static juce::String scriptOf (const juce::File& gig)
    {
        auto xml = juce::XmlDocument::parse (gig);
        if (xml == nullptr)
            return {};
        if (auto* rack = xml->getChildByName ("RACKSPACE"))
            if (auto* script = rack->getChildByName ("SCRIPT_CONTENT"))
                return script->getAllSubText();
        return {};
    }
};
} // namespace

TEST_F (ScriptEditorProcess, TypedScriptCompilesRunsAndSurvivesTheGig)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = folder.get().getChildFile ("Scripted.gig");
    ASSERT_EQ (writeGig (gig), "");

    const auto marker = folder.get().getChildFile ("ran.txt");
    const juce::String goodScript = "var x : Integer\nInitialization\nShell(\"echo ran >> " + marker.getFullPathName() + "\")\nEnd\n";

    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
        const auto problem = kvtest::waitForStartup (app, logFile(), "Scripted");
        ASSERT_TRUE (problem.isEmpty()) << problem;

        // Ctrl+Shift+1: the current rackspace's script editor.
        ASSERT_TRUE (keyUntil (app, "Scripted", "ctrl+shift+1", [&] { return editorOpen (app); })) << logOf (app);

        // A click in the text gives the editor the keyboard focus; then a script with a
        // syntax error on its second line.
        window ({ "click", editorTitle, "200", "150", juce::String (app.getPid()) });
        ASSERT_TRUE (typeInto (app, editorTitle, "var x : Integer\nvar ) : Integer\n"));
        clickCompile (app);
        EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Script editor compiled A: ")) << logOf (app);
        EXPECT_TRUE (logOf (app).contains ("Syntax Error")) << logOf (app);
        EXPECT_TRUE (logOf (app).contains ("Line 2")) << logOf (app);
        kvtest::rootScreenshot ("script-editor-process-error");

        // Mended: everything selected and typed again.
        window ({ "key", editorTitle, "ctrl+a", juce::String (app.getPid()) });
        ASSERT_TRUE (typeInto (app, editorTitle, goodScript));
        clickCompile (app);
        EXPECT_TRUE (kvtest::waitForFileText (marker, "ran")) << logOf (app);
        EXPECT_TRUE (logOf (app).contains ("Compilation successful")) << logOf (app);
        kvtest::rootScreenshot ("script-editor-process-compiled");

        // The application's Ctrl+S works in the editor.
        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (keyUntil (app, editorTitle, "ctrl+s", [&] { return gig.getLastModificationTime() != before; }))
            << "Ctrl+S in the script editor did not save the gig\n" << logOf (app);

        // Ctrl+Shift+4 opens the script log, as its menu entry says (the X server hands
        // the shifted 4 over as "$").
        EXPECT_TRUE (keyUntil (app, "Scripted", "ctrl+shift+4", [&]
        {
            return window ({ "shown", "Log", juce::String (app.getPid()) }).output.trim() == "1";
        })) << "Ctrl+Shift+4 did not open the script log\n" << logOf (app);

        window ({ "close", "Scripted", juce::String (app.getPid()) });
        ASSERT_TRUE (app.waitForExit (30000));
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
    }

    // The typed text is the rackspace's script.
    const auto saved = scriptOf (gig);
    EXPECT_EQ (saved.replace ("\r\n", "\n"), goodScript) << saved;

    // Opened again: the script is compiled at load and runs; saving again keeps the bytes.
    marker.deleteFile();
    {
        kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
        const auto problem = kvtest::waitForStartup (app, logFile(), "Scripted");
        ASSERT_TRUE (problem.isEmpty()) << problem;
        EXPECT_TRUE (kvtest::waitForFileText (marker, "ran")) << logOf (app);

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (keyUntil (app, "Scripted", "ctrl+s", [&] { return gig.getLastModificationTime() != before; }));
        window ({ "close", "Scripted", juce::String (app.getPid()) });
        ASSERT_TRUE (app.waitForExit (30000));
    }
    EXPECT_EQ (scriptOf (gig), saved);
}

namespace
{
/** The display as an image (the program's windows belong to another process). */
juce::Image grabScreen()
{
    const auto file = juce::File::createTempFile (".png");
    ProcessLauncher::run ({ "import", "-window", "root", file.getFullPathName() }, 20000);
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

/** How many pixels of the area the test takes. */
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test&& test)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++n;
    return n;
}

/** The editor's red error band: a faint red over the white page. */
int bandPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c)
    {
        return c.getRed() >= 245 && c.getGreen() >= 195 && c.getGreen() <= 235 && std::abs (c.getGreen() - c.getBlue()) <= 6;
    });
}

/** The ink of an editor's page (its text in the token colours), the tab bar and the
    log left out. */
int textPixels (const juce::Image& image, juce::Rectangle<int> window)
{
    const auto page = window.withTrimmedTop (72).withTrimmedBottom (80).reduced (10, 0);
    return countPixels (image, page, [] (juce::Colour c) { return c.getPerceivedBrightness() < 0.55f; });
}

/** The visible windows of the process that have no title (call-out boxes among them). */
std::map<juce::String, juce::Rectangle<int>> untitledWindows (const kvtest::KorvaneProcess& app)
{
    std::map<juce::String, juce::Rectangle<int>> found;
    const auto ids = juce::StringArray::fromLines (ProcessLauncher::run ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (app.getPid()), "" }, 10000).output.trim());
    for (auto& id : ids)
    {
        if (id.isEmpty() || ProcessLauncher::run ({ "xdotool", "getwindowname", id }, 10000).output.trim().isNotEmpty())
            continue;
        juce::StringPairArray shell;
        for (auto& line : juce::StringArray::fromLines (ProcessLauncher::run ({ "xdotool", "getwindowgeometry", "--shell", id }, 10000).output))
            shell.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        found[id] = { shell["X"].getIntValue(), shell["Y"].getIntValue(), shell["WIDTH"].getIntValue(), shell["HEIGHT"].getIntValue() };
    }
    return found;
}

/** An untitled window of the process that is not among the earlier ones; empty while
    there is none. */
juce::Rectangle<int> newUntitledWindow (const kvtest::KorvaneProcess& app, const std::map<juce::String, juce::Rectangle<int>>& earlier)
{
    for (auto& [id, bounds] : untitledWindows (app))
        if (earlier.count (id) == 0 && bounds.getWidth() > 100 && bounds.getHeight() > 100)
            return bounds;
    return {};
}

/** The value of an option in the options file as the program last saved it. */
juce::String savedOption (const juce::File& options, const juce::String& key)
{
    if (auto xml = juce::XmlDocument::parse (options))
        for (auto* v : xml->getChildWithTagNameIterator ("VALUE"))
            if (v->getStringAttribute ("name") == key)
                return v->getStringAttribute ("val");
    return {};
}
} // namespace

// Ctrl+Shift+3 opens the gig script's editor, centred on the pointer as the option asks;
// a syntax error draws the red band on its line until the next key; the gig script
// typed runs. Beside it the rackspace's editor: the font chosen in one reaches both and
// the options, and renaming the rackspace retitles its editor. The rename runs the real
// properties dialog, so no box is answered automatically (and -nosave keeps the quit
// from asking).
TEST_F (ScriptEditorProcess, GigEditorBandSharedFontAndRename)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    env.remove ("KV_DIALOG_ANSWER");

    const auto gig = folder.get().getChildFile ("Shared.gig");
    ASSERT_EQ (writeGig (gig), "");

    // A plug-in known (no first-start box about plug-ins) and editors centred on the pointer.
    const auto options = home.getOptionsFolder().getChildFile ("Korvane.settings");
    kvtest::writeKnownPlugins (options, { "/usr/lib/vst/Kars-vst.so" });
    {
        juce::PropertiesFile settings (options, {});
        settings.setValue (OptionKeys::Property_KVScript_CenterScriptEditorOverMousePosition, true);
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    const juce::String gigTitle ("Script Editor:  Gig"), rackTitle ("Script Editor:  A"), renamedTitle ("Script Editor:  Piano");
    const auto marker = folder.get().getChildFile ("gig-ran.txt");

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto problem = kvtest::waitForStartup (app, logFile(), "Shared");
    ASSERT_TRUE (problem.isEmpty()) << problem;
    const auto pid = juce::String (app.getPid());
    const auto mouseTo = [] (int x, int y) { ProcessLauncher::run ({ "xdotool", "mousemove", juce::String (x), juce::String (y) }, 10000); };

    // Ctrl+Shift+3 with the pointer at (420, 640): the gig script's editor, centred there.
    mouseTo (420, 640);
    ASSERT_TRUE (keyUntil (app, "Shared", "ctrl+shift+3", [&] { return kvtest::countWindows (app, gigTitle) == 1; })) << logOf (app);
    auto gigWindow = kvtest::windowGeometry (gigTitle, app);
    EXPECT_LE (gigWindow.getCentre().getDistanceFrom ({ 420, 640 }), 2) << gigWindow.toString();

    // A syntax error on line 2: its message and the band on that line, gone at the next key.
    window ({ "click", gigTitle, "200", "150", pid });
    ASSERT_TRUE (typeInto (app, gigTitle, "var n : Integer\nvar ) : Integer\n"));
    clickCompile (app, gigTitle);
    ASSERT_TRUE (kvtest::waitForFileText (logFile(), "Script editor compiled Gig: ")) << logOf (app);
    EXPECT_TRUE (logOf (app).fromFirstOccurrenceOf ("Script editor compiled Gig: ", false, false).contains ("Syntax Error")) << logOf (app);
    int band = 0;
    EXPECT_TRUE (kvtest::waitUntil ([&] { return (band = bandPixels (grabScreen(), gigWindow)) > 2000; })) << band;
    kvtest::rootScreenshot ("script-editor-process-gig-band");
    window ({ "key", gigTitle, "End", pid });
    EXPECT_TRUE (kvtest::waitUntil ([&] { return (band = bandPixels (grabScreen(), gigWindow)) < 100; })) << band;

    // Mended, the gig script runs.
    window ({ "key", gigTitle, "ctrl+a", pid });
    ASSERT_TRUE (typeInto (app, gigTitle, "var n : Integer\nInitialization\nShell(\"echo gig >> " + marker.getFullPathName() + "\")\nEnd\n"));
    clickCompile (app, gigTitle);
    EXPECT_TRUE (kvtest::waitForFileText (marker, "gig")) << logOf (app);

    // The rackspace's editor beside it, with a line of its own.
    mouseTo (1100, 640);
    ASSERT_TRUE (keyUntil (app, "Shared", "ctrl+shift+1", [&] { return kvtest::countWindows (app, rackTitle) == 1; })) << logOf (app);
    const auto rackWindow = kvtest::windowGeometry (rackTitle, app);
    ASSERT_FALSE (rackWindow.intersects (gigWindow)) << rackWindow.toString() << " " << gigWindow.toString();
    window ({ "click", rackTitle, "200", "150", pid });
    ASSERT_TRUE (typeInto (app, rackTitle, "var pianoLevel : Integer\n"));

    const auto bringEditorsForward = [&]
    {
        window ({ "click", gigTitle, "300", "300", pid });
        window ({ "click", rackTitle, "300", "300", pid });
        juce::Thread::sleep (300);
    };
    bringEditorsForward();
    auto screen = grabScreen();
    const int gigTextBefore = textPixels (screen, gigWindow), rackTextBefore = textPixels (screen, rackWindow);
    ASSERT_GT (gigTextBefore, 100);
    ASSERT_GT (rackTextBefore, 30);

    // The font button of the rackspace's editor; in its call-out, Bold.
    const auto earlier = untitledWindows (app);
    juce::Rectangle<int> callOut;
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        if ((callOut = newUntitledWindow (app, earlier)).isEmpty())
            window ({ "click", rackTitle, juce::String (rackWindow.getWidth() - 201), "22", pid });
        return kvtest::holdsWithin ([&] { return ! (callOut = newUntitledWindow (app, earlier)).isEmpty(); }, 3000);
    })) << logOf (app);
    kvtest::rootScreenshot ("script-editor-process-font-callout");
    // The chooser (310 x 300) sits in the middle of the call-out's border; its Bold switch at (70, 274).
    const int border = (callOut.getWidth() - 310) / 2;
    ProcessLauncher::run ({ "xdotool", "mousemove", juce::String (callOut.getX() + border + 70), juce::String (callOut.getY() + border + 274), "click", "1" }, 10000);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return savedOption (options, OptionKeys::ScriptEditorFontStyle) == "1"; }))
        << options.loadFileAsString();
    EXPECT_EQ (savedOption (options, OptionKeys::ScriptEditorFontHeight), "12");

    // Both editors show their text in bold.
    bringEditorsForward();
    EXPECT_TRUE (kvtest::waitUntil ([&] { return newUntitledWindow (app, earlier).isEmpty(); }));
    screen = grabScreen();
    EXPECT_GT (textPixels (screen, gigWindow), gigTextBefore * 6 / 5) << gigTextBefore;
    EXPECT_GT (textPixels (screen, rackWindow), rackTextBefore * 6 / 5) << rackTextBefore;
    kvtest::rootScreenshot ("script-editor-process-bold");

    // Edit > Rackspace Properties...: the fourth entry the keys reach in the second menu
    // (with one rackspace, deleting it is disabled and skipped). Renamed Piano.
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        if (kvtest::countWindows (app, "Rackspace Properties") > 0)
            return true;
        if (kvtest::countWindows (app, "menu") > 0)
            window ({ "type", "Escape" });
        window ({ "click", "Shared", "16", "10", pid });
        if (! kvtest::holdsWithin ([&] { return kvtest::countWindows (app, "menu") > 0; }, 2000))
            return false;
        // Right opens the sub-menu (another window named "menu"); the other keys go to it in order.
        for (auto* k : { "Right", "Down", "Down", "Down", "Down", "Return" })
        {
            const int open = kvtest::countWindows (app, "menu");
            window ({ "type", k });
            if (juce::String (k) == "Right")
                kvtest::holdsWithin ([&] { return kvtest::countWindows (app, "menu") > open; }, 15000);
        }
        return kvtest::holdsWithin ([&] { return kvtest::countWindows (app, "Rackspace Properties") > 0; }, 5000);
    })) << logOf (app);
    // A click in the name field (it selects all of it), then the keys of the new name.
    kvtest::waitUntil ([&] { return window ({ "shown", "Rackspace Properties", pid }).output.trim().getIntValue() > 0; });
    window ({ "click", "Rackspace Properties", "300", "20", pid });
    for (auto* k : { "ctrl+a", "shift+p", "i", "a", "n", "o" })
        window ({ "type", k });
    kvtest::rootScreenshot ("script-editor-process-rename");
    window ({ "type", "Return" });
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (app, renamedTitle) == 1; })) << logOf (app);
    EXPECT_EQ (kvtest::countWindows (app, rackTitle), 0);
    EXPECT_EQ (kvtest::countWindows (app, gigTitle), 1);
    window ({ "click", renamedTitle, "300", "300", pid });   // in front, showing its live tab's new name
    if (kvtest::screenshotsWanted())
    {
        juce::Thread::sleep (300);   // for the picture only: the window drawn in front
        kvtest::rootScreenshot ("script-editor-process-renamed");
    }

    window ({ "close", "Shared", pid });
    ASSERT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
}

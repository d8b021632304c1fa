// The script editor in the application binary, as a performer uses it: Ctrl+Shift+1
// opens the current rackspace's editor, a script typed with an error is compiled and
// its error reported, mended and compiled again it runs (its initialization writes a
// file), Ctrl+S typed in the editor saves the gig, and the gig opened again holds the
// script byte for byte and runs it. On a private JACK server under the test's display.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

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
            if (line.isNotEmpty()
                && ProcessLauncher::run ({ "xdotool", "search", "--name", "^" + title + "$", "windowfocus", "--sync",
                                           "type", "--delay", "15", line }, 60000).exitCode != 0)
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
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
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
    static void clickCompile (kvtest::KorvaneProcess& app)
    {
        auto geometry = juce::StringArray::fromTokens (window ({ "geometry", editorTitle, juce::String (app.getPid()) }).output.trim(), false);
        geometry.removeEmptyStrings();
        ASSERT_EQ (geometry.size(), 4) << geometry.joinIntoString (" ");
        const int w = geometry[2].getIntValue(), h = geometry[3].getIntValue();
        EXPECT_EQ (window ({ "click", editorTitle, juce::String (w - 54), juce::String (h - 42), juce::String (app.getPid()) }).exitCode, 0);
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
    {
        kvtest::GigFileBuilder builder;
        auto* r = builder.addRackspace ("A");
        for (int ch = 0; ch < 2; ++ch)
            r->addConnection (r->audioInputNodeId, ch, r->audioOutputNodeId, ch);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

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
        EXPECT_TRUE (kvtest::waitForFileText (logFile(), "Script editor compiled A: ", 20000)) << logOf (app);
        EXPECT_TRUE (logOf (app).contains ("Syntax Error")) << logOf (app);
        EXPECT_TRUE (logOf (app).contains ("Line 2")) << logOf (app);
        ProcessLauncher::run ({ "import", "-window", "root", kvtest::getScreenshotFolder().getChildFile ("script-editor-process-error.png").getFullPathName() }, 20000);

        // Mended: everything selected and typed again.
        window ({ "key", editorTitle, "ctrl+a", juce::String (app.getPid()) });
        ASSERT_TRUE (typeInto (app, editorTitle, goodScript));
        clickCompile (app);
        EXPECT_TRUE (kvtest::waitForFileText (marker, "ran", 20000)) << logOf (app);
        EXPECT_TRUE (logOf (app).contains ("Compilation successful")) << logOf (app);
        ProcessLauncher::run ({ "import", "-window", "root", kvtest::getScreenshotFolder().getChildFile ("script-editor-process-compiled.png").getFullPathName() }, 20000);

        // The application's Ctrl+S works in the editor.
        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (keyUntil (app, editorTitle, "ctrl+s", [&] { return gig.getLastModificationTime() != before; }))
            << "Ctrl+S in the script editor did not save the gig\n" << logOf (app);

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
        EXPECT_TRUE (kvtest::waitForFileText (marker, "ran", 20000)) << logOf (app);

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (keyUntil (app, "Scripted", "ctrl+s", [&] { return gig.getLastModificationTime() != before; }));
        window ({ "close", "Scripted", juce::String (app.getPid()) });
        ASSERT_TRUE (app.waitForExit (30000));
    }
    EXPECT_EQ (scriptOf (gig), saved);
}

// Plug-in editor windows across a rackspace switch, in the running application on a
// private JACK server and display. Two rackspaces, "One" and "Two", each hold Debian's
// MVerb and a button bound to its editor; a tablet presses the buttons and switches
// rackspaces over OSC (liblo's oscsend). Without the option "closePluginsAutomatically"
// (its default) both editors stay on the screen and the switched-to rackspace's comes
// in front; with it, the editors of the rackspace left are hidden and come back when it
// is switched to again.

#include "../engine/GigFileBuilder.h"
#include "base/DocumentNames.h"
#include "base/OptionKeys.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "../widgets/RecordingWidgetHost.h"
#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
const juce::String oneEditor = "One : MVerb", twoEditor = "Two : MVerb";

struct PluginEditorSwitchProcess : public kvtest::KorvaneShowOnJack
{
    PluginEditorSwitchProcess() : KorvaneShowOnJack ("Switch Show") {}

    /** Both rackspaces: MVerb, and a button across the first panel bound to its editor,
        with the OSC handle "editor". */
    void writeShow()
    {
        kvtest::RecordingWidgetHost widgetHost;   // a button bound to an editor asks for one
        kvtest::GigFileBuilder builder;
        for (auto* name : { "One", "Two" })
        {
            auto* rack = builder.addRackspace (name);
            const int id = rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/MVerb-vst.so"));
            ASSERT_GT (id, 0);

            auto* button = kvtest::panelsOf (*rack).getPanel (0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::button, 0, false));
            ASSERT_NE (button, nullptr);
            button->placement().setRelativeX (0.5);
            button->placement().setRelativeY (0.5);
            button->placement().setRelativeWidth (0.5);
            button->placement().setRelativeHeight (0.95);
            button->setMappedNode ((juce::uint32) id);
            button->setMappedParameter (VantorWidget::editorParameter);
            button->setValue (0.0f);
            ASSERT_TRUE (button->binding().setHandle ("editor"));
            ASSERT_TRUE (button->binding().setOSCEnabled (true));
        }
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** Turns an option on in the options file the program will read. */
    void setOption (const char* key)
    {
        const auto file = home.getOptionsFolder().getChildFile ("Korvane.settings");
        file.replaceWithText (file.loadFileAsString().replace ("</PROPERTIES>", "<VALUE name=\"" + juce::String (key) + "\" val=\"1\"/></PROPERTIES>"));
    }

    void send (const juce::StringArray& addressTypesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
        args.addArray (addressTypesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** Switches over OSC; true once the program told the tablet it has. */
    bool switchTo (const juce::String& rackspace)
    {
        client.next (100, 100, 1000);   // what came before
        send ({ "/Korvane/SwitchToRack", "si", rackspace, "0" });
        juce::String heard;
        return kvtest::waitUntil ([&]
        {
            heard << client.nextMessages (500, 1000).joinIntoString ("|");
            return heard.contains ("/RackspaceName s \"" + rackspace + " : ");
        });
    }
    void pressEditorButton()                         { send ({ "/editor/SetValue", "f", "1" }); }

    static bool shown (const kvtest::KorvaneProcess& app, const juce::String& editor)
    {
        return kvtest::windowTool ({ "shown", editor, juce::String (app.getPid()) }).output.trim().getIntValue() == 1;
    }

    /** The editors on the screen, bottom first: the last one is in front. */
    static juce::StringArray editorsOnScreen (const kvtest::KorvaneProcess& app)
    {
        return juce::StringArray::fromLines (kvtest::windowTool ({ "stack", "* : MVerb", juce::String (app.getPid()) }).output.trim());
    }

    static juce::String front (const kvtest::KorvaneProcess& app)   { return editorsOnScreen (app).strings.getLast(); }

    /** Opens One's editor, switches to Two and opens its editor there. */
    void openBothEditors (kvtest::KorvaneProcess& app)
    {
        pressEditorButton();
        ASSERT_TRUE (kvtest::waitUntil ([&] { return shown (app, oneEditor); })) << "the button did not open One's editor";
        ASSERT_TRUE (switchTo ("Two"));
        pressEditorButton();
        ASSERT_TRUE (kvtest::waitUntil ([&] { return shown (app, twoEditor); })) << "the button did not open Two's editor";
    }
};
} // namespace

TEST_F (PluginEditorSwitchProcess, ByDefaultEveryEditorStaysAndTheSwitchedToRackspacesComesInFront)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start();
    ASSERT_NE (app, nullptr);

    openBothEditors (*app);
    ASSERT_FALSE (HasFailure());
    EXPECT_EQ (front (*app), twoEditor) << editorsOnScreen (*app).joinIntoString ("|");

    // Back and forth: both stay, the rackspace switched to has its editor in front.
    for (auto* rackspace : { "One", "Two", "One" })
    {
        SCOPED_TRACE (rackspace);
        EXPECT_TRUE (switchTo (rackspace));
        const auto expected = juce::String (rackspace) + " : MVerb";
        EXPECT_TRUE (kvtest::waitUntil ([&] { return front (*app) == expected; }))
            << editorsOnScreen (*app).joinIntoString ("|");
        EXPECT_EQ (editorsOnScreen (*app).size(), 2) << editorsOnScreen (*app).joinIntoString ("|");
    }
    kvtest::rootScreenshot ("plugin-editor-switch-default");

    // The switches and the editors left every block playing.
    ASSERT_TRUE (save (*app));
    int bypassed = 0;
    if (auto xml = juce::parseXML (gig))
        for (auto* rack : xml->getChildWithTagNameIterator (DocumentNames::rackspace))
            for (auto* block : rack->getChildWithTagNameIterator (DocumentNames::block))
                bypassed += block->getIntAttribute ("bypass");
    EXPECT_EQ (bypassed, 0);

    quit (*app);
}

TEST_F (PluginEditorSwitchProcess, WithAutomaticClosingOnlyTheActiveRackspacesEditorsShow)
{
    setOption (OptionKeys::closePluginsAutomatically);
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start();
    ASSERT_NE (app, nullptr);

    openBothEditors (*app);
    ASSERT_FALSE (HasFailure());
    EXPECT_TRUE (kvtest::waitUntil ([&] { return ! shown (*app, oneEditor); })) << "One's editor stayed after the switch to Two";

    for (auto* rackspace : { "One", "Two", "One" })
    {
        SCOPED_TRACE (rackspace);
        EXPECT_TRUE (switchTo (rackspace));
        const auto expected = juce::String (rackspace) + " : MVerb";
        EXPECT_TRUE (kvtest::waitUntil ([&] { return editorsOnScreen (*app) == juce::StringArray { expected }; }))
            << editorsOnScreen (*app).joinIntoString ("|");
    }
    kvtest::rootScreenshot ("plugin-editor-switch-automatic");

    quit (*app);
}

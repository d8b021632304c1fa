// The script editor window: its title and live tab after the owner's name, renames,
// closing and showing again, a source replaced from outside, uncompiled edits kept
// in saved documents, and its place remembered.
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "base/ApplicationFrame.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/ScriptEditorWindow.h"
#include "scripthost/ScriptView.h"
#include "script/vm/ScriptCallbackScheduler.h"

using namespace kvtest;

namespace
{
/** An owner whose name can change, as a rackspace's does. */
struct RenamableOwner : TestScriptOwner
{
    RenamableOwner (ScriptOwnerKind kind, const juce::String& name) : TestScriptOwner (kind, name) {}
    void rename (const juce::String& name)      { displayName = name; }
    void markOwnerChanged() override            { ++marks; }
    int marks = 0;
};

struct ScriptEditorWindowFixture : public ::testing::Test
{
    ScriptEditorWindowFixture()
    {
        catalogueLookAndFeel();   // the application's look, as screenshots show it
        previousBroadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster();
        previousBus = KorvaneNotificationSystem::getGlobalsBus();
        KorvaneNotificationSystem::setGlobalsBroadcaster (&broadcaster);
        KorvaneNotificationSystem::setGlobalsBus (&bus);
        broadcaster.addActionListener (&bus);
    }

    ~ScriptEditorWindowFixture() override
    {
        broadcaster.removeActionListener (&bus);
        KorvaneNotificationSystem::setGlobalsBus (previousBus);
        KorvaneNotificationSystem::setGlobalsBroadcaster (previousBroadcaster);
    }

    juce::ActionBroadcaster broadcaster;
    KorvaneNotificationSystem bus { "Globals" };
    juce::ActionBroadcaster* previousBroadcaster = nullptr;
    KorvaneNotificationSystem* previousBus = nullptr;
    ScriptCallbackScheduler scheduler;
};

using ScriptEditorWindowTest = ScriptEditorWindowFixture;
} // namespace

TEST_F (ScriptEditorWindowTest, TitleLiveTabAndRenames)
{
    RenamableOwner gig (ScriptOwnerKind::gigScript, "Gig");
    gig.setSource ("var g : Integer\r\n");
    gig.showScriptEditor();
    auto* window = gig.getScriptEditorWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Script Editor:  Gig");
    EXPECT_EQ (window->getScriptView().getTabs().getTabNames()[0], "Gig Script (Live)");
    EXPECT_EQ (window->getContent(), "var g : Integer\r\n");
    EXPECT_TRUE (window->isVisible());
    pump (50);
    saveScreenshot (*window->getContentComponent(), "script-editor-new");

    RenamableOwner rack (ScriptOwnerKind::rackspace, "Piano");
    rack.showScriptEditor();
    auto& view = rack.getScriptEditorWindow()->getScriptView();
    view.addEditorTab();

    rack.rename ("Grand Piano");
    broadcaster.sendActionMessage (NotificationNames::rackSpaceModified);
    EXPECT_TRUE (pumpUntil ([&] { return rack.getScriptEditorWindow()->getName() == "Script Editor:  Grand Piano"; }));
    EXPECT_EQ (view.getTabs().getTabNames(), juce::StringArray ({ "Grand Piano Script (Live)", "New Script" }));

    gig.clearScript();
    rack.clearScript();
}

TEST_F (ScriptEditorWindowTest, ClosingKeepsTabsAndAnOutsideSourceReachesOnlyTheLiveTab)
{
    RenamableOwner owner (ScriptOwnerKind::rackspace, "Keys");
    owner.showScriptEditor();
    auto* window = owner.getScriptEditorWindow();
    auto& view = window->getScriptView();

    view.getCodeEditor (0)->loadContent ("var typed : Integer");
    view.addEditorTab();
    view.getCodeEditor (1)->loadContent ("// scratch");
    view.addEditorTab();
    view.getTabs().setCurrentTabIndex (1);
    pump (50);
    saveScreenshot (*window->getContentComponent(), "script-editor-three-tabs");

    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    owner.showScriptEditor();
    EXPECT_EQ (owner.getScriptEditorWindow(), window);
    EXPECT_EQ (view.getTabs().getNumTabs(), 3);
    EXPECT_EQ (view.getTabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (window->getContent(), "var typed : Integer");

    // Typed but not compiled: a saved document keeps the typed text.
    EXPECT_EQ (owner.getSource(), "");
    EXPECT_EQ (owner.getSourceForDocument(), "var typed : Integer");

    // A source restored from a document goes to the live tab; the scratch tab shown
    // keeps its text and stays current.
    owner.setSource ("var restored : Integer\r\n");
    EXPECT_EQ (window->getContent(), "var restored : Integer\r\n");
    EXPECT_EQ (view.getCodeEditor (1)->getDocument().getAllContent(), "// scratch");
    EXPECT_EQ (view.getTabs().getCurrentTabIndex(), 1);

    // Clearing the script empties the live tab and hides the window.
    owner.clearScript();
    EXPECT_EQ (window->getContent(), "");
    EXPECT_FALSE (window->isVisible());
}

TEST_F (ScriptEditorWindowTest, PlaceIsKeptInTheOwnersWindowState)
{
    RenamableOwner owner (ScriptOwnerKind::rackspace, "Placed");
    owner.showScriptEditor();
    auto* window = owner.getScriptEditorWindow();

    window->setBounds (120, 140, 700, 500);
    pump (20);
    const auto state = owner.scriptWindowState;
    EXPECT_TRUE (state.isNotEmpty());

    window->closeButtonPressed();
    EXPECT_EQ (owner.scriptWindowState, state);

    // A new window of another owner with the same state opens there.
    RenamableOwner other (ScriptOwnerKind::rackspace, "Other");
    other.scriptWindowState = state;
    other.showScriptEditor();
    EXPECT_EQ (other.getScriptEditorWindow()->getWidth(), 700);
    EXPECT_EQ (other.getScriptEditorWindow()->getHeight(), 500);

    owner.clearScript();
    other.clearScript();
}

TEST_F (ScriptEditorWindowTest, ComingBackToTheWindowRunsTheWindowActivationHook)
{
    juce::Array<juce::Component*> heard;
    ApplicationFrame::setWindowActivationHook ([&heard] (juce::Component* w) { heard.add (w); });
    struct Restore { ~Restore() { ApplicationFrame::setWindowActivationHook (nullptr); } } restore;

    RenamableOwner gig (ScriptOwnerKind::gigScript, "Gig");
    gig.showScriptEditor();
    auto* window = gig.getScriptEditorWindow();
    ASSERT_NE (window, nullptr);

    // Another window of the program takes the focus, then the script editor again.
    juce::DocumentWindow other ("Other", juce::Colours::grey, 0);
    other.setBounds (700, 100, 300, 200);
    other.setVisible (true);
    other.toFront (true);
    pump (200);

    heard.clear();
    window->toFront (true);
    EXPECT_TRUE (pumpUntil ([&] { return heard.contains (window); })) << "heard " << heard.size() << " activation changes";
    gig.clearScript();
}

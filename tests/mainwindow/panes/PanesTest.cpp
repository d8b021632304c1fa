// The right pane (status line, edit mode, rackspace name, override controls, views),
// the left pane's pages and the log view, inside a main panel with a gig engine and
// the message loop running.

#include "../../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "TestEngineContext.h"
#include "Screenshot.h"

#include "base/DialogService.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/panes/LeftPane.h"
#include "mainwindow/panes/LogView.h"
#include "mainwindow/panes/RightPane.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

// Gives each test a real gig engine that starts without a rackspace or setlists. A test adds what
// it needs and then builds its own main panel or right pane on the shared context, so the panel is
// destroyed before the engine.
struct PanesFixture : public ::testing::Test
{
    kvtest::EngineTestEnvironment env { 48000.0, 256, 2, 2 };
    // Refers into env and therefore has to be declared after it, as members are initialised in the
    // order of their declaration.
    EngineContext& context = env.context();

    // Detaches the setlists and leaves setlist mode while the engine still exists, whatever state
    // the test ended in.
    ~PanesFixture() override   { useSetlists (nullptr, false); }

    /** The gig's setlists (null: none) and setlist mode. */
    void useSetlists (GigSetlists* setlists, bool setlistMode)
    {
        env.attachGigParts (setlists, nullptr);
        context.setSetlistMode (setlistMode);
    }

    // Adds a rackspace and makes it the current one. The gig keeps it; the returned pointer is
    // only borrowed.
    RackSpace* addRackspace (const juce::String& name)
    {
        const int index = env.gig->addNewRackspace (name, true);
        env.gig->switchToRackspace (index, -1, true, nullptr);
        return env.gig->getRackspace (index);
    }
};
} // namespace

// A message may begin with "###" and eight characters for the colour, alpha first; the text starts
// at the twelfth character. Without the marker the message is shown whole on the default dark
// grey.
TEST (RightPaneStatusLine, ColourRule)
{
    struct Case { const char* text; juce::uint32 argb; const char* shown; };
    // The digits found are read as one number and not padded on the right: "ff60" gives
    // 0x0000ff60. In "###ffx6y000Text" the eight characters are "ffx6y000"; without x and y they
    // leave ff6000, so the alpha becomes 0, and the text still starts after all eight.
    const Case cases[] = {
        { "Saved", 0xff2a2a2a, "Saved" },
        { "###ff600000Undo failed", 0xff600000, "Undo failed" },
        { "###ff006000Saved", 0xff006000, "Saved" },
        { "###", 0x00000000, "" },                 // nothing after the marker: transparent, empty
        { "###zz", 0x00000000, "" },               // no hex digits at all
        { "###ff60", 0x0000ff60, "" },             // a short text reads what is there
        { "###ffx6y000Text", 0x00ff6000, "Text" },   // letters that are no hex digits are skipped
        { "## not a colour", 0xff2a2a2a, "## not a colour" },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (RightPane::getMessageBackground (c.text), juce::Colour (c.argb)) << c.text;
        EXPECT_EQ (RightPane::getMessageText (c.text), c.shown) << c.text;
    }
}

TEST (RightPaneStatusLine, MessagesFollowOneAnotherAndShowNowGoesFirst)
{
    // Declared before the pane, like the engine below, so that the pane is destroyed first and
    // leaves a parent that still exists.
    juce::Component holder;
    holder.setSize (900, 600);
    kvtest::TestEngineContext engine;
    RightPane pane (engine.context());
    holder.addAndMakeVisible (pane);
    pane.setBounds (0, 0, 900, 600);
    auto* name = pane.findControl ("lblRackspaceName");

    // With nothing on display a message shows within the call itself, even without showNow, so the
    // checks need no pumping.
    pane.queueStatusMessage ("###ff600000Disk full", false);
    EXPECT_EQ (pane.getDisplayedMessage(), "Disk full");
    EXPECT_EQ (pane.getDisplayedMessageBackground(), juce::Colour (0xff600000));
    EXPECT_FALSE (name->isVisible());
    EXPECT_EQ (pane.findControl ("lblMessage"), nullptr) << "only a fading image stays";

    pane.queueStatusMessage ("second", false);
    // Messages given while another is on display wait in the order they came.
    pane.queueStatusMessage ("third", false);
    EXPECT_EQ (pane.getWaitingMessages(), juce::StringArray ({ "second", "third" }));

    // showNow replaces the message on display at once; the others follow it.
    pane.queueStatusMessage ("###ff006000Now", true);
    // "Disk full" is dropped and not put back into the queue: the waiting list still holds just
    // the two later messages.
    EXPECT_EQ (pane.getDisplayedMessage(), "Now");
    EXPECT_EQ (pane.getWaitingMessages(), juce::StringArray ({ "second", "third" }));

    // Read just after "Now" went up, so the wait for "second" measures nearly its whole display
    // time. The 100 ms taken off below allow for the moment between the two and for timer
    // tolerance. The unsigned difference stays right even if the counter wraps.
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&] { return pane.getDisplayedMessage() == "second"; }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) RightPane::messageTimeMs - 100);
    ASSERT_TRUE (pumpUntil ([&] { return pane.getDisplayedMessage() == "third"; }));
    EXPECT_FALSE (name->isVisible());

    // After the last one the name returns.
    ASSERT_TRUE (pumpUntil ([&] { return ! pane.isShowingMessage(); }));
    // The name gives way as long as messages follow one another, and it was still hidden when
    // "third" came up. It returns only when the queue has run empty.
    EXPECT_TRUE (name->isVisible());
    EXPECT_EQ (pane.getDisplayedMessage(), "");
}

TEST_F (PanesFixture, EditModeNeedsARackspaceAndTheLeftPaneFollows)
{
    MainPanel panel (context);
    auto& right = panel.getRightPane();
    auto& left = panel.getLeftPane();
    // findControl() returns a plain component, so the cast is checked before the button's toggle
    // state is read.
    auto* edit = dynamic_cast<juce::Button*> (panel.findControl ("btnEdit"));
    ASSERT_NE (edit, nullptr);
    EXPECT_EQ (left.getCurrentPageName(), "Racks/Variations");

    // No rackspace: only the undo notice.
    const int notices = env.messages.count ("MSG_UNDO_UNSUPPORTED");
    // The notices were counted beforehand, so the check below sees just the one that this toggle
    // adds.
    panel.toggleEditMode();
    env.deliverMessages();
    EXPECT_FALSE (right.isEditMode());
    EXPECT_FALSE (edit->getToggleState());
    EXPECT_EQ (env.messages.count ("MSG_UNDO_UNSUPPORTED"), notices + 1);

    // The global rackspace selected but none there: still nothing.
    addRackspace ("Piano");
    // A current rackspace exists now, but the toggle points edit mode at the global one, so
    // "Piano" must not be enough to enter it.
    panel.setGlobalRackspaceToggle (true);
    panel.toggleEditMode();
    // Holds with or without a global rackspace: edit mode has to follow whether there is one. If
    // it did start, it is ended again, so that the next part begins with it off.
    EXPECT_EQ (right.isEditMode(), env.gig->getGlobalRackspace() != nullptr);
    if (right.isEditMode())
        panel.toggleEditMode();
    panel.setGlobalRackspaceToggle (false);

    // With a rackspace: edit mode shows the widget palette and lights Edit.
    left.setCurrentPage (LeftPane::setlist);
    // The left pane was put on the setlist page just before, which makes the page it returns to
    // after edit mode telling.
    panel.toggleEditMode();
    EXPECT_TRUE (right.isEditMode());
    EXPECT_TRUE (panel.isPanelEditMode());
    EXPECT_TRUE (edit->getToggleState());
    EXPECT_EQ (left.getCurrentPageName(), "Widgets");

    panel.toggleEditMode();
    EXPECT_FALSE (right.isEditMode());
    EXPECT_FALSE (edit->getToggleState());
    // The setlist page is not restored. Setlist mode is off, so the pane goes to the page that
    // belongs to that mode.
    EXPECT_EQ (left.getCurrentPageName(), "Racks/Variations") << "whatever it showed before";

    // A view switch ends edit mode.
    panel.toggleEditMode();
    // Edit mode belongs to the layout view at tab 0; tab 2 is the log.
    panel.showRightPaneTab (2);
    EXPECT_FALSE (right.isEditMode());
    EXPECT_EQ (right.getCurrentTabName(), "Log");
    // Pumps while the panel still exists, so that work posted by the last switch runs before the
    // panel is destroyed.
    pump (30);
}

// No setlists are attached here, so this covers setlist mode with no song at all; the next test
// covers a part that can be captured.
TEST_F (PanesFixture, SetlistModeShowsThePagesAndOverrideControls)
{
    MainPanel panel (context);
    auto& right = panel.getRightPane();
    auto& left = panel.getLeftPane();

    for (auto* name : { "btnOverriden", "btnCaptureNow", "btnClearOverride", "lblCompare" })
        EXPECT_FALSE (right.findControl (name)->isVisible()) << name;

    panel.setSetlistMode (true);
    EXPECT_EQ (left.getCurrentPageName(), "Setlist");
    // No song part with a captured variation: the lamp is off, capture shows, revert
    // and compare stay hidden.
    EXPECT_TRUE (right.findControl ("btnOverriden")->isVisible());
    // Visible and lit are separate: the lamp shows throughout setlist mode, but its toggle state
    // tells whether the current part has a snapshot.
    EXPECT_FALSE (dynamic_cast<juce::Button*> (right.findControl ("btnOverriden"))->getToggleState());
    EXPECT_TRUE (right.findControl ("btnCaptureNow")->isVisible());
    EXPECT_FALSE (right.findControl ("btnClearOverride")->isVisible());
    EXPECT_FALSE (right.findControl ("lblCompare")->isVisible());

    panel.setSetlistMode (false);
    EXPECT_EQ (left.getCurrentPageName(), "Racks/Variations");
    EXPECT_FALSE (right.findControl ("btnCaptureNow")->isVisible());
    pump (30);
}

// Follows one snapshot through its life: captured, kept after Cancel, removed after OK, and then a
// capture with no song left.
TEST_F (PanesFixture, OverrideControlsLightWhileTheCurrentPartHasASnapshot)
{
    // The gig starts empty, so this rackspace gets index 0, the one the song part is pointed at
    // below.
    addRackspace ("Pads");
    SetlistCollection collection { context, "Song", "Setlist" };
    // The collection is a local object that the engine only borrows, so it has to be detached
    // before this function returns.
    useSetlists (&collection, false);
    auto* song = collection.getAllSongsList()->addNewSong ("Ballad");
    song->getPart (0)->rackspaceIndex = 0;
    collection.getAllSongsList()->selectSong (0, 0);

    {
        // The panel lives in an inner block, so it is gone before the setlists it shows are
        // detached and destroyed.
        MainPanel panel (context);
        panel.setSize (1280, 800);
        auto& right = panel.getRightPane();
        auto* lamp = dynamic_cast<juce::Button*> (right.findControl ("btnOverriden"));
        auto* capture = dynamic_cast<juce::Button*> (right.findControl ("btnCaptureNow"));
        auto* revert = dynamic_cast<juce::Button*> (right.findControl ("btnClearOverride"));
        auto* compare = right.findControl ("lblCompare");

        panel.setSetlistMode (true);
        EXPECT_FALSE (lamp->getToggleState());
        EXPECT_FALSE (revert->isVisible());

        // Capturing lights the lamp and brings revert and "COMPARE".
        capture->triggerClick();
        pump (40);
        // An ASSERT, because the revert steps below make sense only once there is a snapshot to
        // remove.
        ASSERT_NE (song->getPart (0)->getSnapshot(), nullptr);
        EXPECT_TRUE (lamp->getToggleState());
        EXPECT_TRUE (revert->isVisible());
        EXPECT_TRUE (compare->isVisible());
        kvtest::saveScreenshot (panel, "panes-setlist-override-lit");

        // Revert asks first: Cancel keeps the snapshot, OK removes it.
        {
            // Answers the dialog in place of a user for as long as it is in scope; the number is
            // the answer, here 1 for Cancel and 0 for OK in the next block. Each answer has its
            // own block, so the two handlers never overlap.
            DialogService::ScopedHandler boxes (1);
            revert->triggerClick();
            pump (40);
            // Exactly one question must have been asked; the next line reads its title.
            ASSERT_EQ (boxes.getRequests().size(), 1u);
            EXPECT_EQ (boxes.getRequests()[0].title, "Are you sure?");
            EXPECT_NE (song->getPart (0)->getSnapshot(), nullptr);
            EXPECT_TRUE (lamp->getToggleState());
        }
        {
            // The same click answered with OK: the snapshot goes, and with it the light, the
            // revert button and "COMPARE".
            DialogService::ScopedHandler boxes (0);
            revert->triggerClick();
            pump (40);
            EXPECT_EQ (song->getPart (0)->getSnapshot(), nullptr);
            EXPECT_FALSE (lamp->getToggleState());
            EXPECT_FALSE (revert->isVisible());
            EXPECT_FALSE (compare->isVisible());
        }

        // Without a current song nothing lights and capture does nothing.
        collection.getAllSongsList()->removeSongAt (0);
        // The song was removed just above, so its pointer is not used from here on; only the
        // controls are checked.
        capture->triggerClick();
        pump (40);
        EXPECT_FALSE (lamp->getToggleState());
        panel.setSetlistMode (false);
    }

    // The fixture's destructor would be too late for this: the local collection is destroyed
    // before it runs.
    useSetlists (nullptr, false);
}

// The context holds the mode. The panel switches it there, and hiding or showing the setlist view
// must not write back to it.
TEST_F (PanesFixture, SetlistModeIsTheContextsAndTheViewsVisibilityDoesNotChangeIt)
{
    addRackspace ("Pads");
    MainPanel panel (context);
    auto& view = panel.getSetlistView();

    panel.setSetlistMode (true);
    EXPECT_TRUE (context.isSetlistMode());
    EXPECT_TRUE (panel.isSetlistModeOn());

    // The view shown or hidden by itself is no switch of the mode.
    view.setVisible (false);
    EXPECT_TRUE (context.isSetlistMode());
    view.setVisible (true);

    panel.setSetlistMode (false);
    EXPECT_FALSE (context.isSetlistMode());
    // The other direction: with the mode off, showing the view must not turn it on.
    view.setVisible (true);
    EXPECT_FALSE (context.isSetlistMode());
    view.setVisible (false);
    pump (30);
}

// Covers the text built from a rackspace and its current variation, then the exact layout of the
// pane's controls and the names of its tabs.
TEST_F (PanesFixture, RackspaceNameAndLayout)
{
    auto* r = addRackspace ("Grand Piano");
    ASSERT_NE (r, nullptr);

    EXPECT_EQ (RightPane::describeRackspace (nullptr, false), "");
    EXPECT_EQ (RightPane::describeRackspace (r, true), "Grand Piano");
    // The next check dereferences the current variation, so there has to be at least one.
    ASSERT_GT (r->variations().getNumVariations(), 0);
    EXPECT_EQ (RightPane::describeRackspace (r, false), "Grand Piano : " + r->variations().getVariation (r->variations().getCurrentVariationIndex())->name);
    const int kept = r->variations().getCurrentVariationIndex();
    // Three past the number of variations is no valid index. The text then ends after the
    // separator, and no variation is read.
    r->variations().setCurrentVariationIndex (r->variations().getNumVariations() + 3);
    EXPECT_EQ (RightPane::describeRackspace (r, false), "Grand Piano : ");
    // Put back before the pane is made, as the pane reads the same index for its name.
    r->variations().setCurrentVariationIndex (kept);

    RightPane pane (context);
    pane.updateRackspaceName (false);
    EXPECT_TRUE (pane.getRackspaceNameText().startsWith ("Grand Piano : "));

    // The controls hang on the right edge: at a width of 1000 the lamp starts at 1000 - 24 = 976,
    // capture at 976 - 3 - 20 = 953 and revert at 953 - 3 - 20 = 930. The tabs start at 28 and
    // fill the remaining 700 - 28 = 672 pixels.
    pane.setSize (1000, 700);
    struct Place { const char* name; juce::Rectangle<int> bounds; };
    const Place places[] = { { "pnlTop", { 0, 0, 1000, 24 } }, { "btnOverriden", { 976, 0, 24, 24 } },
                             { "tabs", { 0, 28, 1000, 672 } }, { "btnCaptureNow", { 953, 2, 20, 20 } },
                             { "btnClearOverride", { 930, 2, 20, 20 } }, { "lblCompare", { 856, 6, 68, 14 } },
                             { "lblRackspaceName", { 0, 0, 845, 24 } } };
    for (auto& p : places)
        EXPECT_EQ (pane.findControl (p.name)->getBounds(), p.bounds) << p.name;

    // The views, by tab index.
    const char* const tabNames[] = { "Layout", "Diagram", "Log" };
    // The order of the names is the tab index that callers pass, such as 2 for the log in the
    // other tests.
    for (int tab = 0; tab < 3; ++tab)
    {
        pane.setCurrentTab (tab);
        EXPECT_EQ (pane.getCurrentTabName(), tabNames[tab]);
    }
    EXPECT_TRUE (pane.getLogView().isShowing() || ! pane.isShowing());
}

TEST (LogView, ClearEmptiesTheText)
{
    LogView log;
    log.setSize (600, 400);
    auto& text = log.getLogText();
    EXPECT_EQ (text.getName(), "txtLog");
    EXPECT_TRUE (text.isReadOnly());
    // At 600 x 400 this leaves 8 pixels on the left, 9 on the right, 40 above and 53 below.
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (8, 40, 583, 307));

    // The view gives no access to its button, so it is looked up by name among the direct
    // children.
    juce::Button* clear = nullptr;
    for (auto* child : log.getChildren())
        if (child->getName() == "btnClearLog")
            clear = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (clear, nullptr);
    EXPECT_EQ (clear->getButtonText(), "Clear");

    clear->triggerClick();   // an empty log stays empty
    // The click is carried out only in the message loop. Without this pump the text set next could
    // be cleared by the first click and the second would prove nothing.
    pump (30);
    text.setText ("A line\nAnother line");
    clear->triggerClick();
    pump (30);
    EXPECT_TRUE (text.isEmpty());
}

// Besides saving pictures, this checks that the panel draws something and that a tab switch
// changes what is seen.
TEST_F (PanesFixture, Screenshots)
{
    addRackspace ("Strings");
    MainPanel panel (context);
    panel.setSize (1280, 800);
    panel.getRightPane().updateRackspaceName (false);

    panel.showRightPaneTab (2);
    panel.getRightPane().getLogView().getLogText().setText ("Notes for tonight: capo 2 on the second song.");
    pump (50);
    EXPECT_EQ (panel.getRightPane().getLogView().getLogText().getText(), "Notes for tonight: capo 2 on the second song.");
    // Taken before the switch to the first tab and kept in memory, as the setlist picture is
    // compared with it below.
    const auto logTab = kvtest::snapshotOf (panel);
    EXPECT_TRUE (kvtest::showsDetail (logTab));
    kvtest::saveScreenshot (logTab, "panes-log-tab");

    panel.showRightPaneTab (0);
    panel.setSetlistMode (true);
    pump (50);
    const auto setlist = kvtest::snapshotOf (panel);
    EXPECT_TRUE (kvtest::picturesDiffer (logTab, setlist)) << "the first tab shows in place of the log";
    kvtest::saveScreenshot (setlist, "panes-setlist-override-unlit");
    panel.setSetlistMode (false);

    // The status line on screen: the message fades as an image over the strip.
    panel.setVisible (true);
    // Gives the panel a native window, so that the status line is drawn in a component that is
    // really on screen.
    panel.addToDesktop (0);
    pump (100);
    const std::pair<const char*, const char*> texts[] = { { "###ff600000Could not save the gig", "error" },
                                                          { "###ff006000Gig saved", "confirm" },
                                                          { "Rackspace copied", "plain" } };
    for (auto& [text, name] : texts)
    {
        // With showNow each message replaces the one before, so the loop need not wait for its
        // display time to pass.
        panel.getRightPane().queueStatusMessage (text, true);
        // Taken without pumping in between, so the message has had no time to fade.
        const auto picture = kvtest::snapshotOf (panel.getRightPane());
        EXPECT_TRUE (kvtest::showsDetail (picture)) << name;
        kvtest::saveScreenshot (picture, juce::String ("panes-status-") + name);
    }
    panel.removeFromDesktop();
}

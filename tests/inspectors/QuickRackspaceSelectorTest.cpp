// The quick rackspace selector: the list it opens with, the name filter, the keys of
// the filter field, its modal run, and the Quick Jump and Bulk Reset commands on it.

#include "RackspaceListFixture.h"
#include "engine/RackSpaceState.h"
#include "Screenshot.h"
#include "WaitLimit.h"
#include "WidgetLookDoubles.h"

#include "base/DialogService.h"
#include "inspectors/QuickRackspaceSelector.h"
#include "inspectors/RackspaceListCommands.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/KVModalDialogWindow.h"

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

/** Types the text into the filter field and, once the field has told its listeners of
    the change (by a message of its own, after the selector's listener, which filters the
    list), runs then() on the message thread. A fixed delay is no such sign: on a loaded
    machine a timer due meanwhile runs first. */
class AfterTheFilter : private juce::TextEditor::Listener
{
public:
    // The text must differ from what the field already holds, because a JUCE text editor sends no
    // change message for equal text; then() would not run and the helper would not delete itself.
    static void type (QuickRackspaceSelector& selector, const juce::String& text, std::function<void()> then)
    {
        new AfterTheFilter (selector.getFilterField(), std::move (then));   // deletes itself once told
        selector.getFilterField().setText (text, true);
    }

private:
    AfterTheFilter (juce::TextEditor& f, std::function<void()> t) : field (f), then (std::move (t))   { field.addListener (this); }

    void textEditorTextChanged (juce::TextEditor&) override
    {
        // Deregistering comes before the delete, otherwise the field would keep a pointer to a
        // destroyed listener.
        field.removeListener (this);
        // Posting then() instead of calling it lets the current round of listener calls finish
        // first, so the list is filtered whatever the order in which the listeners are told. The
        // lambda takes its own copy of the function because this object is gone when it runs.
        juce::MessageManager::callAsync ([then = then] { then(); });
        delete this;
    }

    juce::TextEditor& field;
    std::function<void()> then;
};

// The blocking form for tests that hold a selector of their own: it pumps messages until the
// filter has been applied. Inside the modal dialog the tests use AfterTheFilter directly and go on
// in its callback.
void setFilter (QuickRackspaceSelector& selector, const juce::String& text)
{
    bool filtered = false;
    AfterTheFilter::type (selector, text, [&filtered] { filtered = true; });
    // A fatal assertion leaves only this function, so after a timeout the calling test still runs
    // on into its own expectations.
    ASSERT_TRUE (pumpUntil ([&] { return filtered; }, kvtest::failureLimitMs)) << "the filter field never told of \"" << text << "\"";
}

/** What the performer does in the selector's dialog once it is on screen: a timer
    that looks for the dialog while the modal loop runs. */
struct WhenTheSelectorShows : private juce::Timer
{
    // Has to exist before the call that opens the dialog, since that call returns only after the
    // dialog has closed; the ticks arrive through the modal loop in between.
    explicit WhenTheSelectorShows (std::function<void (QuickRackspaceSelector&)> actionToRun)
        : action (std::move (actionToRun))
    {
        startTimer (20);
    }

    ~WhenTheSelectorShows() override   { stopTimer(); }

    // Set before the action runs, so it tells whether the dialog appeared at all, whatever the
    // action does to it.
    bool shown = false;

private:
    void timerCallback() override
    {
        // Index 0 is the frontmost modal component. The type of its content decides, so another
        // modal window in front is left alone and the next tick looks again.
        auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent (0));
        auto* selector = window != nullptr ? dynamic_cast<QuickRackspaceSelector*> (window->getContentComponent()) : nullptr;

        if (selector == nullptr)
        {
            if (--triesLeft <= 0)
                stopTimer();
            return;
        }

        // Stopped before the action, so that a message loop run inside the action cannot bring a
        // second tick and run it twice.
        stopTimer();
        shown = true;
        action (*selector);
    }

    std::function<void (QuickRackspaceSelector&)> action;
    // At 20 ms a tick, 250 tries are about 5 seconds; after that the polling ends and a dialog
    // appearing later would get no answer.
    int triesLeft = 250;
};

// Hands the key to the field itself, so no keyboard focus is needed. Return and Escape are tested
// this way, while the arrow tests call the selector's keyPressed with the field as the origin, the
// path on which the selector may take a key before the field does.
void pressInFilter (QuickRackspaceSelector& selector, int key)
{
    selector.getFilterField().keyPressed (juce::KeyPress (key));
}
} // namespace

TEST_F (RackspaceListFixture, QuickSelectorOpensOnTheFirstVariationAndFiltersByRackspaceName)
{
    makeGig ({ { "Soft", "Loud" }, { "pia" }, { "Bright" }, { "Only" } });
    rack (0)->setName ("Piano");
    rack (1)->setName ("Strings");
    rack (2)->setName ("Grand PIANO");
    rack (3)->setName ("Organ");
    // Makes the last rackspace current before the selector is built, so a selection on row 0
    // cannot be mistaken for the current one.
    env.gig->switchToRackspace (3, 0, false, nullptr);
    pump (30);

    kvtest::catalogueLookAndFeel();
    QuickRackspaceSelector selector (context);
    auto& tree = selector.getTree();
    EXPECT_EQ (selector.getFilterField().hintText, "rackspace name");
    // In these texts "0 open [0*] [1]" means rackspace 0, unfolded, with variations 0 and 1, the
    // star marking the selected one.
    EXPECT_EQ (rowTexts (tree), juce::StringArray ({ "0 open [0*] [1]", "1 [0]", "2 [0]", "3 [0]" })) << "the first, not the current";

    int r = -1, v = -1;
    EXPECT_TRUE (selector.getChoice (r, v));
    EXPECT_EQ (r, 0);
    EXPECT_EQ (v, 0);
    pump (50);   // the tree places its row components on the message loop
    kvtest::saveScreenshot (selector, "quick-rackspace-selector");

    struct Case { const char* filter; juce::StringArray rows; const char* what; };
    const Case cases[] = {
        { "pia", { "0 open [0*] [1]", "2 [0]" }, "any case; a variation named like the filter does not count" },
        { "  pia  ", { "0 open [0*] [1]", "2 [0]" }, "blanks around the text" },
        { "GRAND", { "2 open [0*]" }, "the first match is opened with its first variation" },
        { "violin", {}, "no match" },
        { "", { "0 open [0*] [1]", "1 [0]", "2 [0]", "3 [0]" }, "empty again" },
    };

    for (const auto& c : cases)
    {
        // The cases share one selector and each text replaces the one before, so neighbouring
        // cases need different texts for the change message to come. "pia" and "  pia  " differ as
        // text though they give the same rows.
        setFilter (selector, c.filter);
        EXPECT_EQ (rowTexts (tree), c.rows) << c.what;
    }

    setFilter (selector, "violin");
    // r still holds 0 from the choice made above, so the -1 shows that a failed getChoice
    // overwrites its output.
    EXPECT_FALSE (selector.getChoice (r, v));
    EXPECT_EQ (r, -1);

    // "an" is found in Piano, Grand PIANO and Organ but not in Strings, which gives a picture with
    // several rows left.
    setFilter (selector, "an");
    kvtest::saveScreenshot (selector, "quick-rackspace-selector-filtered");
}

TEST_F (RackspaceListFixture, QuickSelectorKeepsItsFilterWhenAProgramChangeSwitchesMeanwhile)
{
    makeGig ({ { "Soft", "Loud" }, { "pia" }, { "Bright" } });
    rack (0)->setName ("Piano");
    rack (1)->setName ("Strings");
    rack (2)->setName ("Grand PIANO");
    QuickRackspaceSelector selector (context);
    setFilter (selector, "grand");
    ASSERT_EQ (rowTexts (selector.getTree()), juce::StringArray ({ "2 open [0*]" }));

    // A switch while the selector is open (a program change from a controller) rebuilds
    // the list: it still lists what the filter field shows, and Return still picks the
    // first match, not the gig's first rackspace.
    env.gig->switchToRackspace (1, 0, false, nullptr);
    pump (50);
    EXPECT_EQ (rowTexts (selector.getTree()), juce::StringArray ({ "2 open [0*]" }));
    int r = -1, v = -1;
    EXPECT_TRUE (selector.getChoice (r, v));
    // Index 2 is neither the gig's first rackspace (0) nor the one just switched to (1), so it can
    // only come from the filtered list.
    EXPECT_EQ (r, 2);
}

TEST_F (RackspaceListFixture, QuickSelectorArrowsInTheFilterMoveTheChosenRow)
{
    makeGig ({ { "Soft", "Loud" }, { "One" } });
    QuickRackspaceSelector selector (context);
    juce::DialogWindow window ("quick", juce::Colours::black, true, false);
    // The selector lives on the stack, so the window shows it without owning it; it is detached
    // again at the end of the test.
    window.setContentNonOwned (&selector, true);
    window.addToDesktop (0);
    window.setVisible (true);
    pump (30);

    const auto* tree = &selector.getTree();
    // Gives the selection as "rackspace/variation", for example "0/1". No selection and a selected
    // rackspace row both give "-", since only variation rows pass the cast.
    auto selected = [tree]
    {
        auto* row = dynamic_cast<PresetTreeViewItem*> (tree->getSelectedItem (0));
        return row == nullptr ? juce::String ("-") : juce::String (row->rackspaceIndex) + "/" + juce::String (row->variationIndex);
    };

    ASSERT_EQ (selected(), "0/0");
    // A true result means the selector used the key; false leaves it to the field, as for the
    // modified arrows and the letter below.
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &selector.getFilterField()));
    EXPECT_EQ (selected(), "0/1");

    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::upKey, mods, 0), &selector.getFilterField()));

    EXPECT_EQ (selected(), "0/1") << "with a modifier the key stays in the field";
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::upKey), &selector.getFilterField()));
    EXPECT_EQ (selected(), "0/0");
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress ('a'), &selector.getFilterField()));

    window.clearContentComponent();
}

TEST_F (RackspaceListFixture, QuickSelectorDialogReturnsTheChoiceOrNothing)
{
    makeGig ({ { "Soft" }, { "Warm", "Cold" } });
    rack (0)->setName ("Piano");
    rack (1)->setName ("Strings");

    // Return in the field after part of a name: the first variation of the first match.
    int r = -1, v = -1;
    {
        WhenTheSelectorShows typing ([] (QuickRackspaceSelector& s)
        {
            // Return waits until "str" has reduced the list to Strings, rackspace 1. Pressed
            // sooner, it would choose from the unfiltered list, whose first row is Piano.
            AfterTheFilter::type (s, "str", [&s] { pressInFilter (s, juce::KeyPress::returnKey); });
        });
        EXPECT_TRUE (QuickRackspaceSelector::show (context, r, v));
    }
    EXPECT_EQ (r, 1);
    EXPECT_EQ (v, 0);

    // Escape in the field, and Cancel: nothing chosen.
    {
        WhenTheSelectorShows escape ([] (QuickRackspaceSelector& s) { pressInFilter (s, juce::KeyPress::escapeKey); });
        // r and v enter with 1 and 0 from the choice before, so the -1 in both shows that a
        // cancelled dialog clears them.
        EXPECT_FALSE (QuickRackspaceSelector::show (context, r, v));
    }
    EXPECT_EQ (r, -1);
    EXPECT_EQ (v, -1);

    {
        WhenTheSelectorShows cancel ([] (QuickRackspaceSelector& s)
        {
            // Cancel is looked up by its caption among the selector's direct children.
            // triggerClick posts the click, so the dialog closes after this loop is done with its
            // children.
            for (auto* child : s.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
                    button->triggerClick();
        });
        // Opened through the free function this time, which has to report a cancelled dialog just
        // as the static show() does.
        EXPECT_FALSE (showQuickRackspaceSelector (context, r, v));
    }
    EXPECT_EQ (r, -1);
}

TEST_F (RackspaceListFixture, QuickJumpSwitchesAndInSetlistModeSetsThePartUnlessLocked)
{
    makeGig ({ { "V1" }, { "W1", "W2" }, { "X1" } });
    rack (1)->setName ("Second");

    {
        WhenTheSelectorShows typing ([] (QuickRackspaceSelector& s)
        {
            AfterTheFilter::type (s, "sec", [&s]
            {
                // The filter leaves rackspace 1 with W1 selected; Down moves to W2, so the jump
                // must arrive at variation 1 and not merely at the rackspace's first.
                s.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &s.getFilterField());
                pressInFilter (s, juce::KeyPress::returnKey);
            });
        });
        RackspaceListCommands::quickJump (context, nullptr);
    }
    ASSERT_TRUE (pumpUntil ([&] { return env.gig->getCurrentRackspaceIndex() == 1; }));
    EXPECT_EQ (rack (1)->variations().getCurrentVariationIndex(), 1);

    // Setlist mode: the current part takes the choice; a locked song asks nothing.
    SetlistCollection setlists { env.context(), "Song", "Setlist" };
    auto* song = setlists.getAllSongsList()->addNewSong ("Opener");
    setlists.getAllSongsList()->selectSong (0, 0);
    auto* part = song->getCurrentSongPart();
    ASSERT_NE (part, nullptr);
    useSetlists (&setlists, true);

    {
        // With no filter typed, Return takes variation 0 of rackspace 0. The gig stands on
        // rackspace 1 after the first jump, so the switch can be observed.
        WhenTheSelectorShows first ([] (QuickRackspaceSelector& s) { pressInFilter (s, juce::KeyPress::returnKey); });
        RackspaceListCommands::quickJump (context, nullptr);
    }
    ASSERT_TRUE (pumpUntil ([&] { return env.gig->getCurrentRackspaceIndex() == 0; }));
    EXPECT_EQ (part->rackspaceIndex, 0);
    EXPECT_EQ (part->variationIndex, 0);

    song->setLocked (true);
    // Expected not to fire. Should the dialog open after all, Escape closes it, so the test fails
    // on the expectation below instead of hanging in the modal loop.
    WhenTheSelectorShows locked ([] (QuickRackspaceSelector& s) { pressInFilter (s, juce::KeyPress::escapeKey); });
    RackspaceListCommands::quickJump (context, nullptr);
    // Leaves the 20 ms timer several ticks to notice a dialog, so that shown staying false means
    // something.
    pump (100);
    EXPECT_FALSE (locked.shown) << "a locked song refuses before asking";
}

TEST_F (RackspaceListFixture, BulkResetMovesThePartsOfTheCurrentPairAfterAskingOnce)
{
    makeGig ({ { "V1", "V2" }, { "W1" } });
    rack (0)->setName ("Piano");
    rack (1)->setName ("Organ");
    SetlistCollection setlists { env.context(), "Song", "Setlist" };
    useSetlists (&setlists, true);   // the command of the setlist view

    auto* song = setlists.getAllSongsList()->addNewSong ("Opener");
    song->addPart ("Verse");
    auto* first = song->getPart (0);
    auto* second = song->getPart (1);
    // Both parts use Piano but different variations, so the test can tell a match on the whole
    // pair from a match on the rackspace alone.
    first->rackspaceIndex = 0;  first->variationIndex = 0;
    second->rackspaceIndex = 0; second->variationIndex = 1;

    // The same pair chosen: no question, no change.
    DialogService::ScopedHandler answers (0);
    {
        // The first row is Piano:V1, the pair already in use, so Return at once chooses the same
        // pair again.
        WhenTheSelectorShows same ([] (QuickRackspaceSelector& s) { pressInFilter (s, juce::KeyPress::returnKey); });
        RackspaceListCommands::bulkResetSongParts (context);
    }
    EXPECT_TRUE (answers.getRequests().empty());

    WhenTheSelectorShows organ ([] (QuickRackspaceSelector& s)
    {
        AfterTheFilter::type (s, "organ", [&s] { pressInFilter (s, juce::KeyPress::returnKey); });
    });
    RackspaceListCommands::bulkResetSongParts (context);
    ASSERT_EQ (answers.getRequests().size(), 1u);
    EXPECT_EQ (answers.getRequests()[0].title, "Are you sure?");
    // The text names the old and the new pair as rackspace:variation; "organ" leaves only
    // rackspace 1, whose first variation is W1.
    EXPECT_EQ (answers.getRequests()[0].message, "All song parts currently using '\n   Piano:V1'\nwill be changed to use\n   'Organ:W1'");
    EXPECT_EQ (first->rackspaceIndex, 1);
    EXPECT_EQ (first->variationIndex, 0);
    EXPECT_EQ (second->rackspaceIndex, 0) << "another variation's part stays";
    EXPECT_EQ (second->variationIndex, 1);
}

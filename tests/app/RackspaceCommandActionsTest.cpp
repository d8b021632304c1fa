// The main window's menus walked as a performer sees them, and the rackspace commands
// of the Edit menu run as the menus run them: the application object is started on a
// private JACK server, its gig gets rackspaces and songs, and each command goes through
// the application's command manager to the main window and on to its target. The
// questions are answered as a performer would, fields and all.

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/PlatformFolders.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/panes/FrontView.h"
#include "mainwindow/panes/RightPane.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommands.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include "../engine/EngineTestEnvironment.h"
#include "GlobalsOnJack.h"
#include "JackServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using C = MainWindowCommands;

struct RackspaceCommandActions : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TempFolder temp;
    std::unique_ptr<TheVantorApplication> app;

    /** The test's answer to the questions; start-up's notice about plug-ins gets OK;
        any other box fails the test. */
    std::function<int (DialogService::Request&)> answer;
    std::vector<DialogService::Request> asked;
    DialogService::ScopedHandler dialogs { [this] (DialogService::Request& r)
    {
        if (r.title == "No plugins found")
            return 0;
        asked.push_back (r);
        if (answer != nullptr)
            return answer (r);
        ADD_FAILURE() << "unexpected box: " << r.title << ": " << r.message;
        return 0;
    } };

    RackspaceCommandActions()
    {
        PlatformFolders::getOptionsFolder().deleteRecursively();
    }

    ~RackspaceCommandActions() override
    {
        if (app != nullptr)
        {
            app->prepareForQuit();
            app->shutdown();
            app.reset();
        }
        Globals::resetAfterShutdownForTesting();
        if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (false);
    }

    /** The application with a gig of the rackspaces named (the first has a second
        variation "Soft") and the songs "Zulu" and "Alpha" in "All Songs", whose first
        parts use rackspace 0. */
    bool start (juce::StringArray names = { "Pads", "Bass", "Lead" })
    {
        if (! jack.isRunning())
        {
            ADD_FAILURE() << "no JACK server: " << jack.getError();
            return false;
        }

        const auto gigFile = temp / "Empty.gig";
        gigFile.replaceWithText ("<VANTOR/>");
        app = std::make_unique<TheVantorApplication>();
        app->initialise (gigFile.getFullPathName().quoted());

        if (! kvtest::pumpUntil ([this] { auto* w = app->getMainWindow(); return w != nullptr && w->isStartupComplete(); }))
            return false;

        auto& g = gig();
        while (g.getNumRackspaces() < names.size())
            g.addNewRackspace ({}, true);
        for (int i = 0; i < names.size(); ++i)
            g.getRackspace (i)->setName (names[i]);
        g.getRackspace (0)->variations().addVariation ("Soft");
        g.switchToRackspace (0, 0, false, nullptr);

        auto& all = *setlists().getAllSongsList();
        for (auto* name : { "Zulu", "Alpha" })
            all.addNewSong (name);
        return kvtest::pumpUntil ([this] { return app->getMainWindow()->getCommandStateWords().rackspace; });
    }

    GigManager& gig()                 { return *getGigManager(); }
    SetlistCollection& setlists()     { return *SetlistCollection::of (Globals::getInstance()->getEngineContext()); }
    Setlist& allSongs()               { return *setlists().getAllSongsList(); }

    /** Invokes the command as a menu entry does. */
    bool invoke (int commandID)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (commandID);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        return app->getCommandManager().invoke (info, false);
    }

    juce::StringArray rackspaceNames()
    {
        juce::StringArray out;
        for (int i = 0; i < gig().getNumRackspaces(); ++i)
            out.add (gig().getRackspace (i)->getName());
        return out;
    }

    /** "rackspace:variation=program/bank" for every numbered variation. */
    juce::String numbers()
    {
        juce::StringArray out;
        for (int r = 0; r < gig().getNumRackspaces(); ++r)
            for (int v = 0; v < gig().getRackspace (r)->variations().getNumVariations(); ++v)
                if (const int key = gig().getProgramChangeForVariation (r, v); key >= 0)
                    out.add (gig().getRackspace (r)->getName() + ":" + juce::String (v) + "="
                             + juce::String (key % 256) + "/" + juce::String (key / 256));
        return out.joinIntoString (" ");
    }

    static bool hasOtherTarget (juce::ApplicationCommandManager& manager, int commandID)
    {
        juce::ApplicationCommandInfo info (commandID);
        auto* target = manager.getTargetForCommand (commandID, info);
        return target != nullptr && dynamic_cast<MainWindow*> (target) == nullptr;
    }

    /** The enabled entries of the main window's menus, as they are built now, that
        would do nothing when chosen: "Menu > Entry" each. */
    juce::StringArray enabledEntriesWithoutAction (juce::StringArray& seen)
    {
        auto* window = app->getMainWindow();
        auto& manager = app->getCommandManager();
        manager.commandStatusChanged();
        juce::StringArray missing;
        const auto menus = window->getMenuBarNames();

        for (int m = 0; m < menus.size(); ++m)
        {
            const auto menu = window->getMenuForIndex (m, menus[m]);

            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            {
                auto& item = it.getItem();

                if (item.isSeparator || item.isSectionHeader || item.subMenu != nullptr || ! item.isEnabled)
                    continue;

                const auto where = menus[m] + " > " + item.text;
                seen.addIfNotAlreadyThere (where);

                if (item.commandManager != nullptr)
                {
                    // The main window's own commands need an action; any other command
                    // (quitting) needs a target that is not the main window.
                    const bool handled = C::isInRange (item.itemID)
                                             ? MainWindow::hasCommandAction (item.itemID)
                                             : hasOtherTarget (manager, item.itemID);
                    if (! handled)
                        missing.add (where);
                }
                else if (item.action == nullptr && item.itemID == 0)
                {
                    missing.add (where);
                }
            }
        }

        return missing;
    }
};
} // namespace

TEST_F (RackspaceCommandActions, EveryEnabledEntryOfTheMainWindowsMenusDoesSomething)
{
    ASSERT_TRUE (start());

    // A current song whose part holds a snapshot, so that every song command is enabled.
    allSongs().selectSong (0, 0);
    allSongs().getSong (0)->getPart (0)->takeSnapshot();

    juce::StringArray seen;
    EXPECT_EQ (enabledEntriesWithoutAction (seen).joinIntoString (", "), "") << "rackspace view";
    for (auto* entry : { "Edit > Sort Rackspaces by Name", "Edit > Sort Rackspaces by PC Numbers",
                         "Edit > Clear All Program Change Assignments...", "Edit > Reset Song Parts to Variation...",
                         "File > Save", "Edit > New Rackspace..." })
        EXPECT_TRUE (seen.contains (entry)) << entry << " was not in the menus walked";

    ASSERT_TRUE (invoke (C::setlistView));
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return app->getMainWindow()->getCommandStateWords().setlistMode; }));
    EXPECT_EQ (enabledEntriesWithoutAction (seen).joinIntoString (", "), "") << "setlist view";
    EXPECT_TRUE (seen.contains ("Edit > Push Song Part Changes to Rackspace"));
    EXPECT_TRUE (seen.contains ("Edit > Sort Songs by Name"));

    ASSERT_TRUE (invoke (C::wiringView));
    EXPECT_EQ (enabledEntriesWithoutAction (seen).joinIntoString (", "), "") << "wiring view";
    EXPECT_TRUE (seen.contains ("View > Zoom In"));
}

TEST_F (RackspaceCommandActions, TheSortsReorderTheRackspacesWithTheirNumbersBehindAWaitWindow)
{
    ASSERT_TRUE (start ({ "Bass", "alpha", "Alpha", "Keys" }));
    gig().assignProgramChange (3, 0, 2, 0, 0, true);   // Keys 2
    gig().assignProgramChange (0, 1, 7, 0, 0, true);   // Bass:Soft 7
    gig().assignProgramChange (0, 0, 9, 0, 0, true);   // Bass 9
    gig().setChangedFlag (false);

    // The window shows while the sort runs: a check posted now runs while it paints.
    juce::StringArray windowsDuringSort;
    auto lookForWindows = [&windowsDuringSort]
    {
        juce::MessageManager::callAsync ([&windowsDuringSort]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->isVisible())
                    windowsDuringSort.add (c->getName());
        });
    };

    lookForWindows();
    EXPECT_TRUE (invoke (C::sortRackspacesByName));
    EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Alpha", "Bass", "Keys", "alpha" })) << "character codes, case-sensitive";
    EXPECT_EQ (numbers(), "Bass:0=9/0 Bass:1=7/0 Keys:0=2/0") << "numbers stay with their rackspaces";
    EXPECT_TRUE (gig().hasChangedSinceSaved());
    EXPECT_TRUE (windowsDuringSort.contains ("Sorting ... please wait.")) << windowsDuringSort.joinIntoString (", ");

    windowsDuringSort.clear();
    lookForWindows();
    EXPECT_TRUE (invoke (C::sortRackspacesByProgramChange));
    EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Bass", "Alpha", "alpha" }))
        << "owners by their lowest number first, then the others in their old order";
    EXPECT_TRUE (windowsDuringSort.contains ("Sorting ... please wait.")) << windowsDuringSort.joinIntoString (", ");
    EXPECT_TRUE (asked.empty()) << "sorting asks nothing";

    bool sortingWindowLeft = false;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        sortingWindowLeft |= juce::Desktop::getInstance().getComponent (i)->getName() == "Sorting ... please wait.";
    EXPECT_FALSE (sortingWindowLeft) << "the window goes when the sort ends";
}

TEST_F (RackspaceCommandActions, TheRenumberingsAskForTheFirstNumberAndACancelKeepsTheNumbers)
{
    ASSERT_TRUE (start());
    gig().assignProgramChange (1, 0, 40, 0, 0, true);

    struct Case
    {
        const char* what;
        int command;
        juce::StringArray typed;   ///< the fields as the performer fills them in
        int button;                ///< 0 OK, 1 Cancel
        juce::String expected;     ///< empty: as before
    };

    const Case cases[] = {
        { "cancelled", C::resetProgramChangesFirstVariation, { "9", "0", "0" }, 1, {} },
        // Counting from 1: typed 127 is program 126; the second number runs into bank 1.
        { "first variations", C::resetProgramChangesFirstVariation, { "127", "0", "0" }, 0, "Pads:0=126/0 Bass:0=127/0 Lead:0=0/1" },
        { "every variation", C::resetProgramChangesAllVariations, { "1", "0", "2" }, 0, "Pads:0=0/2 Pads:1=1/2 Bass:0=2/2 Lead:0=3/2" },
        { "out of range", C::resetProgramChangesAllVariations, { "200", "0", "0" }, 0, {} },
        { "a bank per rackspace", C::resetProgramChangesNewBank, { "0", "5" }, 0, "Pads:0=0/5 Pads:1=1/5 Bass:0=0/6 Lead:0=0/7" },
    };

    for (auto& c : cases)
    {
        const auto before = numbers();
        int questions = 0;
        answer = [&] (DialogService::Request& r)
        {
            if (r.title == "Invalid values")
                return 0;
            ++questions;
            EXPECT_EQ (r.title, "Reset Program Change numbers?") << c.what;
            EXPECT_TRUE (r.message.startsWith ("Are you sure you want to reset all Program Change numbers?")) << c.what;
            EXPECT_EQ ((int) r.fields.size(), c.typed.size()) << c.what;
            for (int i = 0; i < juce::jmin ((int) r.fields.size(), c.typed.size()); ++i)
                r.fields[(size_t) i].text = c.typed[i];
            return c.button;
        };

        EXPECT_TRUE (invoke (c.command)) << c.what;
        EXPECT_EQ (questions, 1) << c.what;
        EXPECT_EQ (numbers(), c.expected.isEmpty() ? before : c.expected) << c.what;
    }

    // Clearing: "No" keeps every number, "Yes" removes them all.
    for (int button : { 1, 0 })
    {
        asked.clear();
        answer = [button] (DialogService::Request&) { return button; };
        EXPECT_TRUE (invoke (C::clearProgramChanges));
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked[0].title, "Remove all Program Change numbers?");
        EXPECT_EQ (asked[0].buttons, juce::StringArray ({ "Yes", "No" }));
        EXPECT_EQ (numbers().isEmpty(), button == 0) << numbers();
    }
}

TEST_F (RackspaceCommandActions, SongPartSnapshotsAreResetOrPushedToTheirVariation)
{
    ASSERT_TRUE (start());
    // Both songs' first parts use Pads:Soft with a snapshot; Alpha's second part uses Bass.
    for (int s = 0; s < 2; ++s)
    {
        auto* part = allSongs().getSong (s)->getPart (0);
        part->rackspaceIndex = 0;
        part->variationIndex = 1;
        part->takeSnapshot();
    }
    if (allSongs().getSong (1)->getNumParts() > 1)
    {
        auto* other = allSongs().getSong (1)->getPart (1);
        other->rackspaceIndex = 1;
        other->variationIndex = 0;
        other->takeSnapshot();
    }
    gig().switchToRackspace (0, 1, false, nullptr);

    // Reset: Cancel keeps the snapshots, OK drops those of the parts on Pads:Soft only.
    for (int button : { 1, 0 })
    {
        asked.clear();
        answer = [button] (DialogService::Request&) { return button; };
        EXPECT_TRUE (invoke (C::resetSongPartsToVariation));
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked[0].title, "Are you sure?");
        EXPECT_EQ (asked[0].message, "Reset all songs that use the current rackspace/variation to these values?");
        EXPECT_EQ (allSongs().getSong (0)->getPart (0)->getSnapshot() == nullptr, button == 0);
        EXPECT_EQ (allSongs().getSong (1)->getPart (0)->getSnapshot() == nullptr, button == 0);
    }
    if (allSongs().getSong (1)->getNumParts() > 1)
    {
        EXPECT_NE (allSongs().getSong (1)->getPart (1)->getSnapshot(), nullptr) << "a part on another variation keeps its snapshot";
    }

    // Push: in the setlist view, on the current part with a snapshot.
    ASSERT_TRUE (invoke (C::setlistView));
    allSongs().selectSong (0, 0);
    auto* part = allSongs().getSong (0)->getPart (0);
    part->takeSnapshot();
    ASSERT_NE (part->getSnapshot(), nullptr);

    asked.clear();
    answer = [] (DialogService::Request&) { return 1; };
    EXPECT_TRUE (invoke (C::pushSongPartChanges));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Push snapshot?");
    EXPECT_EQ (asked[0].message, "Replace the widget values of the underlying variation with the current snapshot values?\n"
                                 "All song parts using that variation will be set to these values.");
    EXPECT_NE (part->getSnapshot(), nullptr) << "Cancel pushes nothing";

    // OK with "Don't show this again" ticked: pushed, and the next push asks no more.
    asked.clear();
    answer = [] (DialogService::Request& r)
    {
        for (auto& f : r.fields)
            if (f.kind == DialogService::Field::Kind::checkbox)
                f.state = true;
        return 0;
    };
    EXPECT_TRUE (invoke (C::pushSongPartChanges));
    EXPECT_EQ (asked.size(), 1u);
    EXPECT_EQ (part->getSnapshot(), nullptr) << "the snapshot went into the variation";

    part->takeSnapshot();
    asked.clear();
    EXPECT_TRUE (invoke (C::pushSongPartChanges));
    EXPECT_TRUE (asked.empty()) << "silenced";
    EXPECT_EQ (part->getSnapshot(), nullptr);
}

TEST_F (RackspaceCommandActions, DeletingARackspaceOrVariationThatSongsUseNamesTheSongs)
{
    ASSERT_TRUE (start());
    allSongs().addNewSong ("Mike");
    for (int s = 0; s < 3; ++s)
    {
        allSongs().getSong (s)->getPart (0)->rackspaceIndex = 0;
        allSongs().getSong (s)->getPart (0)->variationIndex = s == 2 ? 0 : 1;
    }

    answer = [] (DialogService::Request&) { return 1; };   // No: nothing is deleted

    gig().switchToRackspace (0, 1, false, nullptr);
    EXPECT_TRUE (invoke (C::deleteVariation));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].message, "Are you sure you want to remove 'Soft' ?\nThis variation is used in song 'Zulu' and 1 more song(s)!");

    asked.clear();
    EXPECT_TRUE (invoke (C::deleteRackspace));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].message, "Are you sure you want to remove 'Pads' ?\nThis rackspace is used in song 'Zulu' and 2 more song(s)!");

    // A rackspace no song uses: the question alone; one song: its name, no count.
    gig().switchToRackspace (2, 0, false, nullptr);
    asked.clear();
    EXPECT_TRUE (invoke (C::deleteRackspace));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].message, "Are you sure you want to remove 'Lead' ?");

    allSongs().getSong (2)->getPart (0)->rackspaceIndex = 2;
    asked.clear();
    EXPECT_TRUE (invoke (C::deleteRackspace));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].message, "Are you sure you want to remove 'Lead' ?\nThis rackspace is used in song 'Mike'");
    EXPECT_EQ (gig().getNumRackspaces(), 3);
}

TEST_F (RackspaceCommandActions, EnteringTheSetlistViewPlaysTheCurrentSongPartsRackspaceAndVariation)
{
    ASSERT_TRUE (start());
    auto* song = allSongs().getSong (1);
    song->transpose = 2;
    auto* part = song->getPart (0);
    part->rackspaceIndex = 0;
    part->variationIndex = 1;
    allSongs().selectSong (1, 0);

    // Outside the setlist view the performer plays another rackspace.
    gig().switchToRackspace (2, 0, false, nullptr);
    ASSERT_EQ (gig().getCurrentRackspaceIndex(), 2);

    ASSERT_TRUE (invoke (C::setlistView));
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return gig().getCurrentRackspaceIndex() == 0; }))
        << "still on rackspace " << gig().getCurrentRackspaceIndex();
    EXPECT_EQ (gig().getCurrentVariationIndex (), 1);
    EXPECT_EQ (gig().getSongTranspose(), 2);
}

TEST_F (RackspaceCommandActions, LeavingTheSetlistViewStoresTheVariationShownAndGoesBackToTheCurrentSongPart)
{
    ASSERT_TRUE (start());

    // A knob on "Pads" at 0.2 in "Default" and 0.8 in "Soft"; the current part of song 1
    // plays "Pads" in "Soft".
    auto* pads = gig().getRackspace (0);
    auto* knob = kvtest::panelsOf (*pads).getPanel (0)->addWidget (VantorWidget::createWidget (pads, VantorWidget::knob, 0, false));
    ASSERT_NE (knob, nullptr);
    for (auto [variation, value] : { std::pair { 0, 0.2f }, { 1, 0.8f } })
    {
        gig().switchToRackspace (0, variation, false, nullptr);
        knob->setValue (value);
        pads->variations().getVariation (variation)->captureWidgetValues();
    }

    auto* song = allSongs().getSong (1);
    song->getPart (0)->rackspaceIndex = 0;
    song->getPart (0)->variationIndex = 1;
    allSongs().selectSong (1, 0);

    struct Case { const char* what; int rackspace, variation; };
    const Case cases[] = {
        { "another variation of the part's rackspace, its knob moved", 0, 0 },
        { "another rackspace", 2, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (invoke (C::setlistView));
        ASSERT_TRUE (kvtest::pumpUntil ([this] { return gig().getCurrentRackspaceIndex() == 0 && gig().getCurrentVariationIndex () == 1; }));
        EXPECT_FLOAT_EQ (knob->getValue(), 0.8f);

        // In the setlist view something else switches (a script, a control surface) and
        // the performer moves the knob.
        gig().switchToRackspace (c.rackspace, c.variation, false, nullptr);
        if (c.rackspace == 0)
            knob->setValue (0.5f);

        // Back to the panels: the part's rackspace and variation again, the knob as "Soft" has it.
        ASSERT_TRUE (invoke (C::panelsView));
        EXPECT_TRUE (kvtest::pumpUntil ([this] { return gig().getCurrentRackspaceIndex() == 0 && gig().getCurrentVariationIndex () == 1; }))
            << "on rackspace " << gig().getCurrentRackspaceIndex() << ", variation " << gig().getCurrentVariationIndex ();
        EXPECT_FLOAT_EQ (knob->getValue(), 0.8f);
    }

    // "Default" kept the knob where the performer left it before the view was left.
    gig().switchToRackspace (0, 0, false, nullptr);
    EXPECT_FLOAT_EQ (knob->getValue(), 0.5f);
}

TEST_F (RackspaceCommandActions, TheGlobalPanelStripComesBackAsSavedAndTheGlobalRackspaceIsNotReopenedForEditing)
{
    ASSERT_TRUE (start());
    ASSERT_NE (gig().getGlobalRackspace(), nullptr);
    auto& front = app->getMainWindow()->getMainPanel()->getRightPane().getFrontViewTab();

    // The file keeps the strip below the front panels, not whether the rackspace pane
    // edits the global rackspace; the gig holds a transpose of 50 (out of range with any
    // song transpose but kept as it is).
    struct Case { const char* what; bool strip, editingGlobal; const char* saved; };
    const Case cases[] = {
        { "strip shown, global rackspace edited", true, true, "1" },
        { "strip shown", true, false, "1" },
        { "strip hidden, global rackspace edited", false, true, "0" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (front.isGlobalPanelWanted() != c.strip)
            front.getGlobalButton().triggerClick();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return front.isGlobalPanelWanted() == c.strip; }));

        if (gig().globalRackspaceSelected != c.editingGlobal)
            ASSERT_TRUE (invoke (C::showHideGlobalRackspace));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return gig().globalRackspaceSelected == c.editingGlobal; }));
        gig().globalTranspose = 50;

        const auto file = temp / "Global Strip.gig";
        ASSERT_EQ (gig().saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("globalPanelVisible"), c.saved);
        EXPECT_EQ (xml->getStringAttribute ("gTranspose"), "50");

        // The other way round, then the gig is opened: the strip as saved, the pane on
        // the rackspaces, the transpose 50.
        if (gig().globalRackspaceSelected)
            ASSERT_TRUE (invoke (C::showHideGlobalRackspace));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! gig().globalRackspaceSelected; }));
        front.getGlobalButton().triggerClick();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return front.isGlobalPanelWanted() != c.strip; }));
        gig().globalTranspose = 0;

        app->getMainWindow()->loadGigFile (file);
        ASSERT_TRUE (kvtest::pumpUntil ([this, &file] { return gig().getFile() == file && gig().getNumRackspaces() == 3; }));
        kvtest::pump (300);
        EXPECT_EQ (front.isGlobalPanelWanted(), c.strip);
        EXPECT_EQ (front.isGlobalPanelShown(), c.strip);
        EXPECT_FALSE (gig().globalRackspaceSelected) << "the opened gig is not editing its global rackspace";
        EXPECT_FALSE (app->getMainWindow()->getCommandStateWords().globalSelected);
        EXPECT_EQ (gig().globalTranspose.load(), 50) << "stored as read, not clamped to 48";
        gig().setChangedFlag (false);
    }
}

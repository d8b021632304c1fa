// The setlist panel over a real gig and setlist collection: the song tree's numbers
// and banks, the chooser, the lock button, the collapsed rackspace list, dragging songs
// and parts, the menu and the panel's commands with their questions and refusals,
// answered through the dialog service's test handler.

#include "../../inspectors/RackspaceListFixture.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "mainwindow/panes/SetlistPanel.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/BaseSetlistTreeItem.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

namespace
{
using kvtest::pump;

struct SetlistPanelFixture : public RackspaceListFixture
{
    SetlistCollection collection { env.context(), "Song", "Setlist" };

    SetlistPanelFixture()
    {
        env.options.setValue (OptionKeys::zeroBasedPC, false);
        env.options.setValue ("defaultParts", "Intro,Verse,Chorus");
        makeGig ({ { "Clean", "Drive" }, { "Pad" } });
        useSetlists (&collection, true);
        kvtest::catalogueLookAndFeel();
    }

    Setlist& all()   { return *collection.getAllSongsList(); }

    void addSongs (std::initializer_list<const char*> names)
    {
        for (auto* n : names)
            all().addNewSong (n);
        pump (30);
    }

    /** Each song row as "number name", its open part rows as "  number[ bank] name". */
    static juce::StringArray rows (SetlistTreeView& tree)
    {
        juce::StringArray lines;
        auto* setlist = tree.currentSetlist();
        auto* root = tree.getRootItem();

        for (int i = 0; i < root->getNumSubItems(); ++i)
        {
            auto* songRow = dynamic_cast<SongTreeViewItem*> (root->getSubItem (i));
            int bank = 0;
            lines.add (SetlistTreeView::songNumberText (*setlist, songRow->songIndex, false, bank) + (bank != 0 ? " [" + juce::String (bank) + "]" : "")
                       + " " + songRow->getSong()->getName() + (songRow->isOpen() ? " open" : ""));

            for (int j = 0; songRow->isOpen() && j < songRow->getNumSubItems(); ++j)
            {
                auto* partRow = dynamic_cast<SongPartTreeViewItem*> (songRow->getSubItem (j));
                lines.add ("  " + juce::String (partRow->programNumber) + (partRow->bankNumber != 0 ? " [" + juce::String (partRow->bankNumber) + "]" : "")
                           + " " + partRow->getPart()->getName() + (partRow->isSelected() ? " *" : ""));
            }
        }

        return lines;
    }

    static juce::String gigSetlistsXml (SetlistCollection& c)
    {
        return c.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }
};
} // namespace

TEST_F (SetlistPanelFixture, TheTreeShowsProgramNumbersBanksAndTheCurrentPart)
{
    addSongs ({ "Opener", "Ballad", "Closer", "Encore" });
    all().setProgramChange (1, 0, 4, 0, false);          // Ballad: one assignment, program 5 shown
    all().setProgramChange (2, 0, 4 + 1, 0, false);      // Closer: two assignments, the first 6
    all().setProgramChange (2, 2, 9, 130, false);        //         and a part in bank 130 (1:2)
    all().setProgramChange (3, 1, 0, 0, false);          // Encore: program 0 takes song 0's number
    all().selectSong (2, 2);

    SetlistPanel panel (context);
    panel.setSize (360, 640);
    pump (50);

    EXPECT_EQ (rows (panel.songs).joinIntoString ("\n"),
               juce::String ("- Opener\n"
                             "5 Ballad\n"
                             "*6 Closer open\n"
                             "  5 Intro\n"
                             "  -1 Verse\n"
                             "  9 [130] Chorus *\n"
                             "1 Encore"));

    // Zero-based numbering shows the stored numbers.
    int bank = 0;
    EXPECT_EQ (SetlistTreeView::songNumberText (all(), 1, true, bank), "4");
    EXPECT_EQ (SetlistTreeView::songNumberText (all(), 2, true, bank), "*5");
    EXPECT_EQ (bank, 0);

    kvtest::saveScreenshot (panel, "setlist-panel-tree-numbers-banks");
}

TEST_F (SetlistPanelFixture, AnEmptySetlistSaysNoSongsAndTheListCollapses)
{
    SetlistPanel panel (context);
    panel.setSize (360, 600);
    pump (30);
    EXPECT_EQ (panel.songs.getRootItem()->getNumSubItems(), 0);
    kvtest::saveScreenshot (panel, "setlist-panel-no-songs");

    // Collapsed with the loading bar hidden: the list has no height, the caption sits
    // 28 pixels above the bottom and the song tree ends 2 pixels above the caption.
    panel.loadingBar.setVisible (false);
    panel.toggleRackspaceList();
    EXPECT_TRUE (panel.rackspacesMinimized);
    EXPECT_FLOAT_EQ (panel.btnShowHideRackspaces.getDirection(), 0.75f);
    EXPECT_EQ (panel.rackspaces.getHeight(), 0);
    EXPECT_EQ (panel.lblLocked.getY(), 600 - 28);
    EXPECT_EQ (panel.songs.getBottom(), panel.lblLocked.getY() - 2);
    kvtest::saveScreenshot (panel, "setlist-panel-list-collapsed");

    // With the bar the list keeps no height and the bar sits at the bottom.
    panel.loadingBar.setVisible (true);
    panel.resized();
    EXPECT_EQ (panel.loadingBar.getBottom(), 600);
    EXPECT_EQ (panel.loadingBar.getHeight(), SetlistPanel::progressBarHeight);
    EXPECT_EQ (panel.rackspaces.getHeight(), 0);

    panel.toggleRackspaceList();
    EXPECT_FALSE (panel.rackspacesMinimized);
    EXPECT_EQ (panel.rackspaces.getY(), 300 + 89);
}

TEST_F (SetlistPanelFixture, TheChooserSortsByCodePointsAndSelectsAtOnce)
{
    // Names that differ only in case are set directly: adding makes names unique.
    for (auto* name : { "b", "B", "a" })
        collection.addSetlist ("x")->setName (name);
    collection.addSetlist ("Empty")->setName ({});
    collection.selectSetlist (1);

    SetlistPanel panel (context);
    juce::StringArray items;
    for (int i = 0; i < panel.cbSetlists.getNumItems(); ++i)
        items.add (panel.cbSetlists.getItemText (i) + "=" + juce::String (panel.cbSetlists.getItemId (i)));

    EXPECT_EQ (items.joinIntoString (","), "All Songs=1,B=3,a=4,b=2");
    EXPECT_EQ (panel.cbSetlists.getSelectedId(), 2);

    panel.cbSetlists.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (collection.getCurrentSetlistIndex(), 3);
}

TEST_F (SetlistPanelFixture, ShiftClickingTheLockLocksAndUnlocksEverySong)
{
    addSongs ({ "One", "Two", "Three" });
    all().selectSong (0, 0);

    SetlistPanel panel (context);
    panel.toggleLock (false);
    EXPECT_TRUE (all().getSong (0)->locked);
    pump (30);
    EXPECT_TRUE (panel.btnLock.getToggleState());
    EXPECT_TRUE (panel.rackspaces.selectionLocked);

    panel.toggleLock (false);
    EXPECT_FALSE (all().getSong (0)->locked);

    all().getSong (2)->setLocked (true);
    panel.toggleLock (true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (all().getSong (i)->locked) << i;

    panel.toggleLock (true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (all().getSong (i)->locked) << i;
}

TEST_F (SetlistPanelFixture, DraggingSongsAndPartsReordersThemAndTheSetlistsSurvive)
{
    addSongs ({ "First", "Second", "Third" });
    auto* gigList = collection.addSetlist ("Gig");
    for (int i = 0; i < 3; ++i)
        gigList->addSong (all().getSong (i), true);
    gigList->setProgramChange (2, 1, 7, 0, false);
    all().setProgramChange (2, 1, 3, 0, false);
    collection.selectSetlist (1);
    gigList->selectSong (0, 0);

    SetlistPanel panel (context);
    panel.setSize (360, 800);
    juce::Component::SafePointer<SetlistPanel> keep (&panel);
    pump (50);
    auto& tree = panel.songs;
    auto* root = tree.getRootItem();

    // A drag as the tree sees it: the dragged row selected by the mouse press (rows are
    // rebuilt by what that selection announces, so both are looked up afterwards),
    // then the drop at the target row's centre.
    auto dropOn = [&] (std::function<juce::TreeViewItem*()> dragged, std::function<juce::TreeViewItem*()> target,
                       const char* description)
    {
        dragged()->setSelected (true, true);
        pump (30);
        dragged()->setSelected (true, true, juce::dontSendNotification);
        const auto y = target()->getItemPosition (true).getCentreY();
        tree.itemDropped ({ description, &tree, { 20, y } });
        pump (30);
    };
    auto songRow = [&] (int i) { return root->getSubItem (i); };

    // A song dropped on a part row, and a drag from elsewhere, change nothing.
    const auto before = gigSetlistsXml (collection);
    tree.itemDropped ({ "SONG", &panel.cbSetlists, { 20, songRow (0)->getItemPosition (true).getCentreY() } });
    EXPECT_EQ (gigSetlistsXml (collection), before);

    // The third song dropped on the first goes first; its assignment goes with it.
    dropOn ([&] { return songRow (2); }, [&] { return songRow (0); }, "SONG");
    EXPECT_EQ (gigList->getSong (0)->getName(), "Third");
    EXPECT_EQ (gigList->getProgramChangeForSongPart (0, 1), 7);

    // A part dropped on another part of its song moves there, in every setlist.
    auto* moved = all().getSong (2);
    auto partRow = [&] (int j) { return songRow (gigList->indexOfSong (moved))->getSubItem (j); };
    dropOn ([&] { return partRow (1); }, [&] { songRow (gigList->indexOfSong (moved))->setOpen (true); return partRow (2); }, "SONGPART");
    EXPECT_EQ (moved->getPart (2)->getName(), "Verse");
    EXPECT_EQ (gigList->getProgramChangeForSongPart (gigList->indexOfSong (moved), 2), 7);
    EXPECT_EQ (all().getProgramChangeForSongPart (2, 2), 3);

    // A part dropped on a part of another song changes nothing.
    const auto afterMoves = gigSetlistsXml (collection);
    dropOn ([&] { return partRow (0); }, [&] { songRow (1)->setOpen (true); return songRow (1)->getSubItem (0); }, "SONGPART");
    EXPECT_EQ (gigSetlistsXml (collection), afterMoves);

    // What was dragged is what the gig file keeps.
    const auto xml = collection.createXml();
    SetlistCollection reread { env.context(), "Song", "Setlist" };
    reread.restoreFromXml (*xml);
    EXPECT_EQ (gigSetlistsXml (reread), gigSetlistsXml (collection));
    EXPECT_EQ (reread.getSetlist (1)->getSong (0)->getName(), "Third");
}

TEST_F (SetlistPanelFixture, TheMenuAddsTheSongToTheFirstSetlistOfThatName)
{
    addSongs ({ "Tune" });
    all().selectSong (0, 0);

    {
        SetlistPanel panel (context);
        auto menu = panel.buildMenu();
        bool found = false;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == "Add This Song To Setlist")
            {
                found = true;
                EXPECT_FALSE (it.getItem().isEnabled);
            }
        EXPECT_TRUE (found);
    }

    auto* upper = collection.addSetlist ("Live");
    auto* lower = collection.addSetlist ("live ");
    lower->setName ("live");
    collection.selectSetlist (0);

    SetlistPanel panel (context);
    panel.buildMenu();
    panel.performMenuResult (SetlistPanel::firstAddToSetlistItem + 1);   // "live"
    EXPECT_EQ (upper->getNumSongs(), 1);
    EXPECT_EQ (lower->getNumSongs(), 0);

    // Out of range: an empty name finds nothing.
    panel.performMenuResult (SetlistPanel::firstAddToSetlistItem + 40);
    EXPECT_EQ (upper->getNumSongs(), 1);
}

TEST_F (SetlistPanelFixture, RemovingTheCurrentSetlistSelectsItsNeighbour)
{
    struct Case { int current, removed, expectedIndex; const char* expectedName; };
    const Case cases[] = {
        { 2, 2, 2, "C" },   // B current: C follows
        { 3, 3, 2, "B" },   // C (last) current: B
        { 3, 1, 2, "C" },   // one before the current: the current stays
        { 1, 3, 1, "A" },   // one after it: the current stays
    };

    for (auto& c : cases)
    {
        collection.reset();
        for (auto* name : { "A", "B", "C" })
            collection.addSetlist (name);
        collection.selectSetlist (c.removed);

        SetlistPanel panel (context);
        collection.selectSetlist (c.current);
        panel.cbSetlists.setSelectedId (c.removed + 1, juce::dontSendNotification);

        DialogService::ScopedHandler answers (0);
        panel.removeSetlist();

        ASSERT_EQ (answers.getRequests().size(), 1u);
        EXPECT_EQ (answers.getRequests()[0].message, "Are you sure you want to remove the current setlist?");
        EXPECT_EQ (collection.getNumSetlists(), 3);
        EXPECT_EQ (collection.getCurrentSetlistIndex(), c.expectedIndex) << c.current << " " << c.removed;
        EXPECT_EQ (collection.getCurrentSetlist()->getName(), c.expectedName) << c.current << " " << c.removed;
    }

    // "All Songs" (or nothing chosen) is refused; Cancel keeps the setlist.
    SetlistPanel panel (context);
    panel.cbSetlists.setSelectedId (1, juce::dontSendNotification);
    {
        DialogService::ScopedHandler answers (0);
        panel.removeSetlist();
        ASSERT_EQ (answers.getRequests().size(), 1u);
        EXPECT_EQ (answers.getRequests()[0].title, "Error");
        EXPECT_EQ (answers.getRequests()[0].message, "You cannot delete the 'All Songs' list!");
    }
    panel.cbSetlists.setSelectedId (2, juce::dontSendNotification);
    {
        DialogService::ScopedHandler answers (1);
        panel.removeSetlist();
    }
    EXPECT_EQ (collection.getNumSetlists(), 3);
}

TEST_F (SetlistPanelFixture, SetlistPromptsRefuseUnchangedTextsExceptTheDuplicate)
{
    SetlistPanel panel (context);
    auto typed = [] (const char* text)
    {
        return [text] (DialogService::Request& r)
        {
            if (! r.fields.empty() && text != nullptr)
                r.fields[0].text = text;
            return 0;
        };
    };

    { DialogService::ScopedHandler a (typed (nullptr)); panel.addSetlist(); }
    EXPECT_EQ (collection.getNumSetlists(), 1);

    // Duplicating and renaming "All Songs" is refused.
    { DialogService::ScopedHandler a (0); panel.duplicateSetlist(); ASSERT_EQ (a.getRequests().size(), 1u);
      EXPECT_EQ (a.getRequests()[0].message, "You cannot duplicate the 'All Songs' list!"); }
    { DialogService::ScopedHandler a (0); panel.renameSetlist(); ASSERT_EQ (a.getRequests().size(), 1u);
      EXPECT_EQ (a.getRequests()[0].title, "Error"); }

    { DialogService::ScopedHandler a (typed ("Friday")); panel.addSetlist(); }
    ASSERT_EQ (collection.getNumSetlists(), 2);
    EXPECT_EQ (collection.getCurrentSetlist()->getName(), "Friday");

    // The duplicate takes its proposal unchanged.
    { DialogService::ScopedHandler a (typed (nullptr)); panel.duplicateSetlist();
      EXPECT_EQ (a.getRequests()[0].fields[0].text, "Friday Copy"); }
    ASSERT_EQ (collection.getNumSetlists(), 3);
    EXPECT_EQ (collection.getCurrentSetlist()->getName(), "Friday Copy");

    // Renaming to its own name changes nothing; another name is made unique.
    { DialogService::ScopedHandler a (typed (nullptr)); panel.renameSetlist(); }
    EXPECT_EQ (collection.getCurrentSetlist()->getName(), "Friday Copy");
    { DialogService::ScopedHandler a (typed ("Friday")); panel.renameSetlist(); }
    EXPECT_EQ (collection.getCurrentSetlist()->getName(), "Friday 1");
}

TEST_F (SetlistPanelFixture, SongAndPartCommandsAskAndRefuse)
{
    addSongs ({ "Solo" });
    auto* gigList = collection.addSetlist ("Gig");
    gigList->addSong (all().getSong (0), false);
    SetlistPanel panel (context);

    // Parts: an unchanged name adds nothing, an emptied one adds a nameless part.
    auto* song = all().getSong (0);
    { DialogService::ScopedHandler a (0); panel.addSongPart(); }
    EXPECT_EQ (song->getNumParts(), 3);
    { DialogService::ScopedHandler a ([] (DialogService::Request& r) { r.fields[0].text = {}; return 0; }); panel.addSongPart(); }
    ASSERT_EQ (song->getNumParts(), 4);
    EXPECT_EQ (song->getPart (3)->getName(), "");
    EXPECT_EQ (song->getCurrentPartIndex(), 3);

    { DialogService::ScopedHandler a (1); panel.removeSongPart(); }
    EXPECT_EQ (song->getNumParts(), 4);
    { DialogService::ScopedHandler a (0); panel.removeSongPart(); panel.removeSongPart(); panel.removeSongPart(); }
    EXPECT_EQ (song->getNumParts(), 1);
    {
        DialogService::ScopedHandler a (0);
        panel.removeSongPart();
        ASSERT_EQ (a.getRequests().size(), 1u);
        EXPECT_EQ (a.getRequests()[0].title, "Removal not possible");
        EXPECT_EQ (a.getRequests()[0].message, "There must always be at least one song part.");
    }

    // Removing from a setlist keeps the song; from "All Songs" deletes it everywhere.
    {
        DialogService::ScopedHandler a (0);
        panel.removeSong (song, false);
        EXPECT_EQ (a.getRequests()[0].message, "Are you sure you want to remove this song from this setlist?");
    }
    EXPECT_EQ (gigList->getNumSongs(), 0);
    EXPECT_EQ (all().getNumSongs(), 1);

    gigList->addSong (song, false);
    collection.selectSetlist (0);
    {
        DialogService::ScopedHandler a (0);
        panel.removeSong (all().getSong (0), false);
        EXPECT_EQ (a.getRequests()[0].message, "Are you sure you want to permanently delete this song from all setlists?");
    }
    EXPECT_EQ (all().getNumSongs(), 0);
    EXPECT_EQ (gigList->getNumSongs(), 0);
}

TEST_F (SetlistPanelFixture, ANewSongWithoutAValidNameLeavesNoTrace)
{
    auto* gigList = collection.addSetlist ("Gig");
    SetlistPanel panel (context);

    struct Case { const char* typed; int button; bool kept; const char* missingNameBox; };
    const Case cases[] = {
        { "Anthem", 1, false, nullptr },           // Cancel
        { "   ", 0, false, "Missing name" },       // blank: the name check refuses, then Cancel
        { "<new song>", 0, false, "Missing name" },
        { " Anthem ", 0, true, nullptr },
    };

    for (auto& c : cases)
    {
        bool sawProperties = false;
        juce::StringArray titles;
        DialogService::ScopedHandler answers ([&] (DialogService::Request& r)
        {
            titles.add (r.title);
            if (r.title == "Song Properties")
            {
                if (sawProperties)
                    return 1;    // the blank name was refused: give up
                sawProperties = true;
                EXPECT_EQ (r.fields[0].text, "");
                r.fields[0].text = c.typed;
                return c.button;
            }
            return 0;
        });

        panel.createNewSong();
        EXPECT_EQ (all().getNumSongs(), c.kept ? 1 : 0) << c.typed;
        EXPECT_EQ (gigList->getNumSongs(), c.kept ? 1 : 0) << c.typed;
        if (c.missingNameBox != nullptr)
        {
            EXPECT_TRUE (titles.contains (c.missingNameBox) || titles.contains ("Error")) << c.typed << ": " << titles.joinIntoString (",");
        }
    }

    EXPECT_EQ (all().getSong (0)->getName(), " Anthem ");
}

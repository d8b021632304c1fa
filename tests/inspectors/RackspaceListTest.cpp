// The rackspace list: its number texts, the tree built from a gig and what its rows do,
// moves by drag and drop, the add and remove questions (acting on what they named even
// when a program change switched meanwhile), the two properties dialogs and the pane.

#include "RackspaceListFixture.h"
#include "../ui/UiTestSupport.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/GigManager.h"
#include "engine/ProgramChangeMap.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/PresetProperties.h"
#include "inspectors/BaseRackSpaceTreeItem.h"
#include "inspectors/RackSpaceTreeNumbers.h"
#include "inspectors/RackSpacesTreeView.h"
#include "inspectors/RackspaceListCommands.h"
#include "inspectors/RackspaceProperties.h"
#include "inspectors/RacksAndVariations.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/MultiFieldQueryDialog.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;
using Field = DialogService::Field;

/** A dialog's content on the window background, as its dialog window shows it. */
void saveDialogScreenshot (juce::Component& content, const char* name)
{
    struct Backing : public juce::Component
    {
        void paint (juce::Graphics& g) override   { g.fillAll (KVModalDialogWindow::getDialogBackground()); }
    } backing;
    backing.setSize (content.getWidth(), content.getHeight());
    backing.addAndMakeVisible (content);
    pump (30);
    kvtest::saveScreenshot (backing, name);
    backing.removeChildComponent (&content);
}

DialogService::Field* field (DialogService::Request& request, const char* label)
{
    for (auto& f : request.fields)
        if (f.label == label)
            return &f;

    return nullptr;
}
} // namespace

//==============================================================================
TEST (RackSpaceTreeNumbers, RackspaceAndVariationTexts)
{
    ProgramChangeMap map;
    map.assign (1, 0, 5);                 // rackspace 1: program 5, then program 9 in bank 130
    map.assign (1, 1, 9 + 256 * 130);
    map.assign (2, 0, 3);                 // rackspace 2 owns program 3, so rackspace 3 shows "-"
    map.assign (4, 1, 0 + 256 * 130);     // a single number with a bank

    struct Case { int index; bool zero; const char* number; int bank; };
    const Case cases[] = {
        { 0, false, "1", 0 },     { 0, true, "0", 0 },       // the automatic mapping
        { 1, false, "*6", 0 },    { 1, true, "*5", 0 },      // first entry, "*" for more than one
        { 2, false, "4", 0 },
        { 3, false, "-", 0 },     { 3, true, "-", 0 },       // program 3 selects rackspace 2 now
        { 4, false, "1", 130 },
        { 127, false, "128", 0 }, { 128, false, "", 0 },     // the automatic mapping ends at 127
    };

    for (auto& c : cases)
    {
        const auto row = RackSpaceTreeNumbers::forRackspace (map, c.index, c.zero);
        EXPECT_EQ (row.number, c.number) << c.index << (c.zero ? " zero-based" : "");
        EXPECT_EQ (row.bank, c.bank) << c.index;
    }

    EXPECT_EQ (RackSpaceTreeNumbers::bankText (130), "1:2");
    EXPECT_EQ (RackSpaceTreeNumbers::bankText (0), "");

    int program = 0, bank = 0;
    const auto entries = map.getEntriesOfRackspace (1);
    RackSpaceTreeNumbers::findVariationNumber (entries, 1, program, bank);
    EXPECT_EQ (program, 9);
    EXPECT_EQ (bank, 130);
    RackSpaceTreeNumbers::findVariationNumber (entries, 2, program, bank);
    EXPECT_EQ (program, -1);
    EXPECT_EQ (bank, 0);

    EXPECT_EQ (RackSpaceTreeNumbers::forVariation (0, 0, false).number, "1");
    EXPECT_EQ (RackSpaceTreeNumbers::forVariation (0, 0, true).number, "0");
    EXPECT_EQ (RackSpaceTreeNumbers::forVariation (-1, 0, false).number, "");
}

TEST (RackSpaceTreeNumbers, IndexAfterAMove)
{
    struct Case { int index, from, to, expected; };
    const Case cases[] = {
        { 0, 0, 2, 2 }, { 1, 0, 2, 0 }, { 2, 0, 2, 1 }, { 3, 0, 2, 3 },   // down: those between move up
        { 2, 2, 0, 0 }, { 0, 2, 0, 1 }, { 1, 2, 0, 2 }, { 3, 2, 0, 3 },   // up: those between move down
        { 1, 1, 1, 1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (RackSpaceTreeNumbers::indexAfterMove (c.index, c.from, c.to), c.expected)
            << c.index << " " << c.from << "->" << c.to;
}

//==============================================================================
TEST_F (RackspaceListFixture, TheTreeFollowsTheGigAndItsRowHeights)
{
    RackSpacesTreeView tree (context, false);
    tree.setSize (300, 400);
    EXPECT_EQ (tree.getRootItem()->getNumSubItems(), 0);   // empty until told

    makeGig ({ { "V1", "V2" }, { "W1", "W2", "W3" }, { "X1" } });
    EXPECT_EQ (rowTexts (tree).joinIntoString ("|"), "0 open [0*] [1]|1 [0] [1] [2]|2 [0]");

    // A switch made elsewhere (MIDI, OSC, keys) announces itself and the tree follows.
    env.gig->switchToRackspace (1, 2, true, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return rowTexts (tree)[1] == "1 open [0] [1] [2*]"; }));
    EXPECT_EQ (rowTexts (tree)[0], "0 [0] [1]");

    // Row heights come from the options, kept within 12..48.
    auto* rackRow = tree.getRootItem()->getSubItem (0);
    auto* variationRow = tree.getRootItem()->getSubItem (1)->getSubItem (0);
    EXPECT_EQ (rackRow->getItemHeight(), 24);
    env.options.setValue (OptionKeys::rackspaceTreeHeight, 40);
    env.options.setValue (OptionKeys::variationTreeHeight, 400);
    EXPECT_EQ (rackRow->getItemHeight(), 40);
    EXPECT_EQ (variationRow->getItemHeight(), 48);
    env.options.setValue (OptionKeys::variationTreeHeight, 3);
    EXPECT_EQ (variationRow->getItemHeight(), 12);

    // A permanent number shows on the rackspace row at once after the rebuild.
    env.gig->assignProgramChange (2, 0, 9, 130, false);
    ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<PresetTreeViewItem*> (tree.getRootItem()->getSubItem (2)->getSubItem (0))->programNumber == 9; }));
    EXPECT_EQ (dynamic_cast<PresetTreeViewItem*> (tree.getRootItem()->getSubItem (2)->getSubItem (0))->bankNumber, 130);

    // A chooser with a filter lists the matching rackspaces, the first one chosen.
    RackSpacesTreeView chooser (context, true);
    rack (2)->setName ("My RACKspace");
    chooser.refreshTree ("rack");
    EXPECT_EQ (rowTexts (chooser).joinIntoString ("|"), "2 open [0*]");
    chooser.refreshTree ("nothing like it");
    EXPECT_EQ (chooser.getRootItem()->getNumSubItems(), 0);
}

TEST_F (RackspaceListFixture, ClickingRowsSwitches)
{
    makeGig ({ { "V1", "V2" }, { "W1", "W2" } });
    RackSpacesTreeView tree (context, false);
    tree.setSize (300, 400);
    tree.refreshTree ({});

    // A rackspace row switches to that rackspace, which keeps its variation.
    rack (1)->variations().setCurrentVariationIndex (1);
    tree.getRootItem()->getSubItem (1)->setSelected (true, true, juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return env.gig->getCurrentRackspaceIndex() == 1; }));
    EXPECT_EQ (rack (1)->variations().getCurrentVariationIndex(), 1);

    // A variation row of another rackspace changes that rackspace's variation only.
    ASSERT_TRUE (pumpUntil ([&] { return rowTexts (tree)[1] == "1 open [0] [1*]"; }));
    tree.getRootItem()->getSubItem (0)->getSubItem (1)->setSelected (true, true, juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return rack (0)->variations().getCurrentVariationIndex() == 1; }));
    EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 1);

    // A variation row of the current rackspace switches its variation.
    ASSERT_TRUE (pumpUntil ([&] { return tree.getRootItem()->getNumSubItems() == 2 && tree.getRootItem()->getSubItem (1)->isOpen(); }));
    tree.getRootItem()->getSubItem (1)->getSubItem (0)->setSelected (true, true, juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return rack (1)->variations().getCurrentVariationIndex() == 0; }));
}

TEST_F (RackspaceListFixture, InSetlistModeAClickGoesToTheSongPartUnlessTheSongIsLocked)
{
    makeGig ({ { "V1", "V2" }, { "W1", "W2" }, { "X1" } });
    SetlistCollection setlists { env.context(), "Song", "Setlist" };
    auto* song = setlists.getAllSongsList()->addNewSong ("Opener");
    song->addPart ("Verse");
    setlists.getAllSongsList()->selectSong (0, 0);
    auto* part = song->getCurrentSongPart();
    ASSERT_NE (part, nullptr);
    part->rackspaceIndex = 0;
    part->variationIndex = 0;
    useSetlists (&setlists, true);

    kvtest::catalogueLookAndFeel();
    RacksAndVariations pane (context);
    uitest::DesktopHost host (pane, 300, 400);
    pane.setSize (300, 400);
    auto& tree = pane.getTree();
    tree.refreshTree ({});
    auto row = [&tree] (int r) { return tree.getRootItem()->getSubItem (r); };

    // Unlocked: the rackspace row switches and the current part takes it with the
    // rackspace's variation; a variation row then changes both again.
    rack (1)->variations().setCurrentVariationIndex (1);
    row (1)->setSelected (true, true, juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return env.gig->getCurrentRackspaceIndex() == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return part->rackspaceIndex == 1; }));
    EXPECT_EQ (part->variationIndex, 1);

    ASSERT_TRUE (pumpUntil ([&] { return rowTexts (tree)[1] == "1 open [0] [1*]"; }));
    row (1)->getSubItem (0)->setSelected (true, true, juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&] { return rack (1)->variations().getCurrentVariationIndex() == 0 && part->variationIndex == 0; }));
    EXPECT_EQ (part->rackspaceIndex, 1);

    // Locked: neither the gig nor the part changes, the row is deselected, the views
    // are told to show the real current rackspace, and the notice lies over the tree.
    song->setLocked (true);
    ASSERT_TRUE (song->locked);
    tree.selectionLocked = true;
    bool switchedAnnounced = false;
    bus->subscribe (NotificationNames::rackSpaceSwitched, &tree, [&switchedAnnounced] { switchedAnnounced = true; });
    ASSERT_TRUE (pumpUntil ([&] { return tree.getRootItem()->getNumSubItems() == 3 && row (1)->isOpen(); }));

    for (int r : { 2, 0 })
    {
        switchedAnnounced = false;
        auto* clicked = r == 2 ? row (2) : row (1)->getSubItem (1);
        clicked->setSelected (true, true, juce::sendNotification);
        EXPECT_FALSE (clicked->isSelected()) << r;
        EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating()) << "the notice fades over the tree";

        if (r == 2)
        {
            pump (30);
            kvtest::saveScreenshot (pane, "rackspace-list-pane-locked");
        }

        EXPECT_TRUE (pumpUntil ([&] { return switchedAnnounced; })) << r;
        pump (50);
        EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 1) << r;
        EXPECT_EQ (rack (1)->variations().getCurrentVariationIndex(), 0) << r;
        EXPECT_EQ (part->rackspaceIndex, 1) << r;
        EXPECT_EQ (part->variationIndex, 0) << r;
    }

    bus->unsubscribeAll (&tree);
}

TEST_F (RackspaceListFixture, DropsMoveRackspacesAndVariationsWithTheirNumbers)
{
    makeGig ({ { "V1" }, { "W1" }, { "X1", "X2", "X3" } });
    env.gig->assignProgramChange (0, 0, 10, 0, true);
    env.gig->assignProgramChange (2, 0, 20, 0, true);
    env.gig->assignProgramChange (2, 2, 22, 0, true);
    env.gig->switchToRackspace (2, 1, false, nullptr);
    pump (30);

    RackSpacesTreeView tree (context, false);
    tree.setSize (300, 400);
    tree.refreshTree ({});
    auto* root = tree.getRootItem();

    // Rackspace C (current) moves to the top: it stays current and keeps its numbers.
    EXPECT_TRUE (tree.dropOnto (root->getSubItem (2), root->getSubItem (0)));
    EXPECT_EQ (rack (0)->getName(), "C");
    EXPECT_EQ (rack (1)->getName(), "A");
    EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 0);
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 2), 22);
    EXPECT_EQ (env.gig->getProgramChangeForVariation (1, 0), 10);

    // Variation 0 of C moves to position 2; the current one (X2) stays current.
    root = tree.getRootItem();
    auto* c = root->getSubItem (0);
    EXPECT_TRUE (tree.dropOnto (c->getSubItem (0), c->getSubItem (2)));
    EXPECT_EQ (rack (0)->variations().getVariationName (0), "X2");
    EXPECT_EQ (rack (0)->variations().getVariationName (2), "X1");
    EXPECT_EQ (rack (0)->variations().getCurrentVariationIndex(), 0);
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 2), 20);
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 1), 22);

    // A variation never moves into another rackspace, nor onto a rackspace row.
    root = tree.getRootItem();
    EXPECT_FALSE (tree.dropOnto (root->getSubItem (0)->getSubItem (0), root->getSubItem (1)->getSubItem (0)));
    EXPECT_FALSE (tree.dropOnto (root->getSubItem (0)->getSubItem (0), root->getSubItem (1)));
    EXPECT_EQ (rack (1)->variations().getNumVariations(), 1);
}

//==============================================================================
TEST_F (RackspaceListFixture, RemovalActsOnWhatTheQuestionNamed)
{
    makeGig ({ { "V1", "V2" }, { "W1" }, { "X1" } });

    // While the question is open a program change switches to C: B is still the one removed.
    env.gig->switchToRackspace (1, -1, false, nullptr);
    {
        DialogService::ScopedHandler answers ([this] (DialogService::Request& r)
        {
            env.gig->switchToRackspace (2, -1, false, nullptr);
            return r.title == "Delete rackspace?" ? 0 : 1;
        });
        RackspaceListCommands::removeRackspaceWithConfirmation (context);
        ASSERT_EQ (answers.getRequests().size(), 1u);
        EXPECT_EQ (answers.getRequests()[0].message, "Are you sure you want to remove 'B' ?");
        EXPECT_EQ (answers.getRequests()[0].buttons.joinIntoString ("|"), "Yes|No");
    }
    ASSERT_EQ (env.gig->getNumRackspaces(), 2);
    EXPECT_EQ (rack (0)->getName(), "A");
    EXPECT_EQ (rack (1)->getName(), "C");

    // The variation named is removed though the current variation changed meanwhile.
    env.gig->switchToRackspace (0, 1, false, nullptr);
    {
        DialogService::ScopedHandler answers ([this] (DialogService::Request&)
        {
            rack (0)->variations().switchToVariation (0, false, false, nullptr);
            return 0;
        });
        RackspaceListCommands::removeVariationWithConfirmation (context);
        EXPECT_EQ (answers.getRequests()[0].message, "Are you sure you want to remove 'V2' ?");
    }
    ASSERT_EQ (rack (0)->variations().getNumVariations(), 1);
    EXPECT_EQ (rack (0)->variations().getVariationName (0), "V1");

    // The only variation: refused after "Yes".
    {
        DialogService::ScopedHandler answers (0);
        RackspaceListCommands::removeVariationWithConfirmation (context);
        ASSERT_EQ (answers.getRequests().size(), 2u);
        EXPECT_EQ (answers.getRequests()[1].title, "Cannot delete the selected variation");
        EXPECT_EQ (answers.getRequests()[1].message, "You must have at least one variation in a rackspace.");
    }

    // "No" removes nothing; the last rackspace is never removed.
    {
        DialogService::ScopedHandler answers (1);
        RackspaceListCommands::removeRackspaceWithConfirmation (context);
    }
    EXPECT_EQ (env.gig->getNumRackspaces(), 2);
    env.gig->deleteRackspace (1);
    {
        DialogService::ScopedHandler answers (0);
        RackspaceListCommands::removeRackspaceWithConfirmation (context);
        ASSERT_EQ (answers.getRequests().size(), 1u);
        EXPECT_EQ (answers.getRequests()[0].title, "Unable to remove rackspace");
    }
    EXPECT_EQ (env.gig->getNumRackspaces(), 1);
}

TEST_F (RackspaceListFixture, AddedThingsGoAgainWhenTheirDialogIsCancelled)
{
    makeGig ({ { "Variation", "Variation 1" }, { "W1" } });

    // A new rackspace, cancelled while a program change switched back to A: the new one goes.
    {
        DialogService::ScopedHandler answers ([this] (DialogService::Request&)
        {
            env.gig->switchToRackspace (0, -1, false, nullptr);
            return 1;
        });
        RackspaceListCommands::addNewRackspaceInteractive (context, nullptr);
        EXPECT_EQ (answers.getRequests()[0].title, "Rackspace Properties");
        EXPECT_EQ (field (const_cast<DialogService::Request&> (answers.getRequests()[0]), "Name")->text, "Rackspace");
    }
    ASSERT_EQ (env.gig->getNumRackspaces(), 2);
    EXPECT_EQ (rack (1)->getName(), "B");

    // Confirmed (the window closed), it stays under the gig's name.
    {
        DialogService::ScopedHandler answers (DialogService::dismissed);
        RackspaceListCommands::addNewRackspaceInteractive (context, nullptr);
    }
    ASSERT_EQ (env.gig->getNumRackspaces(), 3);
    EXPECT_EQ (rack (2)->getName(), "Rackspace");
    EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 2);

    // A new variation gets a free name; cancelled, it goes and the last one is current.
    env.gig->switchToRackspace (0, 0, false, nullptr);
    {
        DialogService::ScopedHandler answers (1);
        RackspaceListCommands::addNewVariationInteractive (context, nullptr);
        EXPECT_EQ (field (const_cast<DialogService::Request&> (answers.getRequests()[0]), "Name")->text, "Variation 2");
    }
    EXPECT_EQ (rack (0)->variations().getNumVariations(), 2);
    EXPECT_EQ (rack (0)->variations().getCurrentVariationIndex(), 1);

    // Confirmed with a new name and number.
    {
        DialogService::ScopedHandler answers ([] (DialogService::Request& r)
        {
            if (r.title != "Variation Properties")
                return 0;

            field (r, "Name")->text = "Solo";
            field (r, "Assign a permanent program change number")->state = true;
            field (r, "PC #")->text = "12";
            return 0;
        });
        RackspaceListCommands::addNewVariationInteractive (context, nullptr);
    }
    ASSERT_EQ (rack (0)->variations().getNumVariations(), 3);
    EXPECT_EQ (rack (0)->variations().getVariationName (2), "Solo");
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 2), 11);
}

//==============================================================================
TEST_F (RackspaceListFixture, RackspacePropertiesNameRulesAndValues)
{
    makeGig ({ { "V" }, { "W" }, { "X" } });
    rack (1)->setName ("Piano_3");
    rack (2)->setName ("Organ");

    struct Case { const char* typed; const char* stored; };
    const Case cases[] = {
        { "Piano_3", "Piano_1" },      // another's exact name: its stem and the next number
        { "  ", "Rackspace" },         // blank
        { "ORGAN", "ORGAN" },          // a change of case only is stored as typed
        { "Strings ", "Strings" },     // trimmed
    };

    for (auto& c : cases)
    {
        RackspaceProperties dialog (context, 2);
        dialog.edtName.setText (c.typed, false);
        ASSERT_TRUE (dialog.applyValues());
        EXPECT_EQ (rack (2)->getName(), c.stored) << c.typed;
    }

    // The values, a tempo out of range dropped, the play head following the override.
    {
        DialogService::ScopedHandler answers ([] (DialogService::Request& r)
        {
            field (r, "Override global tempo and time signature")->state = true;
            field (r, "Tempo")->text = "700";
            field (r, "Beats per bar")->text = "7";
            field (r, "Beat unit")->text = "8";
            field (r, "Output Fading")->text = "4.2";
            field (r, "Input Muting")->text = "0.5";
            field (r, "MIDI Holdover")->state = true;
            field (r, "Sync tempo with external MIDI clock")->state = true;
            return 0;
        });
        rack (0)->getSettings().bpm = 99.0f;
        EXPECT_TRUE (RackspaceListCommands::showRackspacePropertiesDialog (context, nullptr, rack (0)));
    }
    auto* r = rack (0);
    EXPECT_FLOAT_EQ (r->getSettings().bpm, 99.0f);
    EXPECT_EQ (r->getSettings().timeNum, 7);
    EXPECT_EQ (r->getSettings().timeDen, 8);
    EXPECT_TRUE (r->getSettings().resetTimeInfo);
    EXPECT_TRUE (r->getSettings().syncClock);
    EXPECT_TRUE (r->getSettings().useHoldover);
    EXPECT_NEAR (r->getSettings().maxDeactivationTime, 4.2f, 1e-5);
    EXPECT_NEAR (r->getSettings().maxDeactivationTimeIn, 0.5f, 1e-5);
    EXPECT_TRUE (env.gig->playHead.midiClockSync.load());
    EXPECT_EQ (env.gig->playHead.getTimeSigNumerator(), 7);
    EXPECT_EQ (env.gig->playHead.getTimeSigDenominator(), 8);

    // The dialog shows the seconds with one decimal; Cancel writes nothing.
    RackspaceProperties dialog (context, 0);
    EXPECT_EQ (dialog.lblDeactivationTimeoutText.getText(), "4.2s");
    dialog.sliderRackspaceDeactivationTimeoutIn.setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (dialog.lblDeactivationTimeoutTextIn.getText(), "10.0s");
    {
        DialogService::ScopedHandler answers (1);
        EXPECT_FALSE (RackspaceListCommands::showRackspacePropertiesDialog (context, nullptr, rack (0)));
    }
    EXPECT_NEAR (rack (0)->getSettings().maxDeactivationTimeIn, 0.5f, 1e-5);

    // OK with the rackspace gone leaves the dialog open.
    RackspaceProperties orphan (context, 7);
    EXPECT_FALSE (orphan.applyValues());
}

TEST_F (RackspaceListFixture, VariationPropertiesNumberDecisions)
{
    makeGig ({ { "V1", "V2" }, { "W1" }, { "X1" }, { "Y1" } });
    env.gig->assignProgramChange (1, 0, 40, 0, true);   // B:W1 owns program 40 (shown 41)

    auto answerNumber = [] (const char* program, const char* msb, const char* lsb, int okAnswer = 0)
    {
        return [=] (DialogService::Request& r)
        {
            if (r.title != "Variation Properties")
                return okAnswer == 0 ? 0 : 1;

            field (r, "Assign a permanent program change number")->state = true;
            field (r, "PC #")->text = program;
            field (r, "MSB")->text = msb;
            field (r, "LSB")->text = lsb;
            return 0;
        };
    };

    // Free number with a bank: assigned, number = program + 256 x (MSB x 128 + LSB).
    {
        DialogService::ScopedHandler answers (answerNumber ("5", "1", "2"));
        EXPECT_TRUE (RackspaceListCommands::showVariationPropertiesDialog (context, nullptr, 0, 1));
    }
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 1), 4 + 256 * 130);

    // The dialog shows it again as it was typed.
    {
        PresetProperties shown (context, 1, 0);
        EXPECT_TRUE (shown.toggleUsePC.getToggleState());
        EXPECT_EQ (shown.sliderPCNumber.getText() + " " + shown.sliderBankNumberMSB.getText() + " " + shown.sliderBankNumberLSB.getText(), "5 1 2");
        PresetProperties none (context, 0, 0);
        EXPECT_FALSE (none.toggleUsePC.getToggleState());
        EXPECT_FALSE (none.sliderPCNumber.isEnabled());
        EXPECT_EQ (none.sliderPCNumber.getText(), "1");
    }

    // Owned by another variation: the conflict box, nothing assigned, the dialog stays
    // open (asked again until cancelled); the rename made by OK stays.
    {
        int rounds = 0;
        DialogService::ScopedHandler answers ([&rounds] (DialogService::Request& r)
        {
            if (r.title != "Variation Properties")
                return 0;

            field (r, "Name")->text = "Lead";
            field (r, "Assign a permanent program change number")->state = true;
            field (r, "PC #")->text = "41";
            return ++rounds == 1 ? 0 : 1;
        });
        EXPECT_FALSE (RackspaceListCommands::showVariationPropertiesDialog (context, nullptr, 0, 0));
        ASSERT_EQ (answers.getRequests().size(), 3u);
        EXPECT_EQ (answers.getRequests()[1].title, "Assignment conflict");
        EXPECT_EQ (answers.getRequests()[1].message,
                   "Program Change 41 is assigned to\n\"B : W1\"\n\nPlease select a different Program Change");
    }
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 0), -1);
    EXPECT_EQ (rack (0)->variations().getVariationName (0), "Lead");

    // Program 2 (shown 3) reaches rackspace D (index 2... here C) through the automatic mapping: asked first.
    for (int answer : { 1, 0 })
    {
        DialogService::ScopedHandler answers ([answer, rounds = 0] (DialogService::Request& r) mutable
        {
            if (r.title == "Please confirm?")
                return answer;

            if (r.title != "Variation Properties")
                return 0;

            field (r, "Assign a permanent program change number")->state = true;
            field (r, "PC #")->text = "3";
            field (r, "MSB")->text = "0";
            field (r, "LSB")->text = "0";
            return ++rounds == 1 ? 0 : 1;
        });
        const bool confirmed = RackspaceListCommands::showVariationPropertiesDialog (context, nullptr, 0, 0);
        EXPECT_EQ (answers.getRequests()[1].title, "Please confirm?");
        EXPECT_EQ (answers.getRequests()[1].message,
                   "Program number 3 is automatically assigned to:\n\"C\"\n\n"
                   "Assigning this PC message here will override the automatic mapping to that Rackspace.\n"
                   "Are you sure you want to do this?");
        EXPECT_EQ (confirmed, answer == 0);
        EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 0), answer == 0 ? 2 : -1);
    }

    // Its own rackspace's automatic number, and the number it owns already: no question.
    struct Case { int rackspace, variation; const char* program; int expected; };
    const Case cases[] = {
        { 3, 0, "4", 3 },     // D's own automatic program
        { 0, 0, "3", 2 },     // unchanged
    };

    for (auto& c : cases)
    {
        DialogService::ScopedHandler answers (answerNumber (c.program, "0", "0"));
        EXPECT_TRUE (RackspaceListCommands::showVariationPropertiesDialog (context, nullptr, c.rackspace, c.variation));
        EXPECT_EQ (answers.getRequests().size(), 1u) << c.program;
        EXPECT_EQ (env.gig->getProgramChangeForVariation (c.rackspace, c.variation), c.expected);
    }

    // Switched off: removed. 128 is refused when programs count from 0.
    {
        DialogService::ScopedHandler answers ([] (DialogService::Request& r)
        {
            if (r.title != "Variation Properties")
                return 0;

            field (r, "Assign a permanent program change number")->state = false;
            return 0;
        });
        EXPECT_TRUE (RackspaceListCommands::showVariationPropertiesDialog (context, nullptr, 0, 0));
    }
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 0), -1);

    env.options.setValue (OptionKeys::zeroBasedPC, true);
    PresetProperties zero (context, 1, 0);
    EXPECT_EQ (zero.sliderPCNumber.getText(), "4");
    auto request = zero.describe();
    field (request, "PC #")->text = "128";
    zero.takeAnswer (request);
    EXPECT_EQ (zero.sliderPCNumber.getText(), "4");
    field (request, "PC #")->text = "0";
    zero.takeAnswer (request);
    EXPECT_EQ (zero.sliderPCNumber.getText(), "0");
}

TEST_F (RackspaceListFixture, AfterTheEditsTheGigSavesReopensAndSavesTheSameBytes)
{
    makeGig ({ { "V1", "V2" }, { "W1" } });
    ASSERT_TRUE (env.gig->loadFromXml (*env.gig->createXml (false), false));   // as if opened from a file
    pump (30);
    {
        DialogService::ScopedHandler answers ([] (DialogService::Request& r)
        {
            if (r.title != "Variation Properties")
                return 0;

            field (r, "Assign a permanent program change number")->state = true;
            field (r, "PC #")->text = "20";
            field (r, "LSB")->text = "3";
            return 0;
        });
        RackspaceListCommands::showVariationPropertiesDialog (context, nullptr, 1, 0);
    }
    {
        DialogService::ScopedHandler answers ([] (DialogService::Request& r)
        {
            field (r, "Name")->text = "Strings";
            field (r, "Tempo")->text = "96.5";
            return 0;
        });
        RackspaceListCommands::showRackspacePropertiesDialog (context, nullptr, rack (0));
    }

    RackSpacesTreeView tree (context, false);
    tree.refreshTree ({});
    tree.dropOnto (tree.getRootItem()->getSubItem (1), tree.getRootItem()->getSubItem (0));

    auto first = env.gig->createXml (false);
    const auto text = first->toString();
    EXPECT_TRUE (text.contains ("pcNumber=\"" + juce::String (19 + 256 * 3) + "\""));
    ASSERT_TRUE (env.gig->loadFromXml (*first, false));
    pump (30);
    EXPECT_EQ (rack (0)->getName(), "B");
    EXPECT_EQ (rack (1)->getName(), "Strings");
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 0), 19 + 256 * 3);
    const auto second = env.gig->createXml (false)->toString();
    EXPECT_TRUE (second == text);

    if (second != text)   // the first differing line, not the whole gig
    {
        auto a = juce::StringArray::fromLines (text), b = juce::StringArray::fromLines (second);
        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            if (a[i] != b[i])
            {
                ADD_FAILURE() << "line " << i << ": " << a[i].substring (0, 150) << " / " << b[i].substring (0, 150);
                break;
            }
    }
}

//==============================================================================
TEST_F (RackspaceListFixture, ThePaneLayoutGlobalViewAndStatusBar)
{
    kvtest::catalogueLookAndFeel();
    makeGig ({ { "Verse", "Chorus" }, { "Pad" }, { "Lead" } });
    env.gig->assignProgramChange (1, 0, 9, 130, true);
    RacksAndVariations pane (context);
    pane.getTree().refreshTree ({});
    juce::Component& tree = pane.getTree();

    pane.setSize (104, 400);
    EXPECT_EQ (pane.getTitleLabel().getWidth(), 0);
    EXPECT_EQ (tree.getWidth(), 104);
    pane.setSize (300, 400);
    EXPECT_EQ (pane.getTitleLabel().getBounds(), juce::Rectangle<int> (32, 2, 185, 24));
    EXPECT_EQ (tree.getBounds(), juce::Rectangle<int> (0, 28, 300, 372));
    pump (50);   // the tree makes its row components on the message loop
    kvtest::saveScreenshot (pane, "rackspace-list-pane");

    // The global view: on by its message, off by any rackspace switch.
    env.broadcaster.sendActionMessage (NotificationNames::showGlobalRackSpace);
    ASSERT_TRUE (pumpUntil ([&] { return pane.isGlobalViewOn(); }));
    EXPECT_EQ (pane.getTitleLabel().getText(), "GLOBAL RACKSPACE");
    EXPECT_TRUE (env.gig->globalRackspaceSelected);
    kvtest::saveScreenshot (pane, "rackspace-list-pane-global");
    env.broadcaster.sendActionMessage (NotificationNames::rackSpaceSwitched);
    ASSERT_TRUE (pumpUntil ([&] { return ! pane.isGlobalViewOn(); }));
    EXPECT_EQ (pane.getTitleLabel().getText(), "RACKSPACES");
    EXPECT_FALSE (env.gig->globalRackspaceSelected);

    // Predictive loading reports: the bar shows under the tree while it is on.
    EXPECT_FALSE (pane.getStatusBar().isVisible());
    ASSERT_TRUE (env.gig->predictiveLoadingProgress != nullptr);
    env.gig->predictiveLoadingProgress (true, 0.5);
    EXPECT_TRUE (pane.getStatusBar().isVisible());
    EXPECT_EQ (pane.getStatusBar().getBounds(), juce::Rectangle<int> (0, 376, 300, 24));
    EXPECT_EQ (tree.getHeight(), 348);
    kvtest::saveScreenshot (pane, "rackspace-list-pane-predictive");
    env.gig->predictiveLoadingProgress (false, 1.0);
    EXPECT_FALSE (pane.getStatusBar().isVisible());
    EXPECT_EQ (tree.getHeight(), 372);
}

TEST_F (RackspaceListFixture, PropertiesDialogScreenshots)
{
    kvtest::catalogueLookAndFeel();
    makeGig ({ { "Verse", "Chorus" } });
    env.gig->assignProgramChange (0, 1, 4, 130, true);
    rack (0)->getSettings().resetTimeInfo = true;
    RackspaceProperties rackspaceDialog (context, 0);
    saveDialogScreenshot (rackspaceDialog, "rackspace-properties");
    PresetProperties variationDialog (context, 1, 0);
    saveDialogScreenshot (variationDialog, "variation-properties");

    // The conflict box, as OK shows it on screen for a number another variation owns.
    makeGig ({ { "Pad" } });
    PresetProperties conflicting (context, 0, 0);
    auto request = conflicting.describe();
    field (request, "Assign a permanent program change number")->state = true;
    field (request, "PC #")->text = "5";
    field (request, "MSB")->text = "1";
    field (request, "LSB")->text = "2";
    conflicting.takeAnswer (request);

    MultiFieldQueryDialog::installAsDialogPresenter();
    juce::String shownText;
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        // The bank-select warning comes first; the conflict box follows it.
        pump (50);
        const bool conflict = modal.getName() == "Assignment conflict";

        if (conflict)
        {
            kvtest::saveScreenshot (modal, "variation-properties-conflict");
            shownText = modal.getName();
        }

        uitest::findButton (modal, "OK")->triggerClick();
        return conflict;
    });
    EXPECT_FALSE (conflicting.applyValues());
    DialogService::setPresenter (nullptr);
    EXPECT_EQ (shownText, "Assignment conflict");
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 0), -1);
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 1), 4 + 256 * 130);
}

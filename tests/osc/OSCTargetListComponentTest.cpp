// The "OSC Target List" dialog: duplicate names marked while typing and refused on OK,
// what OK stores (manager and options file), Cancel, and the dialog on the (Xvfb) screen.

#include "osc/OSCTargetListComponent.h"
#include "osc/OSCTargetManager.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/UIToolkitServices.h"

#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct TargetList : public ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    OSCTargetManager targets;

    // Fills the rows from the top; the list must not be longer than the dialog has rows.
    void setNames (OSCTargetListComponent& dialog, std::initializer_list<const char*> names)
    {
        int row = 0;
        for (auto* n : names)
            dialog.nameFields[(size_t) row++]->setText (n, true);   // as typed: the check runs from the message loop
        // The text editors post their change notice, so the colours are up to date only after the
        // loop has run.
        kvtest::pump (20);
    }

    // Reads the marks off the fields themselves, one entry per row from the top. On the way it
    // checks that tooltip and colour agree and that an unmarked row has exactly the normal colour,
    // so a third state fails.
    static std::vector<bool> redRows (OSCTargetListComponent& dialog)
    {
        std::vector<bool> red;
        for (auto& name : dialog.nameFields)
        {
            const bool isRed = name->findColour (juce::TextEditor::backgroundColourId) == juce::Colour (OSCTargetListComponent::duplicateNameColour);
            EXPECT_EQ (name->getTooltip(), isRed ? "Duplicate target not allowed" : "");
            if (! isRed)
            {
                EXPECT_EQ (name->findColour (juce::TextEditor::backgroundColourId), juce::Colour (OSCTargetListComponent::normalNameColour));
            }
            red.push_back (isRed);
        }
        return red;
    }

    // Gives an empty string when the option is absent, which the tests read as "nothing was
    // stored".
    juce::String storedOption()
    {
        auto& file = *getAppProperties().getPropertiesFile();
        return file.getValue (OptionKeys::OSC_TARGET_DEFINITION_LIST);
    }
};
} // namespace

TEST_F (TargetList, DuplicateNamesAreMarkedWhileTyping)
{
    // In the row "A", "B", "B", "A", "A" the search starts from the first name and finds its match
    // in the fourth row. These two turn red; the pair of "B" and the last "A" stay unmarked.
    struct Case { std::initializer_list<const char*> names; std::vector<bool> red; const char* why; };
    const Case cases[] = {
        { { "", "Tablet", "", "Tablet", "" },        { false, true, false, true, false },  "rows 2 and 4" },
        { { "", "Tablet", "", "Lights", "" },        { false, false, false, false, false }, "row 4 changed back" },
        { { " Tablet", "Tablet  ", "", "", "" },     { true, true, false, false, false },  "surrounding blanks do not count" },
        { { "Tablet", "tablet", "", "", "" },        { false, false, false, false, false }, "letter case counts" },
        { { "A", "B", "B", "A", "A" },               { true, false, false, true, false },  "the first pair in row order only" },
        { { "  ", "  ", "", "", "" },                { false, false, false, false, false }, "empty names are never duplicates" },
    };

    // One dialog serves all cases in turn, so each case also shows that the marks of the one
    // before are taken back.
    OSCTargetListComponent dialog (targets);

    for (auto& c : cases)
    {
        setNames (dialog, c.names);
        EXPECT_EQ (redRows (dialog), c.red) << c.why;
        // The check must return true exactly when the case expects at least one red row.
        EXPECT_EQ (dialog.checkDuplicateTargetNames(), std::find (c.red.begin(), c.red.end(), true) != c.red.end()) << c.why;
    }
}

TEST_F (TargetList, OpensWithTheStoredSlots)
{
    // Stored with blanks around the name, while the field is expected to show it without them.
    OSCTargetManager::Target lights { "  Lights ", "192.168.1.20", 8000 };
    targets.setTarget (1, lights);
    OSCTargetListComponent dialog (targets);

    EXPECT_EQ (dialog.nameFields[1]->getText(), "Lights");
    EXPECT_EQ (dialog.addressFields[1]->getText(), "192.168.1.20");
    EXPECT_EQ (dialog.portFields[1]->getText(), "8000");

    // An empty slot: no name, no address, port 0; filling marks nothing.
    EXPECT_EQ (dialog.nameFields[0]->getText(), "");
    EXPECT_EQ (dialog.addressFields[0]->getText(), "");
    EXPECT_EQ (dialog.portFields[0]->getText(), "0");
    EXPECT_EQ (redRows (dialog), std::vector<bool> (5, false));
    EXPECT_EQ (dialog.getWidth(), 380);
    EXPECT_EQ (dialog.getHeight(), 260);
}

TEST_F (TargetList, AModalWindowBlocksTheListUnlessItAsksForIt)
{
    auto& services = UIToolkitServices::get();
    // The services are shared by the whole process, so the old function is kept and put back at
    // the end.
    const auto previous = services.isBlockingModalComponentActive;
    services.isBlockingModalComponentActive = [] { return true; };   // the modal Options window is up

    {
        DialogService::ScopedHandler user (1);
        EXPECT_FALSE (showOSCTargetListDialog (targets));
        EXPECT_TRUE (user.getRequests().empty()) << "from elsewhere: nothing over a modal window";
    }
    {
        DialogService::ScopedHandler user (1);
        // The handler answers with Cancel, so the return value says nothing here; what counts is
        // that the dialog was requested at all.
        showOSCTargetListDialog (targets, true);
        ASSERT_EQ (user.getRequests().size(), 1u) << "from the Options window's own button: the list opens over it";
        EXPECT_EQ (user.getRequests()[0].title, "OSC Target List");
    }

    services.isBlockingModalComponentActive = previous;
}

TEST_F (TargetList, OkStoresEverySlotAndCancelOrDuplicatesStoreNothing)
{
    // Fills the last slot, so that the OK part below can show that an emptied name clears it.
    targets.setTarget (4, { "Old", "10.0.0.1", 7000 });
    // The options file is shared with other tests, so a list left there would spoil the checks
    // that nothing was stored.
    getAppProperties().getPropertiesFile()->removeValue (OptionKeys::OSC_TARGET_DEFINITION_LIST);

    // Cancel after edits: nothing changes.
    {
        // The fields come three to a row, name, address and port, so row r starts at index 3 * r:
        // 0 is the first name, 9 the fourth, 12 the fifth. Button 0 is OK and 1 is Cancel.
        DialogService::ScopedHandler user ([] (DialogService::Request& r) { r.fields[0].text = "Tablet"; return 1; });
        EXPECT_FALSE (showOSCTargetListDialog (targets));
        EXPECT_EQ (user.getRequests().at (0).title, "OSC Target List");
        EXPECT_EQ (targets.getTarget (0).name, "");
        EXPECT_EQ (storedOption(), "");
    }

    // Duplicates: the warning box, and nothing is stored.
    {
        DialogService::ScopedHandler user ([] (DialogService::Request& r)
        {
            // The handler also gets the warning box, which is not the list, so the fields are
            // touched only under this title.
            if (r.title == "OSC Target List")
            {
                r.fields[0].text = "Tablet";
                r.fields[9].text = " Tablet";   // row 4
            }
            return 0;
        });
        EXPECT_FALSE (showOSCTargetListDialog (targets));
        // The list and then the warning: under a handler the list is not asked for a second time
        // after the refusal.
        ASSERT_EQ (user.getRequests().size(), 2u);
        EXPECT_EQ (user.getRequests()[1].title, "Duplicate targets");
        EXPECT_EQ (user.getRequests()[1].message, "Multiple targets with the same name are not allowed.");
        EXPECT_EQ (targets.getTarget (0).name, "");
        EXPECT_EQ (storedOption(), "");
    }

    // OK: every slot, trimmed names, the port's leading number, the old slot cleared.
    {
        DialogService::ScopedHandler user ([] (DialogService::Request& r)
        {
            r.fields[0].text = "  Tablet ";
            r.fields[1].text = "192.168.1.10";
            r.fields[2].text = "9000";
            r.fields[6].text = "Lights";
            r.fields[7].text = "10.0.0.7";
            r.fields[8].text = "abc";
            // Only the name is emptied; the address and port fields of this row are left as the
            // dialog filled them.
            r.fields[12].text = "";
            return 0;
        });
        EXPECT_TRUE (showOSCTargetListDialog (targets));
    }

    EXPECT_EQ (targets.getTarget (0).name, "Tablet");
    EXPECT_EQ (targets.getTarget (0).address, "192.168.1.10");
    EXPECT_EQ (targets.getTarget (0).port, 9000);
    EXPECT_EQ (targets.getTarget (2).name, "Lights");
    EXPECT_EQ (targets.getTarget (2).port, 0) << "not a number";
    EXPECT_EQ (targets.getTarget (4).name, "");
    // Empty slots are skipped, so slots 0 and 2 give two neighbouring names.
    EXPECT_EQ (targets.getTargetNames(), juce::StringArray ({ "Tablet", "Lights" }));

    // The options file holds the list in the form it is read back from.
    auto stored = juce::parseXML (storedOption());
    ASSERT_NE (stored, nullptr);
    // Empty slots are written as well, so each target keeps its position when the list is read
    // back.
    EXPECT_EQ (stored->getNumChildElements(), 5);
    OSCTargetManager reread;
    reread.restoreFromXml (*stored);
    // With false the order of attributes must match too, so the round trip has to give the same
    // XML, not just the same values.
    EXPECT_TRUE (reread.createXml()->isEquivalentTo (targets.createXml().get(), false));
}

TEST_F (TargetList, OnScreen)
{
    uitest::SystemLook look;
    MultiFieldQueryDialog::installAsDialogPresenter();
    targets.setTarget (0, { "Tablet", "192.168.1.10", 9000 });
    targets.setTarget (1, { "Lights", "192.168.1.20", 8000 });
    // A manager of its own for the first dialog, so that the two targets set above wait for the
    // second.
    OSCTargetManager empty;

    // The dialog over empty slots, closed with Cancel.
    bool shown = false;
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        // Any other modal window is left alone; returning false keeps the callback waiting for the
        // right one.
        if (window == nullptr || dynamic_cast<OSCTargetListComponent*> (window->getContentComponent()) == nullptr)
            return false;
        kvtest::pump (50);
        kvtest::saveScreenshot (modal, "osc-target-list-empty");
        uitest::findButton (modal, "Cancel")->triggerClick();
        shown = true;
        return true;
    });
    EXPECT_FALSE (showOSCTargetListDialog (empty));
    EXPECT_TRUE (shown);

    // Duplicates in red; OK shows the warning and keeps the dialog open; a fix and OK store.
    int step = 0;
    // One call of showOSCTargetListDialog() passes through here several times, and step says what
    // is due: 0 enters the duplicate and clicks OK, 1 closes the warning, 2 corrects the name and
    // clicks OK, 3 is done. Returning false keeps the callback in place for the next stage.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        auto* dialog = window != nullptr ? dynamic_cast<OSCTargetListComponent*> (window->getContentComponent()) : nullptr;

        if (step == 0 && dialog != nullptr)
        {
            // Row 1 already holds "Lights", so this makes rows 1 and 3 the red pair.
            dialog->nameFields[3]->setText ("Lights", true);
            kvtest::pump (50);
            kvtest::saveScreenshot (modal, "osc-target-list-duplicates");
            step = 1;
            // The click is only posted, so the warning opens after this callback has returned, and
            // step must already be 1 by then.
            dialog->btnOk->triggerClick();
            return false;
        }

        if (step == 1 && dialog == nullptr)   // the warning box over the dialog
        {
            kvtest::pump (50);
            kvtest::saveScreenshot (modal, "osc-target-list-duplicate-warning");
            uitest::findButton (modal, "OK")->triggerClick();
            step = 2;
            return false;
        }

        if (step == 2 && dialog != nullptr)
        {
            // No pump is needed before OK: the notice of the changed text is posted ahead of the
            // click.
            dialog->nameFields[3]->setText ("Mixer", true);
            dialog->btnOk->triggerClick();
            step = 3;
            return true;
        }

        return false;
    });
    EXPECT_TRUE (showOSCTargetListDialog (targets));
    // Shows that every stage was reached; a list stored without the warning in between would leave
    // step at 1.
    EXPECT_EQ (step, 3);
    EXPECT_EQ (targets.getTarget (3).name, "Mixer");
    DialogService::setPresenter (nullptr);
}

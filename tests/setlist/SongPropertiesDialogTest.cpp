// The song and song part properties dialogs over a real setlist collection: what they
// show, what OK writes, and that a refused OK (blank name, program change conflict,
// declined override) writes nothing, so Cancel afterwards keeps the part as it was.

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongPart.h"
#include "setlist/SongPartPropertiesDialog.h"
#include "setlist/SongPropertiesDialog.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;

// Six songs with the parts Intro, Verse and Chorus (0 to 2), one rackspace, and the collection
// attached to the gig. The collection is declared after the environment whose context it uses, so
// it is destroyed first.
struct SongDialogs : public ::testing::Test
{
    kvtest::EngineTestEnvironment env;
    SetlistCollection collection { env.context(), "Song", "Setlist" };

    SongDialogs()
    {
        // Set before the songs are added, because new songs take their parts from it; the tests
        // index parts up to 2.
        env.options.setValue ("defaultParts", "Intro,Verse,Chorus");
        // Numbers shown count from 1: stored program 0 reads "1", and a typed "128" is stored as
        // 127.
        env.options.setValue (OptionKeys::zeroBasedPC, false);
        env.gig->addNewRackspace ("R0", true);
        env.gig->switchToRackspace (0, 0, false, nullptr);
        env.attachGigParts (&collection, nullptr);
        for (auto* name : { "Opener", "Ballad", "Closer", "Encore", "Spare", "Sixth" })
            all().addNewSong (name);
        kvtest::catalogueLookAndFeel();
    }

    // Runs before the members are destroyed, so the environment lets go of the collection while it
    // still exists.
    ~SongDialogs() override   { env.attachGigParts (nullptr, nullptr); }

    Setlist& all()   { return *collection.getAllSongsList(); }

    /** The titles of the boxes shown, but for the bank-select warning. */
    static juce::String questionsOf (const DialogService::ScopedHandler& handler)
    {
        juce::StringArray titles;
        for (auto& r : handler.getRequests())
            if (! r.title.startsWith ("WARNING"))
                titles.add (r.title);
        return titles.joinIntoString ("|");
    }

    /** The part's editable state as one text. */
    static juce::String stateOf (const SongPart& p)
    {
        // Taken before and after a refused OK and compared as text. The program change is not part
        // of it, since the setlist holds that; it has to be checked through
        // getProgramChangeForSongPart.
        return p.getName() + "|" + juce::String (p.bpm) + "|" + juce::String (p.sigNum) + "/" + juce::String (p.sigDen)
             + "|" + (p.overrideTime ? "override" : "-");
    }
};
} // namespace

TEST_F (SongDialogs, SongPropertiesShowAndStoreTheSongsValues)
{
    auto* song = all().getSong (1);
    // The bank splits into MSB and LSB by 128: 300 = 2 * 128 + 44, so the fields read "2" and
    // "44". The typed "1" and "5" further down join the same way to 128 + 5 = 133.
    song->bankToSend = 300;
    song->pcToSend = 0;
    song->rootNote = 7;
    song->usesMinorKey = true;
    song->lyricsFile = "ballad.cho";

    SongPropertiesDialog dialog (song);
    EXPECT_EQ (dialog.sliderPCNumber.getText(), "1");
    EXPECT_EQ (dialog.sliderBankNumberMSB.getText(), "2");
    EXPECT_EQ (dialog.sliderBankNumberLSB.getText(), "44");
    EXPECT_EQ (dialog.cbSongRootNote.getText(), "G");
    EXPECT_EQ (dialog.cbMajorMinor.getText(), "minor");
    EXPECT_FALSE (dialog.sliderPCNumber.isEnabled());
    kvtest::saveScreenshot (dialog, "song-properties-dialog");

    // Sent synchronously, so that the dialog has enabled the number field before the next check.
    dialog.toggleSendPC.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (dialog.sliderPCNumber.isEnabled());
    dialog.sliderPCNumber.setText ("128", juce::dontSendNotification);
    dialog.sliderBankNumberMSB.setText ("1", juce::dontSendNotification);
    dialog.sliderBankNumberLSB.setText ("5", juce::dontSendNotification);
    // A denominator that is no power of two is kept as typed, like the spaces around the name.
    dialog.cbDenominator.setText ("3", juce::dontSendNotification);
    dialog.edtName.setText (" Slow one ", false);
    // triggerClick posts the click to the message loop; without the pump the lyrics file would
    // still be set when the values are applied.
    dialog.btnClearChordPro.triggerClick();
    pump (20);

    dialog.applyToSong();
    EXPECT_EQ (song->getName(), " Slow one ");
    EXPECT_EQ (song->pcToSend, 127);
    EXPECT_EQ (song->bankToSend, 133);
    EXPECT_EQ (song->sigDen, 3);
    EXPECT_TRUE (song->sendPC);
    EXPECT_EQ (song->lyricsFile, "");
}

TEST_F (SongDialogs, ABlankSongNameIsRefusedAndCancelKeepsTheSong)
{
    auto* song = all().getSong (0);
    song->lyricsFile = "opener.cho";

    // Counts the showings of the dialog itself: the first gets a blank name and OK (0), the next
    // Cancel (1). The error box in between is answered 0 without being counted.
    int round = 0;
    DialogService::ScopedHandler answers ([&] (DialogService::Request& r)
    {
        if (r.title != "Song Properties")
            return 0;
        if (++round == 1)
        {
            // Both fields change in the same refused OK, so the lyrics file shows whether anything
            // was written ahead of the name check.
            r.fields[0].text = "   ";                  // refused
            r.fields.back().text = "<none>";           // "Clear"
            return 0;
        }
        return 1;                                      // then Cancel
    });

    EXPECT_FALSE (showSongPropertiesDialog (song, false));
    ASSERT_GE (answers.getRequests().size(), 2u);
    EXPECT_EQ (answers.getRequests()[1].title, "Error");
    EXPECT_EQ (answers.getRequests()[1].message, "Song name cannot be empty.");
    EXPECT_EQ (song->getName(), "Opener");
    EXPECT_EQ (song->lyricsFile, "opener.cho");
}

TEST_F (SongDialogs, ARefusedSongPartOkWritesNothing)
{
    all().selectSong (1, 0);
    all().setProgramChange (0, 2, 9, 0, false);     // Opener : Chorus holds program 10 (shown)
    auto* part = all().getSong (1)->getPart (0);
    const auto before = stateOf (*part);

    // The answers go to the boxes in the order they appear: the first is OK for the dialog, the
    // second is for the conflict box, where 1 means No.
    struct Case { const char* what; const char* program; std::vector<int> answers; const char* expectedBox; };
    const Case cases[] = {
        { "held by another part", "10", { 0, 0 }, "Assignment conflict" },
        // Program 5 (stored 4) selects song 4 "Spare" automatically; No keeps the dialog open.
        { "declined automatic mapping", "5", { 0, 1 }, "Assignment conflict" },
    };

    for (auto& c : cases)
    {
        // Answers used so far. At the first showing it is 0, so the fields are filled in and OK is
        // returned; the conflict box takes the second answer; when the dialog comes back it is 2,
        // which cancels.
        size_t next = 0;
        DialogService::ScopedHandler handler ([&] (DialogService::Request& r)
        {
            if (r.title == "Song Part Properties")
            {
                if (next > 0)
                    return 1;     // Cancel after the refusal
                // The new name would show up in stateOf if the part were written before the
                // program change is checked.
                r.fields[0].text = "Renamed";
                r.fields[1].state = true;
                r.fields[2].text = c.program;
            }
            return next < c.answers.size() ? c.answers[next++] : 1;
        });

        showSongPartPropertiesDialog (part);

        ASSERT_GE (handler.getRequests().size(), 2u) << c.what;
        EXPECT_EQ (handler.getRequests()[1].title, c.expectedBox) << c.what;
        EXPECT_EQ (stateOf (*part), before) << c.what;
        EXPECT_EQ (all().getProgramChangeForSongPart (1, 0), -1) << c.what;
        EXPECT_EQ (all().getProgramChangeForSongPart (0, 2), 9) << c.what;
    }

    // The conflict names the owner and shows the number as typed.
    SongPartPropertiesDialog dialog (part);
    dialog.toggleUsePC.setToggleState (true, juce::dontSendNotification);
    dialog.sliderPCNumber.setText ("10", juce::dontSendNotification);
    DialogService::ScopedHandler handler (0);
    EXPECT_FALSE (dialog.applyToSongPart());
    EXPECT_EQ (handler.getRequests()[0].message,
               "Program Change 10 is assigned to\n\"Opener : Chorus\"\n\nPlease select a different Program Change");
}

TEST_F (SongDialogs, SongPartOkStoresAndOffersTheOtherSetlists)
{
    // "Gig" becomes setlist 1 behind "All Songs", and the song that is 1 there is 0 here. The same
    // part thus has two assignments, (0, 1) in "Gig" and (1, 1) in "All Songs".
    auto* gigList = collection.addSetlist ("Gig");
    gigList->addSong (all().getSong (1), false);
    // OK writes the program change to the current setlist, so "Gig" has to be made current first.
    collection.selectSetlist (1);
    gigList->selectSong (0, 1);
    auto* part = all().getSong (1)->getPart (1);

    SongPartPropertiesDialog dialog (part);
    EXPECT_FALSE (dialog.toggleUsePC.getToggleState());
    EXPECT_EQ (dialog.sliderPCNumber.getText(), "1");
    EXPECT_FALSE (dialog.sliderPCNumber.isEnabled());
    kvtest::saveScreenshot (dialog, "song-part-properties-dialog");

    dialog.toggleUsePC.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (dialog.sliderPCNumber.isEnabled());
    dialog.sliderPCNumber.setText ("1", juce::dontSendNotification);   // program 0: the part's own song (index 0)
    dialog.sliderBankNumberLSB.setText ("2", juce::dontSendNotification);
    dialog.edtName.setText ("  Bridge", false);
    dialog.cbDenominator.setText ("3", juce::dontSendNotification);

    // 0 answers Yes, which copies the value to "All Songs" as well.
    DialogService::ScopedHandler answers (0);
    EXPECT_TRUE (dialog.applyToSongPart());

    EXPECT_EQ (part->getName(), "  Bridge");
    EXPECT_EQ (part->sigDen, 3);
    EXPECT_EQ (gigList->getProgramChangeForSongPart (0, 1), Setlist::combine (0, 2));
    // Besides the warning about bank selects that this test environment remaps, the only
    // question is the one about the other setlists.
    ASSERT_EQ (questionsOf (answers), "Apply to other setlists?");
    EXPECT_EQ (answers.getRequests().back().message,
               "There are 1 additional setlists that contain this song.\nApply these Program Change values to those setlists as well?");
    EXPECT_EQ (all().getProgramChangeForSongPart (1, 1), Setlist::combine (0, 2));

    // Unchanged values pass without any box; switching off removes the assignment.
    SongPartPropertiesDialog again (part);
    // 1 answers No. It goes unused for the first OK and declines the question after the second.
    DialogService::ScopedHandler none (1);
    EXPECT_TRUE (again.applyToSongPart());
    EXPECT_EQ (questionsOf (none), "");

    again.toggleUsePC.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (again.applyToSongPart());
    EXPECT_EQ (gigList->getProgramChangeForSongPart (0, 1), -1);
    EXPECT_EQ (all().getProgramChangeForSongPart (1, 1), Setlist::combine (0, 2));   // "No" to the others
}

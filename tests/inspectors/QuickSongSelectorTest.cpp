// The quick song finder over a real setlist collection: the filter, the keys of the
// filter field, a jump in finding mode and several additions in adding mode, run
// modally as the commands do.

#include "RackspaceListFixture.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "base/OptionKeys.h"
#include "inspectors/QuickSongSelector.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"

namespace
{
using kvtest::pump;

// Gives each test four songs at indices 0 to 3 in the list of all songs, with setlist mode off.
struct SongFinder : public RackspaceListFixture
{
    SetlistCollection collection { env.context(), "Song", "Setlist" };

    SongFinder()
    {
        makeGig ({ { "Only" } });
        useSetlists (&collection, false);
        auto& all = *collection.getAllSongsList();
        for (auto name : { "Love Song", "Opener", "Closer", "Ballad" })
            all.addNewSong (name);
        // Only Ballad has an artist, and "Groove" shares the letters "ove" with Love Song, so one
        // filter text can match one song by its name and another by its artist.
        all.getSong (3)->artist = "The Groove Band";
        // Song 1 is neither the first song nor the one the finding test jumps to, so both a jump
        // and the absence of one can be seen.
        all.selectSong (1, 2);
        kvtest::catalogueLookAndFeel();
    }

    // Waits by pumping for 30 ms, during which the field's change message reaches the finder.
    // Called from an action in the modal dialog, this is a message loop inside the modal one.
    static void type (QuickSongSelector& finder, const juce::String& text)
    {
        finder.getFilterField().setText (text, true);
        pump (30);
    }

    // Goes through the finder's own key handler with the field as the origin. True means the
    // finder used the key, false that the field is to have it.
    static bool press (QuickSongSelector& finder, int key, juce::ModifierKeys mods = {})
    {
        return finder.keyPressed (juce::KeyPress (key, mods, 0), &finder.getFilterField());
    }

    /** Runs the finder as its command does, acting in it once it shows; false when
        it did not show. */
    bool runWith (bool adding, std::function<void (QuickSongSelector&)> act)
    {
        // Polls every 20 ms without a limit of tries: it ends when it finds the finder, or with
        // the scope of runWith once show() has returned.
        struct Actor : private juce::Timer
        {
            explicit Actor (std::function<void (QuickSongSelector&)> a) : action (std::move (a))   { startTimer (20); }
            ~Actor() override   { stopTimer(); }
            void timerCallback() override
            {
                auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent (0));
                if (auto* finder = window != nullptr ? dynamic_cast<QuickSongSelector*> (window->getContentComponent()) : nullptr)
                {
                    // Must come before the action: type() pumps messages, and a running timer
                    // would find the finder still open and start the action again.
                    stopTimer();
                    shown = true;
                    action (*finder);
                }
            }
            std::function<void (QuickSongSelector&)> action;
            bool shown = false;
        } actor (std::move (act));

        // Returns when the finder closes, or at once if it refuses to open. The action therefore
        // has to close the finder, by a confirmed choice in finding mode or by Escape in adding
        // mode.
        QuickSongSelector::show (env.context(), adding);
        return actor.shown;
    }
};
} // namespace

TEST_F (SongFinder, TheFilterIgnoresCaseSearchesTheArtistAndChoosesTheFirstMatch)
{
    QuickSongSelector finder (env.context(), false);
    // The finder is built here without show(), so the test fills the list and applies the empty
    // filter itself before any row can be read.
    finder.fillList();
    finder.applyFilter ({});
    EXPECT_EQ (finder.getFilterField().hintText, "song name");
    // An artist follows the song name in brackets, and a song without one shows its name alone.
    EXPECT_EQ (finder.getVisibleTexts().joinIntoString ("|"), "Love Song|Opener|Closer|Ballad (The Groove Band)");
    kvtest::saveScreenshot (finder, "quick-song-finder");

    struct Case { const char* typed; const char* rows; };
    const Case cases[] = {
        { "OVE", "Love Song|Ballad (The Groove Band)" },
        { "   ", "Love Song|Opener|Closer|Ballad (The Groove Band)" },
        { "  clo ", "Closer" },
        { "violin", "" },
    };
    for (const auto& c : cases)
    {
        type (finder, c.typed);
        EXPECT_EQ (finder.getVisibleTexts().joinIntoString ("|"), c.rows) << "'" << c.typed << "'";
        // Each new filter selects row 0 again, and an empty list has no selection, which JUCE
        // reports as -1.
        EXPECT_EQ (finder.getList().getSelectedRow(), juce::String (c.rows).isEmpty() ? -1 : 0) << "'" << c.typed << "'";
    }

    // Up on the first row and Down on the last go to the field; Shift moves nothing.
    type (finder, "");
    EXPECT_FALSE (press (finder, juce::KeyPress::upKey));
    EXPECT_EQ (finder.getList().getSelectedRow(), 0);
    EXPECT_FALSE (press (finder, juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (finder.getList().getSelectedRow(), 0);
    EXPECT_TRUE (press (finder, juce::KeyPress::downKey));
    EXPECT_EQ (finder.getList().getSelectedRow(), 1);
    EXPECT_TRUE (press (finder, juce::KeyPress::pageDownKey));
    // Page Down from row 1 stops at row 3, the last of the four, instead of running past the end.
    EXPECT_EQ (finder.getList().getSelectedRow(), 3);
    EXPECT_FALSE (press (finder, juce::KeyPress::downKey));
    EXPECT_TRUE (press (finder, juce::KeyPress::pageUpKey));
    EXPECT_EQ (finder.getList().getSelectedRow(), 0);

    // Return without a match changes nothing.
    type (finder, "violin");
    finder.confirmSelection();
    // Still the song the fixture selected, so confirming with no row chosen leaves the setlist
    // where it was.
    EXPECT_EQ (collection.getCurrentSetlist()->getCurrentSongIndex(), 1);
}

TEST_F (SongFinder, FindingJumpsToTheFirstPartOfTheSongAndCloses)
{
    EXPECT_TRUE (runWith (false, [] (QuickSongSelector& finder)
    {
        kvtest::saveScreenshot (finder, "quick-song-finder-finding");
        type (finder, "ballad");
        finder.confirmSelection();
    }));
    // Ballad is row 0 of the filtered list but song 3 of the setlist, so the jump has to translate
    // the visible row back to the song's own index.
    EXPECT_EQ (collection.getCurrentSetlist()->getCurrentSongIndex(), 3);
    EXPECT_EQ (collection.getCurrentSetlist()->getCurrentSong()->getCurrentPartIndex(), 0);
}

TEST_F (SongFinder, AddingTakesSeveralSongsIntoTheSetlistAndStaysOpen)
{
    // Nothing opens while "All Songs" is the current setlist.
    EXPECT_FALSE (runWith (true, [] (QuickSongSelector&) {}));

    auto* gigSetlist = collection.addSetlist ("Gig");
    ASSERT_NE (gigSetlist, nullptr);
    // The new setlist is the last in the collection, and making it current is what allows the
    // finder to open for adding.
    collection.selectSetlist (collection.getNumSetlists() - 1);
    ASSERT_EQ (collection.getCurrentSetlist(), gigSetlist);

    bool stayedOpen = true;
    EXPECT_TRUE (runWith (true, [&] (QuickSongSelector& finder)
    {
        // "love" comes twice on purpose: the second confirmation adds nothing, as the three names
        // at the end show.
        for (auto name : { "clo", "love", "ballad", "love" })
        {
            type (finder, name);
            finder.confirmSelection();
            // Checked after each confirmation and accumulated, so a single closing in between is
            // enough to fail the test.
            stayedOpen = stayedOpen && finder.isShowing();
        }
        // With the filter cleared every song of the gig shows, those the setlist holds greyed.
        type (finder, "");
        EXPECT_EQ (finder.getVisibleTexts().joinIntoString ("|"), "Love Song|Opener|Closer|Ballad (The Groove Band)");
        kvtest::saveScreenshot (finder, "quick-song-finder-adding");
        // Confirming does not close the finder in this mode, so Escape is what ends the modal loop
        // and lets runWith return.
        finder.getFilterField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }));
    EXPECT_TRUE (stayedOpen);
    juce::StringArray names;
    for (int i = 0; i < gigSetlist->getNumSongs(); ++i)
        names.add (gigSetlist->getSong (i)->getName());
    // The songs stand in the order they were added, Closer first, and not in the order of the list
    // of all songs.
    EXPECT_EQ (names.joinIntoString ("|"), "Closer|Love Song|Ballad");
}

/*
 * Checks the progress window both stepped by hand and passed to the song and gig exports, and
 * compares its text and fraction with the files or XML the work leaves. A step goes through
 * advance, which sets the text and adds to the fraction, while the drawn bar follows later on the
 * message loop. Tests that make a window skip themselves without a display; the synchronisation
 * test makes none itself and checks only the copied assignments. Tests with a collection attach it
 * to the environment before filling it and detach it at the end.
 */
#include "../engine/EngineTestEnvironment.h"
#include "Screenshot.h"
#include "TempFolder.h"

#include "setlist/SetlistCollection.h"
#include "setlist/SetlistProgressWindow.h"
#include "setlist/SongFile.h"

#include <gtest/gtest.h>

namespace
{
/** The bar follows the progress on its own timer (moving at most 0.8 a second): the
    message loop runs until it shows the value. */
void letTheBarCatchUp()
{
    // At 0.8 a second, 1200 ms moves the bar by up to 0.96. The largest value drawn here is 2/3,
    // about 0.83 s from zero; a full bar would need 1.25 s and so a longer wait.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);
}

/** The windows are drawn with the display's fonts: without a display they are not made. */
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

TEST (SetlistProgressWindow, StepsTheBarShowsTheItemAndStopsAtTheEnd)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    kvtest::EngineTestEnvironment env;

    SetlistProgressWindow progress ("Exporting...", false);
    ASSERT_NE (progress.getWindow(), nullptr);

    const juce::StringArray songs { "Ballad", "Opener with a rather long name for a song", "Encore" };
    for (int i = 0; i < 2; ++i)
        progress.advance ("Exporting " + songs[i], 1.0 / songs.size(), 0);

    // Two steps of 1/3 are added up in floating point, hence the tolerance. The fraction is right
    // at once, without the bar having moved.
    EXPECT_NEAR (progress.getProgress(), 2.0 / 3.0, 1e-9);
    EXPECT_EQ (progress.getWindow()->getName(), "Exporting...");
    EXPECT_EQ (progress.getText(), "Exporting " + songs[1]);
    letTheBarCatchUp();
    // The picture is only required to exist; its pixels are not compared.
    EXPECT_TRUE (kvtest::saveScreenshot (*progress.getWindow(), "setlist-progress-exporting").existsAsFile());

    // Rounding never takes the bar past its end.
    for (int i = 0; i < 4; ++i)
        progress.advance ("Exporting " + songs[2], 1.0 / songs.size(), 0);
    // Four more thirds on top of 2/3 would make 2.0, so the sum has to be held at the end. The
    // comparison is exact because a held value carries no rounding.
    EXPECT_EQ (progress.getProgress(), 1.0);

    SetlistProgressWindow importing ("Importing...", false);
    importing.advance ("Importing Ballad", 0.25, 0);
    letTheBarCatchUp();
    EXPECT_TRUE (kvtest::saveScreenshot (*importing.getWindow(), "setlist-progress-importing").existsAsFile());

    SetlistProgressWindow applying ("Applying changes - please wait...", false);
    applying.advance ({}, 0.5, 0);
    letTheBarCatchUp();
    EXPECT_TRUE (kvtest::saveScreenshot (*applying.getWindow(), "setlist-progress-applying").existsAsFile());
}

TEST (SetlistProgressWindow, ExportWithProgressWritesEverySongUnderItsUniqueName)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    kvtest::EngineTestEnvironment env;
    kvtest::TempFolder temp;
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    // The environment gets a pointer to the collection, so the test has to take it back before the
    // collection goes out of scope.
    env.attachGigParts (&collection, nullptr);

    for (auto* name : { "Same", "Same", "Other" })
        collection.getAllSongsList()->addNewSong (name);

    auto songs = SongFile::collectSongs (*collection.getAllSongsList());
    ASSERT_EQ (songs.size(), 3u);
    // Only the collected entry is renamed here, which brings about the clash that the file names
    // must resolve.
    songs[1].name = "Same";   // the collection keeps its names unique; foreign ones may not be

    SetlistProgressWindow progress ("Exporting...", false);
    juce::File target;
    juce::StringArray problems;
    // The return value counts the songs written, and target receives the folder they went into.
    EXPECT_EQ (SongFile::writeSongFiles ("All Songs", songs, temp.get(), target, problems, &progress), 3);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (progress.getText(), "Exporting Other");
    // Three songs share the bar equally, so the last one brings it to 1.0 within rounding.
    EXPECT_NEAR (progress.getProgress(), 1.0, 1e-9);

    // The first song keeps the plain name and the second gets a number, which starts at 2 and
    // stands before the extension.
    for (auto* name : { "Same.kvsong", "Same (2).kvsong", "Other.kvsong" })
        EXPECT_TRUE (target.getChildFile (name).existsAsFile()) << name;

    // Locals are destroyed in reverse order, so the collection goes before env. Without this line
    // env would still hold its pointer at that moment.
    env.attachGigParts (nullptr, nullptr);
}

TEST (SetlistProgressWindow, SynchronisingTwoHundredSongsCopiesEveryAssignment)
{
    // From 200 songs the synchronisation shows its window and runs the message loop
    // between setlists, without the setlist lock.
    kvtest::EngineTestEnvironment env;
    env.options.setValue ("defaultParts", "A,B");
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    env.attachGigParts (&collection, nullptr);

    auto* all = collection.getAllSongsList();
    for (int i = 0; i < 200; ++i)
        all->addNewSong ("Song " + juce::String (i));

    // Gives the parts in All Songs the assignments that the synchronisation has to copy; without
    // them the comparison below would show little.
    all->numberEveryPart (0, 0);
    auto* second = collection.addSetlist ("Second");
    auto* third = collection.addSetlist ("Third");
    for (int i = 0; i < 200; i += 2)
    {
        // The second setlist takes songs 0, 2 ... 198 and the third takes 199, 197 ... 1. That is
        // 100 songs each, none shared, and the third runs backwards so that positions cannot match
        // by chance.
        second->addSong (all->getSong (i), false);
        third->addSong (all->getSong (199 - i), false);
    }

    collection.syncProgramChangesWithAllSongs();

    for (auto* s : { second, third })
    {
        ASSERT_EQ (s->getNumSongs(), 100);
        for (int t = 0; t < s->getNumSongs(); ++t)
        {
            // Assignments are stored by position, so the song's row in All Songs has to be looked
            // up. At t = 3 the second setlist holds song 6 and the third holds song 193.
            const int j = all->indexOfSong (s->getSong (t));
            EXPECT_EQ (s->getPartAssignmentMap().at (t), all->getPartAssignmentMap().at (j)) << s->getName() << " " << t;
        }
    }

    env.attachGigParts (nullptr, nullptr);
}

TEST (SetlistProgressWindow, AGigFromASetlistStepsPerSongAndHoldsWhatTheExportWrites)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    kvtest::EngineTestEnvironment env;
    env.options.setValue ("defaultParts", "Intro,Verse");
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    env.attachGigParts (&collection, nullptr);

    for (int i = 0; i < 3; ++i)
        env.gig->addNewRackspace ("R" + juce::String (i), true);

    auto* show = collection.addSetlist ("Show");
    for (auto* name : { "Opener", "Encore" })
    {
        auto* song = collection.getAllSongsList()->addNewSong (name);
        // The two default parts use rackspaces 2 and 1, so rackspace 0 is not used by the setlist.
        song->getPart (0)->rackspaceIndex = 2;
        song->getPart (1)->rackspaceIndex = 1;
        show->addSong (song, false);
    }

    // The pieces are taken under the lock; the window steps while they are put together.
    SongFile::GigForSetlist pieces;
    {
        // The lock ends with this block, before the window is made, so the slower assembly does
        // not hold up other users of the model.
        const SetlistCollection::ModelLock lock (collection);
        pieces = SongFile::collectGigForSetlist (*show);
    }

    SetlistProgressWindow progress ("Exporting to GIG file...", false);
    // The pieces are moved in and must not be used again afterwards.
    const auto assembled = SongFile::assembleGig (std::move (pieces), &progress);
    ASSERT_NE (assembled, nullptr);
    EXPECT_EQ (progress.getText(), "Exporting Encore");
    EXPECT_NEAR (progress.getProgress(), 1.0, 1e-9);

    // The one-call route takes no window. Equal text shows that splitting the work in two and
    // stepping a window changes nothing in the gig.
    const auto direct = SongFile::createGigXmlForSetlist (*show);
    EXPECT_EQ (assembled->toString(), direct->toString());

    auto* setlists = assembled->getChildElement (assembled->getNumChildElements() - 1);
    ASSERT_EQ (setlists->getTagName(), "SETLISTS");
    EXPECT_EQ (setlists->getNumChildElements(), 3);   // two songs, then the setlist

    // The window halfway through a setlist of two songs.
    SetlistProgressWindow halfway ("Exporting to GIG file...", false);
    // With two songs each step is 1/2, so one step leaves the bar in the middle.
    halfway.advance ("Exporting Opener", 0.5, 0);
    letTheBarCatchUp();
    EXPECT_TRUE (kvtest::saveScreenshot (*halfway.getWindow(), "setlist-progress-gig-export").existsAsFile());

    env.attachGigParts (nullptr, nullptr);
}

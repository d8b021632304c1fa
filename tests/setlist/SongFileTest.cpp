/*
 * Takes songs and setlists out to song files and gig files and back again, and checks what arrives
 * in the gig and the collection. A shared fixture supplies a gig with three rackspaces, an
 * attached collection and a temporary folder. The tests build songs whose parts use the rackspaces
 * out of order, so an index that was not translated between the file and the gig shows up. Imports
 * report through a returned text, and exports through a result or a count with a list of problems.
 */
#include "../engine/EngineTestEnvironment.h"
#include "TempFolder.h"

#include "base/DialogService.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongFile.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own gig with rackspaces R0 to R2, two variations in each. The collection is
// built from env's context, so env has to stay declared before it.
struct SongFileFixture : public ::testing::Test
{
    SongFileFixture()
    {
        // Has to come before the first song is made, since new songs take their parts from this
        // option.
        env.options.setValue ("defaultParts", "Intro,Verse");

        for (int i = 0; i < 3; ++i)
        {
            const int r = env.gig->addNewRackspace ("R" + juce::String (i), true);
            env.gig->getRackspace (r)->variations().addVariation ("V2");
        }

        env.gig->switchToRackspace (0, 0, false, nullptr);
        env.attachGigParts (&collection, nullptr);
    }

    // The body runs before the members are destroyed, so the collection is detached while both it
    // and env still exist.
    ~SongFileFixture() override
    {
        env.attachGigParts (nullptr, nullptr);
        env.context().setSetlistMode (false);
    }

    /** A song whose parts use rackspaces 2 and 1 (in that order), rackspace 2 twice. */
    Song* makeSong (const juce::String& name)
    {
        auto* song = collection.getAllSongsList()->addNewSong (name);
        // The default parts give indices 0 and 1, and this one adds index 2, which the loop below
        // needs.
        song->addPart ("Outro");
        int r[] = { 2, 1, 2 };
        for (int i = 0; i < 3; ++i)
        {
            song->getPart (i)->rackspaceIndex = r[i];
            song->getPart (i)->variationIndex = 1;
        }
        return song;
    }

    kvtest::EngineTestEnvironment env;
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    kvtest::TempFolder temp;
};
} // namespace

// The parts use rackspaces 2, 1 and 2. The file therefore holds R2, then R1, and nothing more for
// the third part; the song follows its rackspaces.
TEST_F (SongFileFixture, SongFileHoldsItsRackspacesOnceInFirstUseOrder)
{
    auto xml = SongFile::createXml (*makeSong ("A"));
    juce::StringArray tags, names;
    for (auto* c : xml->getChildIterator())
    {
        tags.add (c->getTagName());
        names.add (c->getStringAttribute ("name"));
    }

    EXPECT_EQ (tags.joinIntoString (","), "RACKSPACE,RACKSPACE,SONG");
    EXPECT_EQ (names[0], "R2");
    EXPECT_EQ (names[1], "R1");
}

TEST_F (SongFileFixture, ImportReusesOrReimportsRackspaces)
{
    auto* song = makeSong ("Travel");
    const auto file = temp / "travel.kvsong";
    ASSERT_TRUE (SongFile::exportSong (*song, file).wasOk());

    // The song is still here under its name: refused, nothing added.
    int decision = SongFile::ask;
    // The refusal comes before any question about rackspaces matters, and the loading state must
    // be over even when the import fails.
    EXPECT_EQ (SongFile::importSong (collection, file, decision, false), "Song already exists.");
    EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 1);
    EXPECT_FALSE (collection.isLoading());

    // Only the song in memory is renamed. The file still says "Travel", so that name is now free
    // for the import.
    song->setName ("Renamed");

    {
        // "Use existing": the copy's parts point at the gig's rackspaces.
        DialogService::ScopedHandler answer (1);
        // The decision goes in and comes out: it starts as ask and holds the answer afterwards, so
        // a run over several files can pass it on.
        decision = SongFile::ask;
        EXPECT_EQ (SongFile::importSong (collection, file, decision, false), "");
        EXPECT_EQ (answer.getRequests().size(), 1u);   // asked once for the file
        EXPECT_EQ (decision, SongFile::useExisting);
    }

    auto* reused = collection.getAllSongsList()->getSong (1);
    EXPECT_EQ (env.gig->getNumRackspaces(), 3);
    // In the file R2 comes first and R1 second, yet the parts get 2 and 1 again. They are matched
    // with the gig's rackspaces and do not take the positions in the file.
    EXPECT_EQ (reused->getPart (0)->rackspaceIndex, 2);
    EXPECT_EQ (reused->getPart (1)->rackspaceIndex, 1);
    EXPECT_NE (reused->getUid(), song->getUid());

    // The imported song took the name "Travel", which has to be freed again for the next import.
    reused->setName ("Second");

    {
        // "Re-Import": two new rackspaces with fresh uids, the parts follow them.
        DialogService::ScopedHandler answer (0);
        // Back to ask, or the answer from the import above would still stand and no question would
        // come.
        decision = SongFile::ask;
        EXPECT_EQ (SongFile::importSong (collection, file, decision, false), "");
    }

    ASSERT_EQ (env.gig->getNumRackspaces(), 5);
    auto* copy = collection.getAllSongsList()->getSong (2);
    // The new rackspaces are appended in file order, R2's copy at 3 and R1's at 4. Parts that used
    // 2, 1, 2 therefore use 3, 4, 3.
    EXPECT_EQ (copy->getPart (0)->rackspaceIndex, 3);
    EXPECT_EQ (copy->getPart (1)->rackspaceIndex, 4);
    EXPECT_EQ (copy->getPart (2)->rackspaceIndex, 3);
    EXPECT_NE (env.gig->getRackspace (3)->getUid(), env.gig->getRackspace (2)->getUid());
    EXPECT_EQ (song->getPart (0)->rackspaceIndex, 2);   // the original is untouched
    EXPECT_EQ (collection.getAllSongsList()->getCurrentSong(), copy);

    {
        // A decision taken earlier in the import is kept: no question.
        DialogService::ScopedHandler answer (1);
        decision = SongFile::reimport;
        EXPECT_EQ (SongFile::importSong (collection, file, decision, true), "");
        EXPECT_TRUE (answer.getRequests().empty());
        // The call above passed true as its last argument, and here the test ends the loading
        // state itself.
        collection.setLoading (false);
    }

    // Five rackspaces before, and two more for this file.
    EXPECT_EQ (env.gig->getNumRackspaces(), 7);
}

TEST_F (SongFileFixture, MalformedSongFilesAddNothing)
{
    // A file the reader refuses says why after "Invalid song file."; XML that is no
    // song file says no more.
    const std::tuple<const char*, const char*, const char*> files[] = {
        { "garbage.kvsong", "this is not xml <", "Invalid song file. The document is not well-formed XML" },
        { "root.kvsong", "<VANTOR><SONG songName=\"x\"/></VANTOR>", "Invalid song file." },
        { "nosong.kvsong", "<SONGFILE><RACKSPACE name=\"r\"/></SONGFILE>", "Invalid song file." },
        { "empty.kvsong", "", "Invalid song file. The file is empty." },
    };

    for (auto& [name, text, message] : files)
    {
        const auto file = temp / name;
        file.replaceWithText (text);
        int decision = SongFile::ask;
        const auto answer = SongFile::importSong (collection, file, decision, false);
        // The message ending in "XML" is compared by its beginning only, since the parser's own
        // details may follow it. The others have to match in full.
        EXPECT_TRUE (answer == message || (answer.startsWith (message) && juce::String (message).endsWith ("XML")))
            << name << ": " << answer;
        EXPECT_FALSE (collection.isLoading()) << name;
    }

    int decision = SongFile::ask;
    // A folder in place of a file is refused in the same way.
    EXPECT_EQ (SongFile::importSong (collection, temp.get(), decision, false), "Invalid song file.");
    // Counted after all the refusals together, so a song or rackspace left behind by one of them
    // would show here.
    EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 0);
    EXPECT_EQ (env.gig->getNumRackspaces(), 3);

    // Only the first file gets a line, headed by its name without the extension. The missing file
    // and the one with another extension are passed over.
    const auto report = SongFile::importSongsWithReport (collection, { temp / "garbage.kvsong", temp / "missing.kvsong", temp / "x.txt" });
    EXPECT_TRUE (report.startsWith ("garbage : Invalid song file. The document is not well-formed XML")) << report;
    // The end is trimmed so that a closing line break does not count as a line.
    EXPECT_EQ (juce::StringArray::fromLines (report.trimEnd()).size(), 1) << report;
    EXPECT_FALSE (collection.isLoading());
}

TEST_F (SongFileFixture, SetlistSongsExportUnderUniqueNamesInsideTheChosenFolder)
{
    // Characters that cannot stand in a file name are dropped, not replaced. A name with nothing
    // usable left becomes "unnamed".
    EXPECT_EQ (SongFile::toFileNameComponent ("a/b\\c?d"), "abcd");
    EXPECT_EQ (SongFile::toFileNameComponent (".."), "unnamed");
    EXPECT_EQ (SongFile::toFileNameComponent ("../../etc"), "etc");
    EXPECT_EQ (SongFile::toFileNameComponent (""), "unnamed");

    // The name tries to climb out of the chosen folder; the check on the parent directory below
    // shows that the songs stay inside it.
    auto* setlist = collection.addSetlist ("../Escape:?");
    // Without its question mark this name equals the next one. The names are compared after
    // cleaning, so the second song becomes "Same (2)".
    setlist->addSong (makeSong ("Same?"), false);
    setlist->addSong (makeSong ("Same"), false);

    juce::File target;
    juce::StringArray problems;
    EXPECT_EQ (SongFile::exportSetlistSongs (*setlist, temp.get(), target, problems), 2);
    EXPECT_TRUE (problems.isEmpty());
    EXPECT_EQ (target.getParentDirectory(), temp.get());
    EXPECT_TRUE (target.getChildFile ("Same.kvsong").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Same (2).kvsong").existsAsFile());

    // A folder that cannot be made is reported, not skipped in silence.
    (temp / "blocked").replaceWithText ("a file");
    // A plain file of this name already stands in the folder, so the directory cannot be created.
    auto* other = collection.addSetlist ("blocked");
    other->addSong (makeSong ("X"), false);
    EXPECT_EQ (SongFile::exportSetlistSongs (*other, temp.get(), target, problems), 0);
    // The list was empty after the first export, so this one entry comes from the blocked folder.
    EXPECT_EQ (problems.size(), 1);
}

// The exported gig holds just the rackspaces its setlist uses, numbered afresh: R2 becomes 0 and
// R1 becomes 1, so parts at 2, 1, 2 have to read 0, 1, 0 after opening.
TEST_F (SongFileFixture, GigFromSetlistOpensWithRenumberedParts)
{
    auto* setlist = collection.addSetlist ("Show");
    auto* song = makeSong ("Only");
    setlist->addSong (song, false);
    // Song 0, part 1 gets program 7 in bank 1. It is set on All Songs, and has to be found there
    // again after opening.
    collection.getAllSongsList()->setProgramChange (0, 1, 7, 1, true);
    env.gig->switchToRackspace (0, 0, false, nullptr);   // not used by the setlist

    const auto file = temp / "show.gig";
    ASSERT_TRUE (SongFile::exportSetlistToGigFile (*setlist, file).wasOk());

    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    // The gig's current rackspace R0 is not exported, so the file starts on its first one.
    EXPECT_EQ (root->getIntAttribute ("activeRackSpace"), 0);
    EXPECT_EQ (root->getNumChildElements() > 0, true);
    EXPECT_EQ (root->getChildElement (root->getNumChildElements() - 1)->getTagName(), "SETLISTS");

    // A second, empty collection is attached so that the opened gig loads into it. What is found
    // there can only come from the file.
    SetlistCollection opened (env.context(), "Song", "Setlist");
    env.attachGigParts (&opened, nullptr);
    ASSERT_TRUE (env.gig->openGigFile (file).wasOk());
    EXPECT_EQ (env.gig->getNumRackspaces(), 2);
    EXPECT_EQ (env.gig->getRackspace (0)->getName(), "R2");
    EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 0);

    ASSERT_EQ (opened.getAllSongsList()->getNumSongs(), 1);
    auto* loaded = opened.getAllSongsList()->getSong (0);
    EXPECT_EQ (loaded->getPart (0)->rackspaceIndex, 0);
    EXPECT_EQ (loaded->getPart (1)->rackspaceIndex, 1);
    EXPECT_EQ (loaded->getPart (2)->rackspaceIndex, 0);
    EXPECT_EQ (opened.getAllSongsList()->getProgramChangeForSongPart (0, 1), Setlist::combine (7, 1));
    // All Songs counts as a setlist, next to "Show".
    EXPECT_EQ (opened.getNumSetlists(), 2);
    // The opened collection ends with this test, so env has to let go of it first.
    env.attachGigParts (&collection, nullptr);
}

TEST_F (SongFileFixture, AGigWithSongsSnapshotsAndBankedAssignmentsSavesOpensAndSavesToTheSameBytes)
{
    auto* all = collection.getAllSongsList();
    makeSong ("Alpha")->getPart (1)->takeSnapshot();
    // Bank 300 does not fit in seven bits, so it shows whether the whole bank number survives.
    all->setProgramChange (0, 2, 5, 300, true);
    auto* live = collection.addSetlist ("Live");
    live->addSong (makeSong ("Beta"), false);
    // Program 127 and bank 16383 are the highest MIDI allows, the bank being a 14-bit number.
    live->setProgramChange (0, 1, 127, 16383, true);

    // The first save comes from a gig built in memory (no global rackspace yet); from
    // the first opening on, every save must give the same bytes.
    const auto first = temp / "first.gig", second = temp / "second.gig", third = temp / "third.gig";
    ASSERT_EQ (env.gig->saveAs (first, false, false, false), juce::FileBasedDocument::savedOk);
    ASSERT_TRUE (env.gig->openGigFile (first).wasOk());
    ASSERT_EQ (env.gig->saveAs (second, false, false, false), juce::FileBasedDocument::savedOk);
    ASSERT_TRUE (env.gig->openGigFile (second).wasOk());
    ASSERT_EQ (env.gig->saveAs (third, false, false, false), juce::FileBasedDocument::savedOk);

    const auto text = second.loadFileAsString();
    EXPECT_EQ (third.loadFileAsString(), text);
    // Two files lacking the assignments would also be equal, so the combined values are looked for
    // in the text itself.
    EXPECT_TRUE (text.contains ("partPC=\"" + juce::String (Setlist::combine (5, 300)) + "\""));
    EXPECT_TRUE (text.contains ("partPC=\"" + juce::String (Setlist::combine (127, 16383)) + "\""));

    ASSERT_EQ (collection.getNumSetlists(), 2);
    ASSERT_EQ (collection.getAllSongsList()->getNumSongs(), 2);
    // Alpha was added first and is still song 0, with its snapshot on part 1.
    EXPECT_NE (collection.getAllSongsList()->getSong (0)->getPart (1)->getSnapshot(), nullptr);
    // Live keeps an assignment of its own, apart from those in All Songs.
    EXPECT_EQ (collection.getSetlist (1)->getProgramChangeForSongPart (0, 1), Setlist::combine (127, 16383));
}

TEST_F (SongFileFixture, SetlistFromRackspacesHasASongPerRackspaceAndAPartPerVariation)
{
    env.context().setSetlistMode (true);   // parts are bound while the setlist view shows
    // Only this rackspace gets a third variation, so a fixed number of parts per song would not
    // pass.
    env.gig->getRackspace (1)->variations().addVariation ("Third");
    auto* setlist = SongFile::createSetlistFromRackspaces (collection);

    ASSERT_EQ (setlist->getNumSongs(), 3);
    // Songs follow the order of the rackspaces, so song 1 belongs to R1. Its part j has to be
    // bound to variation j and bear that variation's name.
    auto* song = setlist->getSong (1);
    EXPECT_EQ (song->getName(), "R1");
    ASSERT_EQ (song->getNumParts(), 3);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ (song->getPart (j)->rackspaceIndex, 1);
        EXPECT_EQ (song->getPart (j)->variationIndex, j);
        EXPECT_EQ (song->getPart (j)->getName(), env.gig->getRackspace (1)->variations().getVariationName (j));
    }
}

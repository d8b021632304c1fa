/*
 * Checks the setlist model on a real engine, from reading and writing XML to playing a song part.
 * The fixture attaches a collection to a gig, so that edits to rackspaces reach the song parts and
 * incoming program changes select songs. Each setlist keeps its program changes in two maps, one
 * from song and part to a combined number and one back, and a shared helper compares them after
 * edits. An attached collection has to be detached, or replaced by another, before it is
 * destroyed. The final test also runs a rackspace switch on a second thread, so its order of
 * signals and joins matters.
 */
#include "../engine/EngineTestEnvironment.h"
#include "engine/RackSpaceState.h"
#include "../engine/GateBlock.h"
#include "MessagePump.h"

#include "engine/RackSpacePreset.h"
#include "setlist/SetlistCollection.h"
#include "InjectedMidiBackend.h"
#include "VstDescription.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
/** A gig of three rackspaces (two variations each) with a collection the engine knows. */
struct SetlistFixture : public ::testing::Test
{
    SetlistFixture()
    {
        // Each new song gets these three parts. Tests rely on that when they use parts 0 to 2
        // without asking how many there are, and when song 1 starts at number 3 in the numbering
        // test.
        env.options.setValue ("defaultParts", "Intro,Verse,Chorus");

        for (int i = 0; i < 3; ++i)
        {
            const int r = env.gig->addNewRackspace ("R" + juce::String (i), true);
            // With this second variation, 0 and 1 are the valid variation indices on each
            // rackspace; the tests use 5 and 7 as invalid ones.
            env.gig->getRackspace (r)->variations().addVariation ("Second");
        }

        env.gig->switchToRackspace (0, 0, false, nullptr);

        env.attachGigParts (&collection, nullptr);
    }

    ~SetlistFixture() override
    {
        // The destructor's body runs before the members are destroyed, so the engine lets go of
        // the collection while it still exists.
        env.attachGigParts (nullptr, nullptr);
        env.context().setSetlistMode (false);
    }

    Setlist& all()   { return *collection.getAllSongsList(); }
    juce::String uidOf (int r)   { return env.gig->getRackspace (r)->getUid(); }

    // The environment must stay declared before the collection, which is built from its context
    // and has to be destroyed first.
    kvtest::EngineTestEnvironment env;
    SetlistCollection collection { env.context(), "Song", "Setlist" };
};

/** Both program-change maps describe the same assignments, one value per part. */
void expectMirrored (const Setlist& s)
{
    // Counts the entries on the song side. Each one is looked up on the number side, so equal
    // totals at the end prove that the number side holds nothing extra.
    size_t entries = 0;

    for (auto& [song, list] : s.getPartAssignmentMap())
    {
        // A song without assignments must have no entry at all, not an empty list. A failed ASSERT
        // leaves only this helper; the calling test goes on unless it checks for failures itself.
        ASSERT_FALSE (list.empty());
        std::set<int> parts;

        for (auto& [part, value] : list)
        {
            auto it = s.getProgramChangeMap().find (value);
            ASSERT_NE (it, s.getProgramChangeMap().end()) << "value " << value;
            EXPECT_EQ (it->second, std::make_pair (song, part));
            EXPECT_TRUE (parts.insert (part).second) << "part " << part << " has two values";
            EXPECT_TRUE (juce::isPositiveAndBelow (song, s.getNumSongs()));
            ++entries;
        }
    }

    EXPECT_EQ (entries, s.getProgramChangeMap().size());
}
} // namespace

//==============================================================================
TEST_F (SetlistFixture, SongPartResolvesItsRackspace)
{
    // In the table "r1" and "r2" stand for the real uids of rackspaces 1 and 2, which exist only
    // at run time; other texts are written to the XML as they are.
    struct Case
    {
        const char* what;
        bool importing;
        int rackspace, variation;
        juce::String uid;
        bool mapped;
        int expectedRackspace, expectedVariation;
        bool snapshot;
    };

    // Without importing, uid and index must agree and the variation must exist, otherwise both
    // become -1. With importing the uid decides and the stored index is ignored: index 0 with the
    // uid of rackspace 2 gives 2. An invalid variation then falls back to 0, but the snapshot is
    // dropped. A part without a uid keeps its indices and also loses the snapshot.
    const Case cases[] = {
        { "indices kept without uid", false, 1, 1, "", false, 1, 1, false },
        { "uid agrees with index", false, 1, 1, "r1", false, 1, 1, true },
        { "uid names another rackspace", false, 1, 1, "r2", false, -1, -1, false },
        { "variation out of range", false, 1, 5, "r1", false, -1, -1, false },
        { "unknown uid", false, 1, 0, "nobody", false, -1, -1, false },
        { "import finds by uid", true, 0, 1, "r2", false, 2, 1, true },
        { "import, variation out of range", true, 0, 7, "r2", false, 2, 0, false },
        { "import, unknown uid", true, 2, 1, "nobody", false, -1, -1, false },
        { "import through uid map", true, 0, 1, "old", true, 1, 1, true },
        { "import without uid keeps indices", true, 2, 1, "", false, 2, 1, false },
    };

    for (auto& c : cases)
    {
        juce::XmlElement e ("SONG_PART");
        e.setAttribute ("songPartName", "P");
        e.setAttribute ("rackspace", c.rackspace);
        if (c.uid.isNotEmpty())
            e.setAttribute ("rackspaceID", c.uid == "r1" ? uidOf (1) : c.uid == "r2" ? uidOf (2) : c.uid);
        e.setAttribute ("variation", c.variation);
        // Each part element carries a snapshot, so a null snapshot afterwards means that reading
        // dropped it. The parent element takes ownership of the released child.
        e.addChildElement (RackSpacePreset (env.gig->getRackspace (0), "internal").createXml().release());

        // The map translates a uid from the imported gig to one in this gig: "old" leads to
        // rackspace 1, although the part's index says 0.
        std::map<juce::String, juce::String> uidMap { { "old", uidOf (1) } };
        Song song (&collection, "S");
        auto part = SongPart::restoreFromXml (&song, e, c.importing, c.mapped ? &uidMap : nullptr);

        EXPECT_EQ (part->rackspaceIndex, c.expectedRackspace) << c.what;
        EXPECT_EQ (part->variationIndex, c.expectedVariation) << c.what;
        EXPECT_EQ (part->getSnapshot() != nullptr, c.snapshot) << c.what;
    }
}

TEST_F (SetlistFixture, MissingTimeAttributesReadZeroForPartsAndDefaultsForSongs)
{
    // Absent attributes mean different things at the two levels: the song falls back to 120 bpm in
    // 4/4, the part reads 0 for all three. A part that names no rackspace gets index -1.
    auto song = Song::restoreFromXml (&collection, *juce::parseXML ("<SONG songName=\"A\"><SONG_PART songPartName=\"x\"/></SONG>"), false, nullptr);
    EXPECT_EQ (song->bpm, 120.0f);
    EXPECT_EQ (song->sigNum, 4);
    EXPECT_EQ (song->sigDen, 4);
    ASSERT_EQ (song->getNumParts(), 1);
    EXPECT_EQ (song->getPart (0)->bpm, 0.0f);
    EXPECT_EQ (song->getPart (0)->sigNum, 0);
    EXPECT_EQ (song->getPart (0)->sigDen, 0);
    EXPECT_EQ (song->getPart (0)->rackspaceIndex, -1);

    // Importing replaces the stored uid by a new one of 32 characters, while plain loading keeps
    // "abc".
    auto imported = Song::restoreFromXml (&collection, *juce::parseXML ("<SONG songName=\"A\" uid=\"abc\"/>"), true, nullptr);
    EXPECT_NE (imported->getUid(), "abc");
    EXPECT_EQ (imported->getUid().length(), 32);
    EXPECT_EQ (Song::restoreFromXml (&collection, *juce::parseXML ("<SONG uid=\"abc\"/>"), false, nullptr)->getUid(), "abc");
}

TEST (SongText, DefaultPartsAndKeyNames)
{
    EXPECT_EQ (Song::splitDefaultParts ("Intro,Verse,Chorus"), juce::StringArray ({ "Intro", "Verse", "Chorus" }));
    // Commas and semicolons both separate, and an empty item between two separators is kept as a
    // part with an empty name. Blank text still gives one part.
    EXPECT_EQ (Song::splitDefaultParts ("A;B,,C"), juce::StringArray ({ "A", "B", "", "C" }));
    EXPECT_EQ (Song::splitDefaultParts ("   "), juce::StringArray ({ "Part 1" }));
    EXPECT_EQ (Song::getKeyName (1), "C#/Db");
    EXPECT_EQ (Song::getKeyName (11), "B");
    // Numbers just outside the twelve keys, 12 and -1, both give "C".
    EXPECT_EQ (Song::getKeyName (12), "C");
    EXPECT_EQ (Song::getKeyName (-1), "C");
}

TEST (SongText, SongMidiOutBytes)
{
    struct Case { int channel, program, bank; std::vector<juce::uint8> bytes; };
    // Three messages are made: controller 0 with the upper seven bits of the bank, controller 32
    // with the lower seven, then the program change. Bank 300 is 2 * 128 + 44, hence the bytes 2
    // and 44, and program 130 wraps to 2. Channels count from 0; -1 and 16 lie outside and become
    // channel 0.
    const Case cases[] = {
        { 0, 5, 0, { 0xb0, 0, 0, 0xb0, 32, 0, 0xc0, 5 } },
        { 2, 130, 300, { 0xb2, 0, 2, 0xb2, 32, 44, 0xc2, 2 } },
        { -1, 0, 16383, { 0xb0, 0, 127, 0xb0, 32, 127, 0xc0, 0 } },   // "songMidiOutCh" 0
        { 16, 1, 1, { 0xb0, 0, 0, 0xb0, 32, 1, 0xc0, 1 } },            // "songMidiOutCh" 17
    };

    for (auto& c : cases)
    {
        std::vector<juce::uint8> bytes;
        for (auto& m : Song::makeSongMidiOutMessages (c.channel, c.program, c.bank))
            bytes.insert (bytes.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());

        EXPECT_EQ (bytes, c.bytes) << "channel " << c.channel << " bank " << c.bank;
    }
}

//==============================================================================
TEST_F (SetlistFixture, GigSetlistsRoundTripToTheSameBytes)
{
    // Songs with parts on every rackspace, a snapshot, assignments with banks in "All
    // Songs" and in a setlist of its own.
    auto* a = all().addNewSong ("Alpha");
    auto* b = all().addNewSong ("Beta");
    a->getPart (0)->rackspaceIndex = 2;
    a->getPart (0)->variationIndex = 1;
    a->getPart (1)->takeSnapshot();
    // The ampersand and the quotes must be escaped in the XML, so this name also tests that the
    // text survives writing and reading.
    a->artist = "Band & \"Friends\"";
    a->setScriptText ("On Activate\nEnd");
    b->overrideTime = true;
    b->bpm = 97.5f;
    b->sendPC = true;
    b->bankToSend = 300;
    // The arguments are song, part, program and bank. The combined number is bank * 256 + program,
    // so this gives 261, the value searched for in the XML below.
    all().setProgramChange (0, 1, 5, 1, true);
    all().setProgramChange (1, 0, 127, 16383, true);

    auto* live = collection.addSetlist ("Live");
    // The songs are added in the opposite order to "All Songs", so song 1 of this setlist is
    // Alpha. An index is valid only within its own setlist.
    live->addSong (b, false);
    live->addSong (a, false);
    live->setProgramChange (1, 2, 9, 2, true);

    const auto first = collection.createXml()->toString();
    EXPECT_TRUE (first.contains ("partPC=\"261\"")) << first;
    // The list of all songs is not written as a setlist of that name, yet it counts as setlist 0
    // after reading, which is why two setlists are expected below.
    EXPECT_FALSE (first.contains ("name=\"All Songs\""));

    SetlistCollection other (env.context(), "Song", "Setlist");
    // The second collection takes the first one's place in the engine while it is read and
    // written.
    env.attachGigParts (&other, nullptr);
    ASSERT_TRUE (other.restoreSetlistsFromXml (*juce::parseXML (first)));
    EXPECT_EQ (other.createXml()->toString(), first);
    EXPECT_EQ (other.getNumSetlists(), 2);
    EXPECT_EQ (other.getCurrentSetlistIndex(), 1);
    expectMirrored (*other.getSetlist (1));
    // The local collection ends with this test, so the fixture's own is attached again first.
    env.attachGigParts (&collection, nullptr);
}

TEST_F (SetlistFixture, SongPartElementHasItsAttributesInOrder)
{
    auto* s = all().addNewSong ("One");
    all().setProgramChange (0, 0, 3, 0, true);
    auto* p = s->getPart (0);
    p->rackspaceIndex = 1;
    p->variationIndex = 0;

    // The whole text is compared, so renaming, adding or reordering an attribute breaks this test.
    // The time attributes are written even though the part does not override the time.
    EXPECT_EQ (p->createXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<SONG_PART songPartName=\"Intro\" overrideTime=\"0\" bpm=\"120.0\" sigNum=\"4\" sigDen=\"4\" rackspace=\"1\" rackspaceID=\""
                   + uidOf (1) + "\" variation=\"0\" partPC=\"3\" midiOut=\"\"/>");

    // No rackspace has index 7, so there is no uid to write and the attribute is left out. The
    // same goes for the program change of a part without one, whereas "midiOut" is present even
    // when empty.
    p->rackspaceIndex = 7;
    const auto noRackspace = s->getPart (1)->createXml();
    EXPECT_FALSE (p->createXml()->hasAttribute ("rackspaceID"));
    EXPECT_FALSE (noRackspace->hasAttribute ("partPC"));
    EXPECT_TRUE (noRackspace->hasAttribute ("midiOut"));
}

TEST_F (SetlistFixture, SetlistReadingIgnoresUnknownSongsAndNegativeNumbers)
{
    auto* a = all().addNewSong ("A");
    const auto xml = "<SETLISTS activeSetlist=\"9\"><SETLIST name=\"S\" activeSong=\"0\"><song uid=\"missing\"><SONG_PART partIndex=\"0\" partPC=\"1\"/></song>"
                     "<SONG uid=\"" + a->getUid() + "\"><SONG_PART partIndex=\"-1\" partPC=\"4\"/><SONG_PART partIndex=\"1\" partPC=\"261\"/></SONG></SETLIST></SETLISTS>";
    auto element = juce::parseXML (xml);
    // The song itself is placed in front of the setlists, so that its uid can be resolved when the
    // setlist refers to it. The element takes ownership of the copy.
    auto copy = std::make_unique<juce::XmlElement> (*all().getSong (0)->createXml());
    element->insertChildElement (copy.release(), 0);

    // A false result does not mean that nothing was read: the setlist is there afterwards, only
    // the selection failed.
    EXPECT_FALSE (collection.restoreSetlistsFromXml (*element));   // "activeSetlist" 9 selects nothing
    ASSERT_EQ (collection.getNumSetlists(), 2);
    auto* s = collection.getSetlist (1);
    EXPECT_EQ (s->getNumSongs(), 1);
    // Of the song's two assignments the one for part -1 is dropped; the other, 261, stands for
    // program 5 in bank 1.
    EXPECT_EQ (s->getProgramChangeMap().size(), 1u);
    EXPECT_EQ (s->getProgramChangeForSongPart (0, 1), 261);
}

//==============================================================================
TEST_F (SetlistFixture, ProgramChangesFindSongsAcrossBanks)
{
    // 140 songs are more than the 128 programs of one bank, so the rows below can reach songs in
    // bank 1.
    for (int i = 0; i < 140; ++i)
        all().addNewSong ("S" + juce::String (i));

    all().setProgramChange (2, 1, 3, 1, true);   // combined 259
    all().setProgramChange (7, 0, 40, 0, true);

    struct Case { int msb, lsb, program; bool used; int song, part; };
    // An assignment for the exact bank and program wins. Otherwise the song number is bank * 128 +
    // program, so program 4 in bank 1 is song 132 and program 100 would be 228, beyond the 140
    // songs. A song with an assignment of its own cannot be reached this way. Where "used" is
    // false, the song and part columns are not compared.
    const Case cases[] = {
        { 0, 1, 3, true, 2, 1 },      // the assignment in bank 1
        { 0, 0, 40, true, 7, 0 },
        { 0, 0, 5, true, 5, 0 },      // no assignment: song 5
        { 0, 0, 3, true, 3, 0 },      // program 3 of bank 0 is not the bank-1 assignment
        { 0, 0, 2, false, 7, 0 },     // song 2 answers only its own assignment
        { 0, 1, 4, true, 132, 0 },    // fall-back counts 128 songs per bank
        { 0, 1, 100, false, 132, 0 }, // song 228 does not exist
    };

    for (auto& c : cases)
    {
        // The gig remembers the bank between program changes, so both halves are set for each row;
        // otherwise a row would depend on the one before it.
        env.gig->setBankSelectMSB (c.msb);
        env.gig->setBankSelectLSB (c.lsb);
        // The selection is noted before each call, since a program change that is not used must
        // leave it where it was.
        const auto before = std::make_pair (all().getCurrentSongIndex(), all().getCurrentSongPartIndex());
        EXPECT_EQ (collection.handleProgramChange (c.program), c.used) << "program " << c.program << " bank " << c.lsb;

        if (c.used)
            EXPECT_EQ (std::make_pair (all().getCurrentSongIndex(), all().getCurrentSongPartIndex()), std::make_pair (c.song, c.part))
                << "program " << c.program;
        else
            EXPECT_EQ (std::make_pair (all().getCurrentSongIndex(), all().getCurrentSongPartIndex()), before);
    }

    env.gig->loadingGig = true;
    EXPECT_FALSE (collection.handleProgramChange (40));
    env.gig->loadingGig = false;
}

TEST_F (SetlistFixture, UniqueNames)
{
    all().addNewSong ("Song 1");
    all().addNewSong ("Ballad");
    collection.addSetlist ("Gig");

    struct Case { bool song; const char* in; const char* out; };
    // Names are compared without regard to case but returned as typed: "BALLAD" meets "Ballad" and
    // becomes "BALLAD 1". Spaces at the ends are removed. The default bases differ: "song" gets a
    // number in any case, while "setlist" stays as it is as long as nothing has that name.
    const Case cases[] = {
        { true, "  ", "Song 2" },      // blank: the default base, " 1" taken
        { true, "song", "song 2" },    // the default base in lower case always gets a number ("Song 1" is taken)
        { true, "BALLAD", "BALLAD 1" },
        { true, " New ", "New" },
        { false, "", "Setlist 1" },
        { false, "setlist", "setlist" },
        { false, "gig", "gig 1" },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.song ? collection.makeUniqueSongName (c.in) : collection.makeUniqueSetlistName (c.in), juce::String (c.out)) << c.in;
}

TEST_F (SetlistFixture, RandomEditsKeepTheMapsMirrored)
{
    // With a fixed seed the same build repeats the same edits, so the step number in a failure
    // message leads back to the failing operation.
    std::mt19937 random (38);
    auto* live = collection.addSetlist ("Live");

    for (int step = 0; step < 3000; ++step)
    {
        auto* s = random() % 2 ? live : &all();
        const int n = s->getNumSongs();
        const int op = (int) (random() % 10);

        // A setlist with fewer than three songs grows first, so that the remainders by n below
        // never divide by zero. New songs go into both lists. Moves may aim as far as n + 1, past
        // the end. The rarer operations have a second random condition; when it fails, the step
        // ends in the last branch and sets a program change.
        if (op == 0 || n < 3)
            live->addSong (all().addNewSong ("S" + juce::String (step)), random() % 2);
        else if (op == 1)
            s->moveSong ((int) (random() % n), (int) (random() % (n + 2)), random() % 2);
        else if (op == 2 && n > 6)
            s->removeSongAt ((int) (random() % n));
        else if (op == 3)
            s->sortSongsByName();
        else if (op == 4)
            s->sortSongsByProgramChange();
        else if (op == 5 && random() % 8 == 0)
            s->numberEveryPart ((int) (random() % 128), (int) (random() % 3));
        else if (op == 6 && random() % 8 == 0)
            collection.syncProgramChangesWithAllSongs();
        else if (op == 7 && random() % 20 == 0)
            collection.removeAllProgramChanges (s, false);
        else if (op == 8)
        {
            // Songs start with three parts, grow to six and then lose one at a time, so they never
            // have fewer than three. The part numbers 0 to 2 used in the last branch therefore
            // exist.
            auto* song = s->getSong ((int) (random() % n));
            song->selectPart ((int) (random() % song->getNumParts()));
            if (song->getNumParts() < 6)
                song->addPart ("More");
            else
                song->removeCurrentPart();
        }
        else
            s->setProgramChange ((int) (random() % n), (int) (random() % 3), (int) (random() % 8) - 1, (int) (random() % 2), true);

        // Both lists are checked after each step, because they share their songs and a change to a
        // song's parts affects the assignments in both.
        expectMirrored (all());
        expectMirrored (*live);

        // The helper's ASSERT does not end this test, so it stops here at the first broken step;
        // later steps would only report the same damage again.
        if (HasFailure())
            FAIL() << "after step " << step << " (operation " << op << ")";
    }
}

TEST_F (SetlistFixture, AssignmentsFollowMovedAndRemovedSongs)
{
    for (int i = 0; i < 5; ++i)
        all().addNewSong ("S" + juce::String (i));

    for (int i = 0; i < 5; ++i)
        all().setProgramChange (i, 0, 10 + i, 0, true);

    all().selectSong (0, 0);
    auto* first = all().getSong (0);
    // The order becomes S1 S2 S3 S0 S4. S0 takes its number 10 to index 3, S1 with 11 moves up to
    // index 0, and the selection stays with the same song, not the same index.
    all().moveSong (0, 3, false);
    EXPECT_EQ (all().getCurrentSong(), first);
    EXPECT_EQ (all().getProgramChangeForSongPart (3, 0), 10);
    EXPECT_EQ (all().getProgramChangeForSongPart (0, 0), 11);

    all().selectSong (4, 0);
    all().removeSongAt (4);
    // The selected song was the last, so the selection moves to the new last one, index 3.
    EXPECT_EQ (all().getCurrentSongIndex(), 3);
    // Index 1 holds S2 now. Without it the order is S1 S3 S0, so 13 is found at index 1 and 10 at
    // index 2.
    all().removeSongAt (1);
    EXPECT_EQ (all().getProgramChangeForSongPart (1, 0), 13);
    EXPECT_EQ (all().getProgramChangeForSongPart (2, 0), 10);
    expectMirrored (all());

    // Sorting by program change: values 300, none, 2 give C, A, B.
    auto* s = collection.addSetlist ("Sort");
    for (auto name : { "A", "B", "C" })
        s->addSong (all().addNewSong (name), false);
    s->clearProgramChanges();
    // 300 is split into program 44 and bank 1, since 1 * 256 + 44 = 300. Sorting puts the smaller
    // combined number first and songs without one last.
    s->setProgramChange (0, 0, 300 & 0xff, 1, true);
    s->setProgramChange (2, 0, 2, 0, true);
    s->sortSongsByProgramChange();
    EXPECT_EQ (s->getSong (0)->getName() + s->getSong (1)->getName() + s->getSong (2)->getName(), "CAB");
}

TEST_F (SetlistFixture, NumberingToolsWrapBanks)
{
    for (int i = 0; i < 130; ++i)
        all().addNewSong ("S" + juce::String (i));

    all().numberFirstParts (0, 0);
    EXPECT_EQ (all().getProgramChangeForSongPart (127, 0), 127);
    // The program runs only to 127 and then the bank goes up, but a bank counts 256 in the
    // combined number. The step from song 127 to song 128 is therefore from 127 to 256.
    EXPECT_EQ (all().getProgramChangeForSongPart (128, 0), 256);
    EXPECT_EQ (all().getProgramChangeForSongPart (129, 0), 257);

    // Programs 126 and 127 are the last two of the highest bank. A map of exactly two entries also
    // shows that the numbers from the earlier call were removed.
    all().numberFirstParts (126, 16383);   // the last bank: two songs, then nothing more
    EXPECT_EQ (all().getProgramChangeMap().size(), 2u);

    all().numberWithBanks (5);
    // Here each song has a bank of its own and the part is the program: song 1 gets bank 5 + 1 and
    // its part 2 gets program 2.
    EXPECT_EQ (all().getProgramChangeForSongPart (1, 2), Setlist::combine (2, 6));

    all().numberWithBanks (16382);   // two songs fit below the last bank, the rest get none
    EXPECT_EQ (all().getProgramChangeForSongPart (1, 0), Setlist::combine (0, 16383));
    EXPECT_FALSE (all().songHasAssignments (2));

    all().numberEveryPart (0, 0);
    EXPECT_EQ (all().getProgramChangeForSongPart (1, 0), 3);   // three parts per song
}

TEST_F (SetlistFixture, SongPartsFollowRackspaceAndVariationEdits)
{
    auto* song = all().addNewSong ("S");
    song->getPart (0)->rackspaceIndex = 0;
    song->getPart (1)->rackspaceIndex = 2;
    song->getPart (1)->variationIndex = 1;
    song->getPart (2)->rackspaceIndex = 1;
    song->getPart (2)->variationIndex = 1;

    env.gig->moveRackspace (2, 0, true);   // R2 R0 R1
    // Parts store an index, so each must be renumbered to stay on the same rackspace: R0 goes from
    // 0 to 1, R2 from 2 to 0 and R1 from 1 to 2.
    EXPECT_EQ (song->getPart (0)->rackspaceIndex, 1);
    EXPECT_EQ (song->getPart (1)->rackspaceIndex, 0);
    EXPECT_EQ (song->getPart (2)->rackspaceIndex, 2);

    auto* r2 = env.gig->getRackspace (0);
    // Variation 1 of R2 is the one that part 1 uses. It is made current so that the deletion hits
    // exactly that variation; the part then takes the variation that has become current.
    env.gig->switchToRackspace (0, 1, false, nullptr);
    r2->variations().deleteCurrentVariation();
    EXPECT_EQ (song->getPart (1)->variationIndex, r2->variations().getCurrentVariationIndex());

    // R1 is made current before R0 is deleted. Part 0 loses its rackspace and follows the current
    // one, while part 2 stays on R1, whose index drops from 2 to 1.
    env.gig->switchToRackspace (2, 0, false, nullptr);
    ASSERT_TRUE (env.gig->deleteRackspace (1));   // R2 R1
    EXPECT_EQ (song->getPart (0)->rackspaceIndex, env.gig->getCurrentRackspaceIndex());
    EXPECT_EQ (song->getPart (2)->rackspaceIndex, 1);
}

TEST_F (SetlistFixture, APartsMidiGoesToTheOutputOfItsNameBeforeABlockWithThatHandle)
{
    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setOutputDevices ({ "Synth", "Elsewhere" });
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);
    std::shared_ptr<KVMidiOutput> synth = devices.openMidiOutput (0), elsewhere = devices.openMidiOutput (1);
    ASSERT_NE (synth, nullptr);
    ASSERT_NE (elsewhere, nullptr);
    // The lookup captures the two outputs of this test by reference, so it must not stay installed
    // after the test has ended.
    MIDIMessageSender::setOutputLookup ([&] (const juce::String& name)
    {
        return name == "Synth" ? synth : name == "Elsewhere" ? elsewhere : std::shared_ptr<KVMidiOutput>();
    });
    // Declared after the outputs, this object is destroyed before them and removes the lookup in
    // time, also when an ASSERT leaves the test early.
    struct Restore { ~Restore() { MIDIMessageSender::setOutputLookup (nullptr); } } restore;

    auto sent = [&] (const char* output)
    {
        juce::StringArray all;
        for (auto& m : midi->getSentMessages (output))
            all.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));
        return all.joinIntoString (" ");
    };

    // A MIDI Out block to "Elsewhere" whose handle is "Synth", and one handled "keys".
    auto& rack = *env.gig->getRackspace (0);
    // Both blocks play to "Elsewhere", whatever their handles say. A message that arrives there
    // must therefore have gone through a block, not through the output named "Synth".
    const auto block = [&] (const char* handle)
    {
        auto description = kvtest::internalDescription ("MIDI Out");
        description.name = "MIDI Out (Elsewhere)";
        description.descriptiveName = "Elsewhere";
        const auto id = (juce::uint32) rack.addPlugin (description);
        EXPECT_GT (id, 0u);
        EXPECT_TRUE (rack.blockNames().setNodeHandleName (id, handle));
        return dynamic_cast<MIDIMessageSender*> (rack.getProcessorForNode (id));
    };
    auto* named = block ("Synth");
    auto* keys = block ("keys");
    ASSERT_NE (named, nullptr);
    ASSERT_NE (keys, nullptr);

    auto* song = all().addNewSong ("S");
    auto* part = song->getPart (0);
    part->rackspaceIndex = 0;
    juce::Array<TargetedMidiMessage> messages;
    // "Synth" is both an output and a block's handle, "keys" only a handle, and "Nowhere" neither
    // of them.
    messages.add ({ juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100), "Synth" });
    messages.add ({ juce::MidiMessage::controllerEvent (5, 7, 127), "keys" });
    messages.add ({ juce::MidiMessage::noteOn (5, 61, (juce::uint8) 100), "Nowhere" });
    part->sendMidiMessages (messages);

    // The output took the note as it is; the block of that handle got nothing, the
    // other block sent its message to its own device.
    EXPECT_EQ (sent ("Synth"), "943c64");
    EXPECT_TRUE (keys->getSendQueue().waitUntilSent (5000));
    EXPECT_TRUE (named->getSendQueue().waitUntilSent (5000));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return sent ("Elsewhere").isNotEmpty(); }));
    // The extra time lets a wrongly routed note arrive before its absence is checked.
    kvtest::pump (100);
    EXPECT_FALSE (sent ("Elsewhere").contains ("3c64")) << sent ("Elsewhere");
    // 07 and 7f are controller 7 and value 127; the status byte is not compared.
    EXPECT_TRUE (sent ("Elsewhere").endsWith ("077f")) << sent ("Elsewhere");
}

TEST_F (SetlistFixture, APartRefusedWhileAnotherSwitchRunsGoesOutWhenItEndsAndTheLatestWins)
{
    env.context().setSetlistMode (true);
    const double gigTempo = env.gig->getCurrentTempo();

    // Part 1 plays rackspace 2 at 150 bpm, part 2 rackspace 0 at the gig's tempo.
    auto* song = all().addNewSong ("Song");
    auto* fast = song->getPart (1);
    fast->rackspaceIndex = 2;
    fast->variationIndex = 1;
    fast->overrideTime = true;
    fast->bpm = 150.0f;
    song->getPart (2)->rackspaceIndex = 0;
    song->getPart (2)->variationIndex = 0;
    song->getPart (0)->rackspaceIndex = 0;

    // Another switch (to rackspace 1) holds the switch lock on its own thread.
    auto holdASwitch = [&] (kvtest::GateBlock& gate, std::thread& other)
    {
        gate.armed = true;
        other = std::thread ([&] { env.gig->switchToRackspace (1, 0, false, nullptr); });
        ASSERT_TRUE (gate.entered.wait (10000));
        ASSERT_TRUE (env.gig->isSwitching());
    };

    auto select = [&] (int part)
    {
        // The selection is made under the collection's model lock, which is released as soon as
        // the lambda returns and is not held while the test waits.
        const SetlistCollection::ModelLock lock (collection);
        all().selectSong (0, part);
    };

    auto* gate = new kvtest::GateBlock();
    // The rackspace owns the gate from here on; the raw pointer stays usable because rackspace 1
    // is not deleted in this test.
    env.gig->getRackspace (1)->addProcessorNode (std::unique_ptr<juce::AudioProcessor> (gate));

    // Refused: nothing of the part goes out yet, not even its tempo.
    std::thread other;
    holdASwitch (*gate, other);
    select (1);
    EXPECT_TRUE (collection.hasPendingActivation());
    EXPECT_NEAR (env.gig->getCurrentTempo(), gigTempo, 0.01);

    // When the running switch ends the part is retried: its rackspace, variation and tempo.
    gate->release.signal();
    // The gate must be released before the join, or the join would wait for a switch that cannot
    // end.
    other.join();
    // The retry needs the message loop, so the test pumps until the rackspace changes.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return env.gig->getCurrentRackspaceIndex() == 2; }));
    EXPECT_EQ (env.gig->getCurrentVariationIndex (), 1);
    EXPECT_NEAR (env.gig->getCurrentTempo(), 150.0, 0.01);
    EXPECT_FALSE (collection.hasPendingActivation());

    // Two selections while a switch runs: only the later one is played afterwards.
    gate->release.reset();
    gate->entered.reset();
    holdASwitch (*gate, other);
    select (1);
    select (2);
    gate->release.signal();
    other.join();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! collection.hasPendingActivation(); }));
    // Rackspace 0 and the gig's own tempo belong to part 2. Had part 1 been played last, this
    // would be rackspace 2 at 150 bpm.
    EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 0);
    EXPECT_NEAR (env.gig->getCurrentTempo(), gigTempo, 0.01);
    EXPECT_EQ (all().getCurrentSongPartIndex(), 2);
}

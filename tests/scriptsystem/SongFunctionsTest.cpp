// Song and setlist functions on a setlist of three songs: the setlist-mode guard,
// reads, stepping through songs and parts, and renames (marked as changes of the gig).
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "base/OptionKeys.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongPart.h"

#include "MessagePump.h"
#include "ScriptThreadWait.h"

using namespace kvtest;

namespace
{
// Runs gig scripts against a setlist collection of three songs and checks the printed answers, the
// current song and part, and the stored song data. The fixture attaches the collection to the gig,
// gives the second song known values, selects the first song and turns setlist mode on. run()
// waits for the script thread and pumps messages before it returns the log, so where() and song()
// can be read straight after it. Position and song data carry over from one run to the next within
// a test.
struct SongFunctions : ::testing::Test
{
    EngineTestEnvironment env;
    // Declared after env because it is built from env's context; it is therefore also destroyed
    // before env.
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    ScriptLogCapture log;
    TestScriptOwner gigScript { ScriptOwnerKind::gigScript, "Gig" };

    SongFunctions()
    {
        env.gig->addNewRackspace ("Piano", true);
        env.attachGigParts (&collection, nullptr);
        gigScript.useEngineContext (env.context());

        for (auto* name : { "Intro", "Ballad", "Finale" })
        {
            auto* song = collection.getAllSongsList()->addNewSong (name);
            // Points the parts at the one rackspace added above, so that selecting a part has a
            // valid target.
            for (int p = 0; p < song->getNumParts(); ++p)
                song->getPart (p)->rackspaceIndex = 0;
        }

        auto* ballad = song (1);
        ballad->artist = "The Band";
        ballad->rootNote = 0;
        ballad->bpm = 96.5f;
        collection.getAllSongsList()->selectSong (0, 0);
        env.context().setSetlistMode (true);
        // Comes last, so that nothing done in the set-up can pass for a change made by a script.
        env.gig->setChangedFlag (false);
    }

    ~SongFunctions() override
    {
        env.context().setSetlistMode (false);
        // The collection goes before the environment does, so the gig has to let go of it here.
        env.attachGigParts (nullptr, nullptr);
    }

    Song* song (int i)   { return collection.getAllSongsList()->getSong (i); }

    juce::String run (const juce::String& body)
    {
        log.clear();
        const auto result = gigScript.compileSource ("Initialization\n" + body + "\nEnd\n");
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        waitForScriptThread();
        pump (50);
        return log.getLines().joinIntoString ("|");
    }

    // Song index first, then part index. A song must be selected, since the current song is used
    // without a check.
    std::pair<int, int> where()
    {
        auto* s = collection.getAllSongsList();
        return { s->getCurrentSongIndex(), s->getCurrentSong()->getCurrentPartIndex() };
    }
};
} // namespace

TEST_F (SongFunctions, OutsideSetlistModeOnlyFourFunctionsAnswer)
{
    env.context().setSetlistMode (false);
    // Reads as false, -1, 1 and All Songs run together: no current setlist, yet one setlist that
    // can be counted and named.
    EXPECT_EQ (run ("Print(BoolToString(InSetlistMode()) + IntToString(GetCurrentSetlistIndex()) + IntToString(GetSetlistCount()) + GetSetlistName(0))"),
               "false-11All Songs");

    // One call each for counting, stepping, renaming and reading the current song. The error ends
    // the script, which is why the Print after the call leaves no line.
    for (auto* call : { "Print(IntToString(GetSongCount()))", "NextSong()", "SetSongName(0, \"x\")", "Print(GetCurrentSongName())" })
    {
        const auto out = run (juce::String (call) + " Print(\"not reached\")");
        EXPECT_TRUE (out.contains ("You must be in setlist mode for song operations")) << call << ": " << out;
        EXPECT_FALSE (out.contains ("not reached")) << call;
    }
}

TEST_F (SongFunctions, ReadsOfSongsAndParts)
{
    // Bad song indexes (9 and -1) give (Unknown), and a part index equal to the part count gives
    // an empty name. Song lookup ignores case, unlike the rackspace lookup: FINALE gives 2, Nope
    // gives -1. Part counts and names are taken from the song itself, so the test does not depend
    // on which parts a new song gets.
    EXPECT_EQ (run ("Print(IntToString(GetSongCount()) + \" \" + GetSongName(1) + \" \" + GetSongArtistName(1) + \" \" + GetSongArtistName(9))\n"
                    "Print(GetSongKeySignature(1) + \" \" + GetSongKeySignature(-1) + \" \" + DoubleToString(GetSongBPM(1), 1))\n"
                    "Print(IntToString(GetSongIndex(\"FINALE\")) + IntToString(GetSongIndex(\"Nope\")) + \" \" + GetCurrentSetlistName())\n"
                    "Print(IntToString(GetSongPartCount()) + IntToString(GetCurrentSongPart()) + GetSongPartName(1) + \"[\" + GetSongPartName(GetSongPartCount()) + \"]\")\n"
                    "Print(GetCurrentSongName() + \" \" + GetCurrentSongPartName() + \" \" + IntToString(GetSongPartTimeSigNumerator(0, 5)))"),
               "3 Ballad The Band (Unknown)|C Major (Unknown) 96.5|2-1 All Songs|" + juce::String (song (0)->getNumParts()) + "0"
                   + song (0)->getPart (1)->getName() + "[]|Intro " + song (0)->getPart (0)->getName() + " 0");
}

TEST_F (SongFunctions, SteppingThroughSongsAndParts)
{
    env.options.setValue (OptionKeys::songPartSwitchingOnly, true);
    const auto last = song (0)->getNumParts() - 1;
    run ("SongMoveDown()");
    EXPECT_EQ (where(), std::make_pair (0, 1));
    // Starts from part 1 and steps as many times as the last index, which is one step too many.
    // With four parts that is 2, 3, and a third step that must stay on 3.
    for (int i = 0; i < last; ++i)
        run ("SongNextPart()");
    EXPECT_EQ (where(), std::make_pair (0, last)) << "part switching only: the song is not left";

    env.options.setValue (OptionKeys::songPartSwitchingOnly, false);
    run ("SongMoveDown()");
    EXPECT_EQ (where(), std::make_pair (1, 0));
    run ("SongMoveUp()");
    EXPECT_EQ (where(), std::make_pair (0, 0)) << "moving up from part 0 lands on part 0 of the song before";

    // From song 0 the third call has nowhere to go: the list stops at 2 and does not wrap round.
    run ("NextSong() NextSong() NextSong()");
    EXPECT_EQ (where(), std::make_pair (2, 0));
    run ("PrevSong() SetSongPart(1)");
    EXPECT_EQ (where(), std::make_pair (1, 1));
    // The first call moves to song 0, part 1; the refused one returns false and leaves that
    // position alone, as the next check shows.
    EXPECT_EQ (run ("Print(BoolToString(SwitchToSongByIndex(0, 1)) + BoolToString(SwitchToSongByIndex(7, 0)))"), "truefalse");
    EXPECT_EQ (where(), std::make_pair (0, 1));
}

TEST_F (SongFunctions, RenamesAreKeptAndMarkTheGigChanged)
{
    // A name made of spaces counts as empty, although spaces around a real name are kept further
    // down.
    EXPECT_TRUE (run ("SetSongName(0, \"  \")").contains ("Song name cannot be empty"));
    EXPECT_TRUE (run ("SetSongPartName(0, 0, \"\")").contains ("Song part name cannot be empty"));

    run ("SetSongPartName(1, 1, \"Bridge\")");
    EXPECT_EQ (song (1)->getPart (1)->getName(), "Bridge");
    // Checked before the song renames, so that they cannot be what set the flag.
    EXPECT_TRUE (env.gig->hasChangedSinceSaved()) << "a renamed part is a change of the gig";

    run ("SetSongName(1, \" Slow one \") SetArtistName(1, \"\")");
    EXPECT_EQ (song (1)->getName(), " Slow one ");
    EXPECT_EQ (song (1)->artist, "");

    // Unlike SetSongName, this call trims its texts, and it reads the mode without minding case.
    // Numbers out of range are adjusted instead of refused: tempo 1000 becomes 640, 200 becomes
    // root note 7, and the signature 40 over 3 becomes 32 over 4.
    run ("SetSongInformation(2, \" Last \", \" Them \", 1000.0, 200, \" MINOR \", 40, 3)");
    EXPECT_EQ (song (2)->getName(), "Last");
    EXPECT_EQ (song (2)->artist, "Them");
    EXPECT_EQ (song (2)->bpm, 640.0f);
    EXPECT_EQ (song (2)->rootNote, 7);
    EXPECT_TRUE (song (2)->usesMinorKey);
    EXPECT_EQ (song (2)->sigNum, 32);
    EXPECT_EQ (song (2)->sigDen, 4);
}

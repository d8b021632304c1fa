// Lyrics files imported as songs: titles name the songs, outside files are copied into
// the lyrics folder, and an existing different file there is never replaced without
// the performer's consent; what could not be copied is reported and not linked.

#include "../engine/EngineTestEnvironment.h"
#include "PipeReleaser.h"
#include "TempFolder.h"

#include "base/DialogService.h"
#include "setlist/ChordProImport.h"
#include "setlist/SetlistCollection.h"

#include <gtest/gtest.h>

namespace
{
struct LyricsImport : public ::testing::Test
{
    kvtest::EngineTestEnvironment env;
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    kvtest::TempFolder temp;
    juce::File lyrics = temp / "Lyrics";
    juce::File outside = temp / "Downloads";

    LyricsImport()
    {
        env.options.setValue ("defaultParts", "Intro");
        lyrics.createDirectory();
        outside.createDirectory();
        env.attachGigParts (&collection, nullptr);
    }

    ~LyricsImport() override   { env.attachGigParts (nullptr, nullptr); }

    Song* song (const char* name)   { return collection.getAllSongsList()->findSongByName (name); }
};
} // namespace

TEST_F (LyricsImport, FilesBecomeSongsLinkedInsideTheFolder)
{
    (lyrics.getChildFile ("inside.pro")).replaceWithText ("{t: Inside}\n{st: Band}\n[C]la", false, false, "\n");
    (outside.getChildFile ("away.cho")).replaceWithText ("{title: Away}\nla", false, false, "\n");
    (outside.getChildFile ("untitled.cho")).replaceWithText ("no title", false, false, "\n");

    DialogService::ScopedHandler answers (0);
    const auto problems = ChordProImport::importFiles (collection, { lyrics.getChildFile ("inside.pro"), outside.getChildFile ("away.cho"), outside.getChildFile ("untitled.cho") }, lyrics);

    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    ASSERT_NE (song ("Inside"), nullptr);
    EXPECT_EQ (song ("Inside")->artist, "Band");
    EXPECT_EQ (song ("Inside")->lyricsFile, "\\inside.pro");
    ASSERT_NE (song ("Away"), nullptr);
    EXPECT_EQ (song ("Away")->lyricsFile, "\\away.cho");
    EXPECT_EQ ((lyrics.getChildFile ("away.cho")).loadFileAsString(), "{title: Away}\nla");
    EXPECT_EQ (answers.getRequests().size(), 1u);   // the one question about outside files
    EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 2);
}

TEST_F (LyricsImport, PipesAreReportedAndNeverOpened)
{
    // A pipe inside the folder or outside it would block the import for good; a reader
    // stuck on one is let go (so a fault fails here rather than hanging) and counted.
    kvtest::PipeReleaser pipes;
    ASSERT_TRUE (pipes.make (lyrics.getChildFile ("inside.pro")));
    ASSERT_TRUE (pipes.make (outside.getChildFile ("away.cho")));

    DialogService::ScopedHandler answers (0);
    const auto problems = ChordProImport::importFiles (collection, { lyrics.getChildFile ("inside.pro"), outside.getChildFile ("away.cho") }, lyrics);

    const juce::String reason = " (This is not a regular file (a pipe, device or socket))";
    juce::StringArray expected;
    for (auto* name : { "inside.pro", "away.cho" })
        expected.add (juce::String (name) + ": the file could not be read" + reason);
    EXPECT_EQ (problems, expected)
        << problems.joinIntoString ("\n");
    EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 0);
    EXPECT_FALSE (lyrics.getChildFile ("away.cho").exists());
    EXPECT_EQ (pipes.getReleases(), 0);
}

TEST_F (LyricsImport, AnExistingDifferentFileIsKeptUnlessReplacingIsAllowed)
{
    (lyrics.getChildFile ("song.pro")).replaceWithText ("{t: Mine}\nmy own words", false, false, "\n");
    (outside.getChildFile ("song.pro")).replaceWithText ("{t: Theirs}\nother words", false, false, "\n");

    // OK to importing from outside, Cancel to replacing: the own file stays, nothing links.
    {
        int asked = 0;
        DialogService::ScopedHandler answers ([&asked] (DialogService::Request&) { return asked++ == 0 ? 0 : 1; });
        const auto problems = ChordProImport::importFiles (collection, { outside.getChildFile ("song.pro") }, lyrics);
        ASSERT_EQ (problems.size(), 1);
        EXPECT_TRUE (problems[0].startsWith ("song.pro: not imported"));
        EXPECT_EQ (answers.getRequests().back().title, "Replace lyrics file?");
    }
    EXPECT_EQ ((lyrics.getChildFile ("song.pro")).loadFileAsString(), "{t: Mine}\nmy own words");
    EXPECT_EQ (song ("Theirs"), nullptr);

    // A source that has gone is reported, not linked.
    {
        DialogService::ScopedHandler answers (0);
        const auto problems = ChordProImport::importFiles (collection, { outside.getChildFile ("gone.pro") }, lyrics);
        ASSERT_EQ (problems.size(), 1);
        EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 0);
    }

    // Allowed: replaced and linked.
    {
        DialogService::ScopedHandler answers (0);
        EXPECT_TRUE (ChordProImport::importFiles (collection, { outside.getChildFile ("song.pro") }, lyrics).isEmpty());
    }
    EXPECT_EQ ((lyrics.getChildFile ("song.pro")).loadFileAsString(), "{t: Theirs}\nother words");
    ASSERT_NE (song ("Theirs"), nullptr);
    EXPECT_EQ (song ("Theirs")->lyricsFile, "\\song.pro");
}

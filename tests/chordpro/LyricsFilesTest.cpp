// The lyrics folder's rules on real folders: stored names with either separator,
// traversal and symbolic links out of the folder, letter case, the include reader's
// limits, CR LF writing, and the private folder of the page files.

#include "PipeReleaser.h"
#include "TempFolder.h"

#include "chordpro/ChordProPageFolder.h"
#include "chordpro/LyricsFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File operator/ (const juce::File& f, const char* child)   { return f.getChildFile (child); }

struct LyricsFolder : public ::testing::Test
{
    kvtest::TempFolder temp;
    juce::File lyrics = temp / "Lyrics";
    juce::File outside = temp / "Other";

    LyricsFolder()
    {
        (lyrics / "Sub").createDirectory();
        outside.createDirectory();
        lyrics.getChildFile ("Sub/song.pro").replaceWithText ("[C]in", false, false, "\n");
        outside.getChildFile ("secret.pro").replaceWithText ("secret", false, false, "\n");
        lyrics.getSiblingFile ("Lyrics2").createDirectory();
        ::symlink (outside.getFullPathName().toRawUTF8(), lyrics.getChildFile ("link").getFullPathName().toRawUTF8());
    }
};
} // namespace

TEST_F (LyricsFolder, StoredNamesResolveOnlyInsideTheFolder)
{
    struct Case { const char* stored; const char* expected; };
    const Case cases[] = {
        { "\\Sub\\song.pro", "Sub/song.pro" },
        { "/Sub/song.pro", "Sub/song.pro" },
        { "Sub\\song.pro", "Sub/song.pro" },
        { "\\new.pro", "new.pro" },                 // need not exist yet
        { "\\..\\Other\\secret.pro", nullptr },
        { "/Sub/../../Other/secret.pro", nullptr },
        { "\\link\\secret.pro", nullptr },          // a link that leads out
        { "\\..\\Lyrics2\\x.pro", nullptr },        // a sibling sharing the prefix
        { "", nullptr },
        { "\\", nullptr },
    };

    for (auto& c : cases)
    {
        const auto file = LyricsFiles::resolve (lyrics, c.stored);
        if (c.expected == nullptr)
            EXPECT_EQ (file, juce::File()) << c.stored;
        else
            EXPECT_EQ (file, lyrics.getChildFile (c.expected)) << c.stored;
    }

    // Letter case matters on this system: another case is another folder.
    EXPECT_FALSE (LyricsFiles::isInside (lyrics, temp.get().getChildFile ("lyrics/Sub/song.pro")));
    EXPECT_EQ (LyricsFiles::storedNameFor (lyrics, lyrics / "Sub" / "song.pro"), "\\Sub\\song.pro");
    EXPECT_EQ (LyricsFiles::storedNameFor (lyrics, outside / "secret.pro"), "");
    EXPECT_EQ (LyricsFiles::storedNameFor (lyrics, lyrics / "link" / "secret.pro"), "");
}

TEST_F (LyricsFolder, IncludesReadSmallFilesInsideTheFolderOnly)
{
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "Sub/song.pro"), "[C]in");
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, lyrics.getChildFile ("Sub/song.pro").getFullPathName()), "[C]in");
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, outside.getChildFile ("secret.pro").getFullPathName()), "");
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "../Other/secret.pro"), "");
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "link/secret.pro"), "");
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "/etc/passwd"), "");
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "Sub"), "");

    juce::MemoryBlock big ((size_t) LyricsFiles::maxIncludeBytes + 1, true);
    (lyrics / "big.txt").replaceWithData (big.getData(), big.getSize());
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "big.txt"), "");

    // A pipe inside the folder is never opened (it would block the page for good).
    kvtest::PipeReleaser pipes;
    ASSERT_TRUE (pipes.make (lyrics / "pipe.pro"));
    EXPECT_EQ (LyricsFiles::readInclude (lyrics, "pipe.pro"), "");
    EXPECT_EQ (pipes.getReleases(), 0);
}

TEST_F (LyricsFolder, TextIsWrittenWithCrLfAndAFailureIsReported)
{
    EXPECT_EQ (LyricsFiles::toCrLf ("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");

    const auto target = lyrics / "saved.pro";
    ASSERT_TRUE (LyricsFiles::writeWithCrLf (target, "[C]one\ntwo").wasOk());
    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), "[C]one\r\ntwo");

    EXPECT_TRUE (LyricsFiles::writeWithCrLf (temp.get().getChildFile ("missing/x.pro"), "x").failed());
}

TEST_F (LyricsFolder, PagesGoToAPrivateFolderAndOnlyOwnFilesAreDeleted)
{
    // A usable shared folder is made private; old pages beyond the few kept go.
    juce::File used;
    {
        ChordProPageFolder pages (temp.get());
        used = pages.getFolder();
        EXPECT_EQ (used, temp.get().getChildFile ("kvchordprotemp"));
        struct stat info {};
        ASSERT_EQ (::stat (used.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0700u);

        (used / "someone-elses.txt").replaceWithText ("keep", false, false, "\n");
        juce::Array<juce::File> files;
        for (int i = 0; i < ChordProPageFolder::keptPages + 2; ++i)
            files.add (pages.writePage ("<p>\n" + juce::String (i)));

        EXPECT_TRUE (files.getLast().getFileName().startsWith ("temp_"));
        EXPECT_TRUE (files.getLast().getFileName().endsWith (".html"));
        EXPECT_NE (files[0], files[1]);
        EXPECT_FALSE (files[0].exists());
        EXPECT_TRUE (files.getLast().exists());
        EXPECT_EQ (files.getLast().loadFileAsString(), "<p>\r\n" + juce::String (ChordProPageFolder::keptPages + 1));
    }
    EXPECT_TRUE ((used / "someone-elses.txt").existsAsFile());
    EXPECT_EQ (used.findChildFiles (juce::File::findFiles, false, "temp_*").size(), 0);

    // A link in its place is not followed: the pages go to a fresh folder of their own.
    used.deleteRecursively();
    ::symlink (outside.getFullPathName().toRawUTF8(), used.getFullPathName().toRawUTF8());
    ChordProPageFolder pages (temp.get());
    EXPECT_NE (pages.getFolder(), used);
    EXPECT_TRUE (pages.getFolder().isDirectory());
    EXPECT_TRUE (pages.writePage ("x").isAChildOf (pages.getFolder()));
    EXPECT_EQ (outside.findChildFiles (juce::File::findFiles, false, "temp_*").size(), 0);
}

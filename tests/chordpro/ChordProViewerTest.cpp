// The lyrics viewer and window on real files in a lyrics folder: the page file each
// render writes (inert, with the expected body), viewing that leaves the file alone,
// edits written back with CR LF, transposition, anchors, failed saves reported, and
// the window following the current song only inside the lyrics folder.

#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TestLyricsSongLink.h"
#include "WidgetLookDoubles.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "chordpro/ChordProViewer.h"
#include "chordpro/KVChordProTokenizer.h"
#include "chordpro/KVChordProWindow.h"
#include "chordpro/LyricsFiles.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;

// A lyrics folder with one song in it, new for each test. The members depend on their order:
// lyrics is made from temp, and song from lyrics. A viewer is local to its test body, so it goes
// before the link it refers to.
struct LyricsViewer : public ::testing::Test
{
    kvtest::TempFolder temp;
    juce::File lyrics = temp / "Lyrics";
    juce::File song = lyrics.getChildFile ("Sub/song.pro");
    kvtest::TestLyricsSongLink link;
    // LF line ends make a write by the viewer visible, since it writes CR LF. The script element
    // gives the page something its policy has to keep from running.
    const juce::String text { "{t: Song}\n{songpartname: Verse}\n[C]Hello [Bb]world\n{c: <script>alert(1)</script>}\n" };

    LyricsViewer()
    {
        kvtest::catalogueLookAndFeel();
        song.getParentDirectory().createDirectory();
        // The line end is given explicitly because JUCE writes CR LF by default, and the file
        // would then differ from text before any viewer touched it.
        song.replaceWithText (text, false, false, "\n");
        // The viewer is not handed a folder, so this has to be set before a test makes one.
        getAppProperties().setChordFolder (lyrics.getFullPathName());
    }

    // Reads the file without changing line ends, so CR LF and LF compare as different. A file that
    // cannot be read gives an empty string.
    static juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block.toString();
    }
};
} // namespace

TEST_F (LyricsViewer, ViewingWritesAnInertPageAndLeavesTheFileAlone)
{
    ChordProViewer viewer (link);
    viewer.setSize (800, 500);
    ASSERT_TRUE (viewer.loadFile (song.getFullPathName()));

    const auto page = bytesOf (viewer.pageFile);
    // The policy has to stand ahead of the style sheet and body to cover them. The page is written
    // with CR LF, so the expected start is converted too.
    EXPECT_TRUE (page.startsWith (LyricsFiles::toCrLf (ChordProViewer::securityPolicy + juce::String ("<style>\n"))));
    EXPECT_TRUE (page.contains ("script-src 'none'"));
    // The title ends no row of its own here, so "Abs_1" follows the part line. "Hello " is 6
    // columns, so C gets five "&nbsp;"; "world" is 5, so Bb gets three.
    EXPECT_TRUE (page.contains ("<body oncontextmenu=\"return false\"><div class=title>&#83;&#111;&#110;&#103;</div>"
                                "<a name=\"dmVyc2U=\" ></a><br/><a name=\"Abs_1\" ></a><a name=\"dmVyc2U=_1\" ></a>"
                                "<span class=chord>C&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Bb&nbsp;&nbsp;&nbsp;</span>"));
    EXPECT_TRUE (page.endsWith ("</body>"));
    EXPECT_EQ (viewer.browser->getLastURL(), "file://" + viewer.pageFile.getFullPathName());
    // Part line, chord row, lyric row, comment, and the empty line after the last LF.
    EXPECT_EQ (viewer.anchorCount, 5);

    // Rendering again writes a new page file and nothing to the lyrics file.
    const auto first = viewer.pageFile;
    // Leaving "View" and coming back makes it render again, with no edit in between.
    viewer.tabs.setCurrentTabIndex (1);
    viewer.tabs.setCurrentTabIndex (0);
    pump (50);
    EXPECT_NE (viewer.pageFile, first);
    EXPECT_EQ (bytesOf (song), text);

    // A number above 0 is appended as "_5"; 0 asks for the bare name, which is the anchor of the
    // part itself.
    viewer.scrollToAnchor ("Abs", 5);
    EXPECT_TRUE (viewer.browser->getLastURL().endsWith (".html#Abs_5"));
    viewer.scrollToAnchor ("dmVyc2U=", 0);
    EXPECT_TRUE (viewer.browser->getLastURL().endsWith (".html#dmVyc2U="));

    kvtest::saveScreenshot (viewer, "lyrics-viewer-view");
    viewer.tabs.setCurrentTabIndex (1);
    kvtest::saveScreenshot (viewer, "lyrics-viewer-edit");
}

TEST_F (LyricsViewer, EditsAreWrittenBackWithCrLfAndTransposeStepsWrap)
{
    ChordProViewer viewer (link);
    ASSERT_TRUE (viewer.loadFile (song.getFullPathName()));

    juce::StringArray labels;
    for (int i = 0; i < 12; ++i)
    {
        viewer.btnTransposeUp.triggerClick();
        // triggerClick only posts the click, so the label changes once messages have run.
        pump (10);
        labels.add (viewer.lblTransposeAmount.getText());
    }
    EXPECT_EQ (labels.joinIntoString (","), "+1,+2,+3,+4,+5,+6,+7,+8,+9,+10,+11,0");
    // Stepping changes the shown page only; twelve steps left the text and the file as they were.
    EXPECT_EQ (bytesOf (song), text);

    // +2 made permanent, with flats: C becomes D, Bb becomes C; the file follows at once.
    viewer.transposeBy (1);
    viewer.transposeBy (1);
    viewer.btnMakeTransposePermanent.triggerClick();
    pump (30);
    EXPECT_EQ (viewer.lblTransposeAmount.getText(), "0");
    // The whole file is written again, so lines without chords get CR LF as well.
    EXPECT_EQ (bytesOf (song), "{t: Song}\r\n{songpartname: Verse}\r\n[D]Hello [C]world\r\n{c: <script>alert(1)</script>}\r\n");

    // An edit goes back to the file when "View" is shown again, and before another load.
    viewer.document.replaceAllContent ("[G]edited\nline");
    viewer.tabs.setCurrentTabIndex (1);
    viewer.tabs.setCurrentTabIndex (0);
    pump (50);
    EXPECT_EQ (bytesOf (song), "[G]edited\r\nline");

    viewer.document.replaceAllContent ("[A]last edit");
    const auto other = lyrics.getChildFile ("other.pro");
    other.replaceWithText ("other", false, false, "\n");
    ASSERT_TRUE (viewer.loadFile (other.getFullPathName()));
    // The pending edit has to reach the old file before the document and the current file change;
    // later it would be lost or land in other.pro.
    EXPECT_EQ (bytesOf (song), "[A]last edit");
    EXPECT_EQ (viewer.document.getAllContent(), "other");

    // "All sharp" respells without moving.
    viewer.document.replaceAllContent ("[Bb] [C]");
    viewer.btnAllSharp.triggerClick();
    pump (30);
    EXPECT_EQ (viewer.document.getAllContent(), "[A#] [C]");
}

TEST_F (LyricsViewer, AFailedSaveIsReportedAndNothingIsRecorded)
{
    ChordProViewer viewer (link);
    link.current.exists = true;
    // The slash cannot be part of a file name, so the name has to be made legal before it is used.
    link.current.name = "My/Song";

    viewer.document.replaceAllContent ("[C]new");
    {
        // Answers the file chooser with a path whose folder does not exist, so writing fails.
        FileChooserService::ScopedHandler chooser ([this] (const FileChooserService::Request&) -> std::optional<juce::File>
                                                   { return temp.get().getChildFile ("missing/folder/x.pro"); });
        // Answers message boxes with 0 and records them, so no box waits for a user.
        DialogService::ScopedHandler boxes (0);
        EXPECT_FALSE (viewer.saveFile (false));
        // Has to stop the test on failure, as the next line reads the first request.
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "ChordPro file was not saved");
    }
    // The song's link and the current file may change only after a successful write; otherwise the
    // song would point to a file that is not there.
    EXPECT_TRUE (link.storedLyricsFiles.isEmpty());
    EXPECT_TRUE (viewer.currentFile.isEmpty());

    // Saving without asking takes the song's name inside the folder and records it.
    {
        DialogService::ScopedHandler boxes (0);
        EXPECT_TRUE (viewer.saveFile (true));
        EXPECT_TRUE (boxes.getRequests().empty());
    }
    // JUCE drops the slash, so the file is "MySong.pro".
    const auto saved = lyrics.getChildFile (juce::File::createLegalFileName ("My/Song") + ".pro");
    EXPECT_EQ (bytesOf (saved), "[C]new");
    // The song stores the path relative to the lyrics folder, with a leading backslash:
    // "\MySong.pro". One entry also shows that the failed attempt recorded nothing.
    EXPECT_EQ (link.storedLyricsFiles.joinIntoString ("|"), "\\" + saved.getFileName());
}

TEST_F (LyricsViewer, TheWindowFollowsTheSongInsideTheLyricsFolderOnly)
{
    // A reference into the link, so each change below is what the window finds when it next asks
    // for the current song.
    auto& current = link.current;
    current = { true, "\\Sub\\song.pro", "dmVyc2U=" };

    KVChordProWindow window (link);
    auto& viewer = window.getViewer();
    window.showCurrentSongLyrics();
    EXPECT_EQ (viewer.currentFile, song.getFullPathName());
    // Each render writes a page file with a new name, so an unchanged name later proves that
    // nothing was loaded or rendered.
    const auto loadedPage = viewer.pageFile;

    // Another part of the same song: no load, a jump to the part's anchor.
    current.partKey = "Y2hvcnVz";
    window.showCurrentSongLyrics();
    EXPECT_EQ (viewer.pageFile, loadedPage);
    EXPECT_TRUE (viewer.browser->getLastURL().endsWith ("#Y2hvcnVz"));

    // Positions from 0.0 to 1.0 are mapped to the row anchors, which start at 1: the start is
    // "Abs_1", the end the last row.
    window.scrollToPosition (0.0);
    EXPECT_TRUE (viewer.browser->getLastURL().endsWith ("#Abs_1"));
    window.scrollToPosition (1.0);
    EXPECT_TRUE (viewer.browser->getLastURL().endsWith ("#Abs_" + juce::String (viewer.anchorCount)));

    // A name leading out of the folder, a folder and no name all clear the viewer.
    temp.get().getChildFile ("outside.pro").replaceWithText ("secret", false, false, "\n");
    // The first name resolves to the file just written beside the folder. It exists, so it is
    // refused for its place and not for being absent.
    for (auto* stored : { "\\..\\outside.pro", "\\Sub", "" })
    {
        // Loads the song again in each round, so that an empty viewer is the work of this name and
        // not left from the one before.
        ASSERT_TRUE (viewer.loadFile (song.getFullPathName()));
        current.lyricsFile = stored;
        window.showCurrentSongLyrics();
        EXPECT_TRUE (viewer.currentFile.isEmpty()) << stored;
        EXPECT_FALSE (viewer.document.getAllContent().contains ("secret")) << stored;
    }

    // Hiding with edits writes them to the loaded file.
    current.lyricsFile = "/Sub/song.pro";
    window.showCurrentSongLyrics();
    window.setVisible (true);
    viewer.document.replaceAllContent ("closing edit\n");
    window.closeButtonPressed();
    EXPECT_EQ (bytesOf (song), "closing edit\r\n");
}

TEST (KVChordProTokenizer, GroupsAreOneTokenAndOtherCharactersOneEach)
{
    juce::CodeDocument document;
    document.replaceAllContent ("[C]{soc}Hi] [Am\nx");
    KVChordProTokenizer tokenizer { document };
    juce::CodeDocument::Iterator it (document);
    juce::StringArray tokens;

    while (! it.isEOF())
    {
        // Taken before the call, so the text also holds blanks or line ends skipped ahead of the
        // token; trim removes them.
        const auto start = it.getPosition();
        const int type = tokenizer.readNextToken (it);
        tokens.add (juce::String (type) + ":" + document.getTextBetween (juce::CodeDocument::Position (document, start),
                                                                             juce::CodeDocument::Position (document, it.getPosition())).trim());
    }

    // Type 3 is a bracket group, 2 a brace group and 1 any other character. A "]" without an
    // opening bracket is a token of type 3, and the unclosed "[Am" stops at the line end instead
    // of taking in the x.
    EXPECT_EQ (tokens.joinIntoString (" "), "3:[C] 2:{soc} 1:H 1:i 3:] 3:[Am 1:x");
    // The editor uses a token's type as an index into the scheme, so types up to 3 need four
    // entries.
    EXPECT_EQ (tokenizer.getDefaultColourScheme().types.size(), 4);
}

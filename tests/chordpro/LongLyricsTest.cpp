// Lyrics texts far longer than songs: megabyte chord and directive values, a single
// line of several megabytes, parsed, rendered, transposed and shown in the editor in
// one pass each (these suites have a short ctest timeout: work that grows with the
// square of the text never ends and fails them); files over the size limit, and
// files that are not regular files, refused with a notice before anything is read.

#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WidgetLookDoubles.h"

#include "base/AppProperties.h"
#include "chordpro/ChordProParser.h"
#include "TestLyricsSongLink.h"
#include "chordpro/ChordProViewer.h"
#include "chordpro/KVChordProTokenizer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String repeated (const char* piece, int times)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toUTF8();
}

/** A line of "[C]la " pieces: 6 bytes each. */
juce::String chordLine (int pieces)
{
    return repeated ("[C]la ", pieces);
}

juce::String render (ChordProParser& parser, const juce::String& text, int& anchors)
{
    parser.source = text;
    parser.parse();
    juce::String body;
    parser.tree.toHtml (body, anchors);
    return body;
}

/** The page's form of a notice line: every character escaped, spaces as "&nbsp;". */
juce::String escaped (const juce::String& text)
{
    return ChordProAST::htmlEscape (text).replace ("&#32;", "&nbsp;");
}
} // namespace

TEST (LongLyrics, MegabyteValuesAreReadWhole)
{
    const auto mb = repeated ("x", 1 << 20), fourMb = repeated ("y", 4 << 20);

    struct Case { juce::String text; juce::String kind; juce::String value; };
    const Case cases[] = {
        { "[" + mb + "]la", "chord", mb + " " },
        { "[" + fourMb + "]la", "chord", fourMb + " " },
        { "{c: " + fourMb + "}", "comment", fourMb },
        { "{c: '" + mb + "'}", "comment", mb },
        { "{marker: " + mb + "}", "marker", "MarkerName " + mb },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind + " of " + juce::String (c.value.length()) + " characters");
        ChordProParser parser;
        int anchors = 0;
        const auto body = render (parser, c.text, anchors);

        ASSERT_EQ (parser.tree.lines.size(), 1);
        const auto& items = parser.tree.lines[0]->items;
        ASSERT_GE (items.size(), 1);
        EXPECT_LE (items.size(), 2);
        EXPECT_TRUE (items[0]->toString() == c.value);

        if (auto* meta = dynamic_cast<MetaChunk*> (items[0]))
            EXPECT_EQ (meta->name, c.kind);

        // The page holds the value once, and no more than a bounded size per character.
        EXPECT_GT (body.length(), c.value.length() - 16);
        EXPECT_LT (body.length(), 8 * c.text.length() + 1024);
    }
}

TEST (LongLyrics, AMultiMegabyteLineParsesAndLaysOutAsOneLine)
{
    constexpr int pieces = 700000;   // 4.2 MB of "[C]la "
    ChordProParser parser;
    int anchors = 0;
    const auto body = render (parser, chordLine (pieces), anchors);

    // One line of a chord and a lyric per piece: one chord row and one lyric row.
    ASSERT_EQ (parser.tree.lines.size(), 1);
    EXPECT_EQ (parser.tree.lines[0]->items.size(), 2 * pieces);
    EXPECT_EQ (anchors, 2);

    // Each chord "C " is padded to the width of its lyric "la ".
    const auto chordRow = "<span class=chord>" + repeated ("C&nbsp;&nbsp;", pieces) + "</span>";
    EXPECT_TRUE (body.startsWith (chordRow + "<br/><a name=\"Abs_1\" ></a><span class=lyrics>&#108;&#97;&nbsp;</span>"));
    EXPECT_TRUE (body.endsWith ("<span class=lyrics>&#108;&#97;&nbsp;</span><br/><a name=\"Abs_2\" ></a>"));

    // A plain line of 10.5 MB is one lyric item.
    const auto plain = repeated ("words and more words ", 500000);
    render (parser, plain, anchors);
    ASSERT_EQ (parser.tree.lines.size(), 1);
    ASSERT_EQ (parser.tree.lines[0]->items.size(), 1);
    EXPECT_EQ (parser.tree.lines[0]->items[0]->toString().length(), plain.length());
    EXPECT_EQ (anchors, 1);

    // Transposing every chord of the long line rewrites it in one pass.
    EXPECT_TRUE (ChordProParser::transposeBracketedChords (chordLine (pieces), 2, true) == repeated ("[D]la ", pieces));
}

TEST (LongLyrics, TheEditorColoursTheStartOfALongLineAndTakesTheRestWhole)
{
    juce::CodeDocument document;
    document.replaceAllContent ("[C]ab\n" + chordLine (700000) + "\n[G]x");
    KVChordProTokenizer tokenizer { document };
    juce::CodeDocument::Iterator it (document);
    juce::Array<int> tokensPerLine;

    for (;;)
    {
        // The token's line is the one it starts on, after the spaces and line ends before it.
        it.skipWhitespace();
        if (it.isEOF())
            break;

        const int line = it.getLine();
        tokenizer.readNextToken (it);
        tokensPerLine.resize (juce::jmax (tokensPerLine.size(), line + 1));
        tokensPerLine.getReference (line)++;
    }

    // Short lines keep their tokens; the long one gives one per piece up to the
    // coloured columns, then one for the rest.
    ASSERT_EQ (tokensPerLine.size(), 3);
    EXPECT_EQ (tokensPerLine[0], 3);
    EXPECT_LE (tokensPerLine[1], KVChordProTokenizer::maxColouredColumns + 1);
    EXPECT_GE (tokensPerLine[1], KVChordProTokenizer::maxColouredColumns / 6);
    EXPECT_EQ (tokensPerLine[2], 2);

    // The editor shows the long line.
    kvtest::catalogueLookAndFeel();
    juce::CodeEditorComponent editor (document, &tokenizer);
    editor.setSize (600, 200);
    editor.retokenise (0, document.getNumCharacters());
    kvtest::pump (100);
    kvtest::saveScreenshot (editor, "lyrics-editor-long-line");
    EXPECT_EQ (document.getNumLines(), 3);
}

namespace
{
struct LongLyricsViewer : public ::testing::Test
{
    kvtest::TempFolder temp;
    juce::File lyrics = temp / "Lyrics";

    LongLyricsViewer()
    {
        kvtest::catalogueLookAndFeel();
        lyrics.createDirectory();
        getAppProperties().setChordFolder (lyrics.getFullPathName());
    }

    static juce::String bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block.toString();
    }
};
} // namespace

TEST_F (LongLyricsViewer, AFileOfOneLongLineIsShownAndEdited)
{
    const auto file = lyrics.getChildFile ("long.pro");
    ASSERT_TRUE (file.replaceWithText ("{t: Long}\n" + chordLine (700000), false, false, "\n"));

    kvtest::TestLyricsSongLink link;
    ChordProViewer viewer (link);
    viewer.setSize (800, 500);
    ASSERT_TRUE (viewer.loadFile (file.getFullPathName()));
    EXPECT_EQ (viewer.anchorCount, 2);
    EXPECT_GT (viewer.pageFile.getSize(), 7 * 700000);

    // The editor tab lays the long line out.
    viewer.tabs.setCurrentTabIndex (1);
    kvtest::pump (100);
    EXPECT_EQ (viewer.document.getNumLines(), 2);
    kvtest::saveScreenshot (viewer, "lyrics-viewer-edit-long-line");
}

TEST_F (LongLyricsViewer, TooLargeAndIrregularFilesAreRefusedWithANotice)
{
    const auto big = lyrics.getChildFile ("big.pro"), pipe = lyrics.getChildFile ("pipe.pro");
    ASSERT_TRUE (big.create().wasOk());
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) ChordProParser::maxSourceBytes + 1), 0);
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case { juce::File file; juce::String reason; };
    const Case cases[] = {
        { big, "The file is too large" },
        { pipe, "This is not a regular file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        kvtest::TestLyricsSongLink link;
        ChordProViewer viewer (link);
        viewer.setSize (800, 500);
        EXPECT_FALSE (viewer.loadFile (c.file.getFullPathName()));

        EXPECT_TRUE (viewer.currentFile.isEmpty());
        EXPECT_TRUE (viewer.document.getAllContent().isEmpty());
        const auto page = bytesOf (viewer.pageFile);
        EXPECT_TRUE (page.contains ("<div class=title>" + escaped ("Lyrics file not loaded") + "</div>"));
        EXPECT_TRUE (page.contains ("<div class=subtitle>" + escaped (c.file.getFullPathName() + ": " + c.reason)));
        EXPECT_EQ (viewer.browser->getLastURL(), "file://" + viewer.pageFile.getFullPathName());
    }
}

TEST_F (LongLyricsViewer, AnEditedTextOverTheLimitShowsANoticeInsteadOfThePage)
{
    kvtest::TestLyricsSongLink link;
    ChordProViewer viewer (link);
    viewer.setSize (800, 500);
    const auto line = repeated ("x", 1023) + "\n";
    viewer.document.replaceAllContent (repeated (line.toRawUTF8(), (int) (ChordProParser::maxSourceBytes / 1024) + 1));
    viewer.renderPage();

    const auto page = bytesOf (viewer.pageFile);
    EXPECT_TRUE (page.contains ("<div class=title>" + escaped ("The text is too large to show") + "</div>"));
    EXPECT_LT (page.length(), 64 * 1024);
    EXPECT_EQ (viewer.anchorCount, 0);

    // Within the limit again, the page is the text's.
    viewer.document.replaceAllContent ("[C]la");
    viewer.renderPage();
    EXPECT_EQ (viewer.anchorCount, 2);
}

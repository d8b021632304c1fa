// The page body and style sheet of the lyrics page, byte for byte: escapes, chord and
// lyric rows, anchors of rows, song parts and markers, style spans, images, includes,
// and the style rules with their font-size steps.

#include "chordpro/ChordProParser.h"
#include "chordpro/KVChordProStyleSheet.h"

#include <gtest/gtest.h>

namespace
{
// Literal row ends, not built by the code under test: a row closes with a break and an "Abs_"
// anchor whose number counts rows from 1 through the whole page.
const char* const a1 = "<br/><a name=\"Abs_1\" ></a>";
const char* const a2 = "<br/><a name=\"Abs_2\" ></a>";
const char* const a3 = "<br/><a name=\"Abs_3\" ></a>";

// Parses the text and lays it out in one go. A caller passes its own parser in keep to see what
// one render leaves behind for the next; otherwise each call gets a new parser.
juce::String render (const juce::String& text, int* anchors = nullptr, ChordProParser* keep = nullptr)
{
    ChordProParser local;
    auto& parser = keep != nullptr ? *keep : local;
    parser.source = text;
    parser.parse();
    juce::String body;
    int count = 0;
    parser.tree.toHtml (body, count);
    if (anchors != nullptr)
        *anchors = count;
    return body;
}

// Expected lyric span. It goes through htmlEscape itself, so cases using it check the layout only;
// the escapes are pinned by the cases that spell them out, such as the title.
juce::String lyric (const juce::String& text)
{
    return "<span class=lyrics>" + ChordProAST::htmlEscape (text).replace ("&#32;", "&nbsp;") + "</span>";
}
} // namespace

TEST (ChordProRender, LinesGiveChordAndLyricRowsWithAnchors)
{
    struct Case { const char* text; juce::String body; };
    // Widths count a chord as its name plus one space. "[C]Hello" pads "C " from 2 to the 5
    // columns of "Hello", so four "&nbsp;" follow the C. In "[C][G]Hi" the C has no lyric, so the
    // lyric row starts with a filler of its 2 columns to keep "Hi" under the G. In "[C] [G]" the
    // lyric is blank and no lyric row is made, hence one anchor. A block start or an image alone
    // ends no row and gets no anchor.
    const Case cases[] = {
        { "{t: My Song}", "<div class=title>&#77;&#121;&nbsp;&#83;&#111;&#110;&#103;</div>" + juce::String (a1) },
        { "[C]Hello", "<span class=chord>C&nbsp;&nbsp;&nbsp;&nbsp;</span>" + juce::String (a1) + lyric ("Hello") + a2 },
        { "[C][G]Hi", "<span class=chord>C&nbsp;G&nbsp;</span>" + juce::String (a1)
                          + "<span class=nbsp>&nbsp;&nbsp;</span>" + lyric ("Hi") + a2 },
        { "[C] [G]", "<span class=chord>C&nbsp;&nbsp;G&nbsp;</span>" + juce::String (a1) },
        { "", juce::String (a1) },
        { "{soc}", "<div class=chorus>" },
        { "{soc}\nla\n{eoc}", "<div class=chorus>" + lyric ("la") + a1 + "</div>" },
        { "{c: <b>x</b>}", "<span class=comment><b>x</b></span>" + juce::String (a1) },
        { "{image: \"pic.png\" width=\"50%\"}", "<img src = \"pic.png\" width=\"50%\"<div classname=image>" },
        { "{textcolour: red}{textweight: bold}x",
          "<span style=\"color:red\"><span style=\"color:red;font-weight:700\">" + lyric ("x") + a1 },
        { "{marker: Solo}", "<a name=\"Marker_" + ChordProAST::makeKey ("Solo") + "\" ></a>" + juce::String (a1) },
        // A value's spaces and its own "&#32;" both become "&nbsp;"; other entities stay.
        { "{c: a&#32;b c&#33;}", "<span class=comment>a&nbsp;b&nbsp;c&#33;</span>" + juce::String (a1) },
    };

    for (auto& c : cases)
        EXPECT_EQ (render (c.text), c.body) << c.text;

    // Columns are characters, not bytes: the chord row is padded to the six
    // characters of the lyric, and every character is escaped by its code point.
    EXPECT_EQ (render (juce::String::fromUTF8 ("[Am]\xc3\xbc" "ber \xe2\x82\xac")),
               "<span class=chord>Am&nbsp;&nbsp;&nbsp;&nbsp;</span>" + juce::String (a1)
                   + "<span class=lyrics>&#252;&#98;&#101;&#114;&nbsp;&#8364;</span>" + a2);
}

TEST (ChordProRender, SongPartsNumberTheirRowsAndKeysMatchBase64OfTheLowerCasedName)
{
    // Lower-casing before encoding lets spellings that differ only in case reach the same anchors.
    EXPECT_EQ (ChordProAST::makeKey ("Verse"), "dmVyc2U=");
    EXPECT_EQ (ChordProAST::makeKey ("VERSE"), "dmVyc2U=");

    int anchors = 0;
    const auto body = render ("{songpartname: Verse}\n[C]one\ntwo", &anchors);
    const juce::String key ("dmVyc2U=");
    // Inside a part each row end carries two anchors, the page-wide one and the part's own. The
    // part line itself ends row 1, the chord and lyric of "[C]one" are rows 2 and 3, and "two" is
    // row 4. Both counts agree here only because the part opens the page.
    EXPECT_EQ (body, "<a name=\"" + key + "\" ></a>" + a1 + "<a name=\"" + key + "_1\" ></a>"
                         + "<span class=chord>C&nbsp;&nbsp;</span>" + a2 + "<a name=\"" + key + "_2\" ></a>"
                         + lyric ("one") + a3 + "<a name=\"" + key + "_3\" ></a>"
                         + lyric ("two") + "<br/><a name=\"Abs_4\" ></a><a name=\"" + key + "_4\" ></a>");
    EXPECT_EQ (anchors, 4);

    // Each render starts afresh.
    ChordProParser parser;
    // This leaves an open part and two rows in the parser. If either survived, the next body would
    // start at "Abs_3" or carry the part's anchors.
    render ("{songpartname: Verse}\nx", nullptr, &parser);
    EXPECT_EQ (render ("y", &anchors, &parser), lyric ("y") + a1);
    EXPECT_EQ (anchors, 1);
}

TEST (ChordProRender, IncludesReadOnlyThroughTheReader)
{
    // Uses the parser directly because the reader has to be set on the tree between two layouts of
    // the same parse.
    ChordProParser parser;
    parser.source = "{include: /etc/hostname}";
    parser.parse();
    juce::String body;
    int count = 0;
    parser.tree.toHtml (body, count);
    EXPECT_EQ (body, a1);   // no reader: nothing

    parser.tree.includeReader = [] (const juce::String& path) { return "[" + path + "]"; };
    // Body and count still hold the first result. The expected text has neither the old body nor
    // an "Abs_2", so toHtml must start both afresh.
    parser.tree.toHtml (body, count);
    EXPECT_EQ (body, juce::String ("[/etc/hostname]") + a1);
}

TEST (ChordProRender, TheStyleSheetIsExactAndStepsItsSizes)
{
    KVChordProStyleSheet sheet;
    // The sizes follow from the base of 10: the title is 4 above it, the subtitle 1 above, the
    // rest equal to it. The flag adds the img rule.
    sheet.build (10, true);

    const juce::String expected =
        "<style>\n"
        ".title\n   {\n   font-size: 14pt;\n   font-family: Courier New, monospace;\n   font-weight: Bold;\n   margin: auto;\n   display:table;\n   }\n"
        ".subtitle\n   {\n   font-size: 11pt;\n   font-family: Courier New, monospace;\n   margin: auto;\n   display:table;\n   }\n"
        ".comment\n   {\n   font-size: 10pt;\n   font-family: Courier New, monospace;\n   background-color: #ffffcc;\n   }\n"
        ".lyrics\n   {\n   font-size: 10pt;\n   font-family: Courier New, monospace;\n   }\n"
        ".chord\n   {\n   font-size: 10pt;\n   font-family: Courier New, monospace;\n   color: red;\n   font-weight: Bold;\n   }\n"
        ".chorus\n   {\n   font-size: 10pt;\n   font-family: Courier New, monospace;\n   padding-left: 10px;\n   border-left: 5px solid #000000;\n   }\n"
        ".nbsp\n   {\n   font-size: 10pt;\n   font-family: Courier New, monospace;\n   }\n"
        "img\n   {\n   font-size: 10pt;\n   font-family: Courier New, monospace;\n   height: auto;\n   width: 100%;\n   object - fit: contain;\n   }\n"
        "\n</style>";
    EXPECT_EQ (sheet.toHtml(), expected);

    // Takes the step and the option's present size and returns the new option: 10 + 23 = 33. Each
    // rule is stepped and range-checked by itself: the subtitle goes from 11 to 34, but the title
    // would reach 37 and keeps its 14.
    EXPECT_EQ (sheet.changeFontSize (23, 10), 33);
    juce::StringArray sizes;
    for (auto* rule : sheet.rules)
        sizes.add (juce::String (rule->fontSize));
    EXPECT_EQ (sizes.joinIntoString (","), "14,34,33,33,33,33,33,33");
    EXPECT_EQ (sheet.changeFontSize (5, 33), 33);   // 38 is out of range: the option stays

    // Building again replaces the rules: 7 remain, not 8 + 7.
    sheet.build (10, false);
    EXPECT_EQ (sheet.rules.size(), 7);
    EXPECT_FALSE (sheet.toHtml().contains ("img"));
    sheet.addImageRule();
    sheet.removeImageRule();
    EXPECT_EQ (sheet.rules.size(), 7);
}

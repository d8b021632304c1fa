// The lyrics-and-chords parser: the items each text gives (as a table), line ends,
// directives, errors that keep the lines closed before them, and the transposition of
// bracketed chords.

#include "chordpro/ChordProParser.h"

#include <gtest/gtest.h>

namespace
{
/** Each line as its items "kind:text" joined by " | ", lines joined by " / ". */
juce::String describe (const ChordProAST& tree)
{
    juce::StringArray lines;

    for (auto* line : tree.lines)
    {
        juce::StringArray items;
        for (auto* item : line->items)
        {
            // A kind of item that this chain does not know shows up as "?" in the comparison
            // instead of being passed over.
            juce::String kind = "?";
            if (dynamic_cast<const ChordChunk*> (item) != nullptr)             kind = "chord";
            else if (dynamic_cast<const TextChunk*> (item) != nullptr)         kind = "text";
            else if (auto* inc = dynamic_cast<const IncludeChunk*> (item))     kind = "include=" + inc->value;
            else if (auto* m = dynamic_cast<const MetaChunk*> (item))          kind = "meta " + m->name;
            else if (auto* img = dynamic_cast<const ImageChunk*> (item))
            {
                kind = "image " + img->file;
                // Attributes come out in the container's order, not as typed: width="50%"
                // height=120 is expected as height=120 width=50%.
                for (auto& [k, v] : img->attributes)
                    kind << " " << k << "=" << v;
            }
            else if (dynamic_cast<const StartOfChorus*> (item) != nullptr)     kind = "soc";
            else if (dynamic_cast<const EndOfChorus*> (item) != nullptr)       kind = "eoc";
            else if (dynamic_cast<const SongPartNameChunk*> (item) != nullptr) kind = "part";
            else if (dynamic_cast<const MarkerChunk*> (item) != nullptr)       kind = "marker";
            else if (dynamic_cast<const TextColorChunk*> (item) != nullptr)    kind = "colour";
            else if (dynamic_cast<const TextWeightChunk*> (item) != nullptr)   kind = "weight";
            // Tabs and line ends inside an item are made visible, so they cannot be confused with
            // the separators added here.
            items.add (kind + ":" + item->toString().replace ("\t", "\\t").replace ("\n", "\\n"));
        }
        lines.add (items.joinIntoString (" | "));
    }

    return lines.joinIntoString (" / ");
}

// Passing a parser in keep lets the caller look at its title and subtitle afterwards, or parse
// again with the same object. The source and transposition have to be set before parse() runs, and
// the result is read from the tree.
juce::String parse (const juce::String& text, int transposition = 0, ChordProParser* keep = nullptr)
{
    ChordProParser local;
    auto& parser = keep != nullptr ? *keep : local;
    parser.source = text;
    parser.transposition = transposition;
    parser.parse();
    return describe (parser.tree);
}
} // namespace

TEST (ChordProParser, TextsGiveTheirItems)
{
    struct Case { const char* text; int transposition; const char* items; };
    // A chord prints its name and one space. A blank right after the bracket is added to the chord
    // instead of becoming a text item, so "[C] [G]" gives C with two spaces. Blanks inside the
    // brackets are dropped. Transposing A#m7 by 2 moves just the root, to Cm7. An unknown weight
    // falls back to 400, and a line end within a directive stays in its value without starting a
    // new line.
    const Case cases[] = {
        { "[C]Hello [G]world", 0, "chord:C  | text:Hello  | chord:G  | text:world" },
        { "[C] [G] [Am]", 0, "chord:C   | chord:G   | chord:Am " },
        { "[C]x [G]", 0, "chord:C  | text:x  | chord:G " },
        { "[ G7 ]", 0, "chord:G7 " },
        { "[]", 0, "chord: " },
        { "[C]", 2, "chord:D " },
        { "[A#m7]", 2, "chord:Cm7 " },
        { "[Bb]", 0, "chord:Bb " },
        { "a\tb", 0, "text:a\\tb" },
        { "{c: Verse 1}", 0, "meta comment:Verse 1" },
        { "{start_of_chorus}", 0, "meta start_of_chorus:" },
        { "{}", 0, "meta :" },
        { "{soc}x{eoc}", 0, "soc: | text:x | eoc:" },
        { "{textcolour: Red}", 0, "colour:TextColor red" },
        { "{textcolor: purple}", 0, "colour:TextColor black" },
        { "{textcolor: ello}", 0, "colour:TextColor ello" },
        { "{textweight: BOLD}", 0, "weight:TextWeight 700" },
        { "{textweight: heavy}", 0, "weight:TextWeight 400" },
        { "{image: \"pic.png\" width=\"50%\" height=120}", 0, "image pic.png height=120 width=50%:" },
        { "{image: pic.png width=50}", 0, "image pic.png width=50:" },
        { "{songpartname: Verse}{marker: M1}", 0, "part:SongPartName Verse | marker:MarkerName M1" },
        { "{include: other.cho}", 0, "include=other.cho:" },
        { "{c: one\ntwo}", 0, "meta comment:one\\ntwo" },
        { "{c: 'say \"hi\"'}", 0, "meta comment:say \"hi\"" },
    };

    for (auto& c : cases)
        EXPECT_EQ (parse (c.text, c.transposition), c.items) << c.text;
}

TEST (ChordProParser, LineEndsAndTitlesMakeTheLines)
{
    struct Case { const char* text; const char* lines; };
    // Each of \r\n, \r\r\n and \n\r counts as a single line end, and one at the very end opens an
    // empty last line. A title takes the rest of its line with it, line end included, so in "x{t:
    // My Song} dropped words\ny" x and y end up on the same line.
    const Case cases[] = {
        { "", "" },
        { "a\r\n\r\nb", "text:a /  / text:b" },
        { "a\r\r\nb", "text:a / text:b" },
        { "a\n\rb", "text:a / text:b" },
        { "a\rb\n", "text:a / text:b / " },
        { "x{t: My Song} dropped words\ny", "text:x | text:y" },
        { "{title: Only}", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (parse (c.text), c.lines) << juce::String (c.text).replace ("\r", "\\r").replace ("\n", "\\n");

    ChordProParser parser;
    // Both directives swallow their line ends, which is why "la" is on the first line and no empty
    // lines precede it.
    parse ("{t: My Song}\n{st:Artist}\nla", 0, &parser);
    EXPECT_EQ (parser.tree.title, "My Song");
    EXPECT_EQ (parser.tree.subtitle, "Artist");
    EXPECT_EQ (describe (parser.tree), "text:la");

    parse ("{TITLE:My Song}", 0, &parser);
    EXPECT_EQ (parser.tree.title, "My Song");
    // Counted directly because describe() gives the same empty text for no lines and for one empty
    // line.
    EXPECT_EQ (parser.tree.lines.size(), 1);
}

TEST (ChordProParser, AnErrorKeepsTheLinesClosedBeforeIt)
{
    struct Case { const char* text; const char* lines; const char* title; };
    // A line is kept once its line end has been read. In "one\ntwo [Am" the chord is not closed,
    // so "two" is lost along with it while "one" stays. A title read before the error stays as
    // well, but one whose quote is still open is not set.
    const Case cases[] = {
        { "kept\n{x1: a}", "text:kept", "" },
        { "one\ntwo [Am", "text:one", "" },
        { "{t: \"open\nrest", "", "" },
        { "{t: Song}\nline\n{c: x", "text:line", "Song" },
    };

    for (auto& c : cases)
    {
        ChordProParser parser;
        // There is no catch here: for these texts parse() has to deal with the error itself and
        // return with the tree filled so far.
        EXPECT_EQ (parse (c.text, 0, &parser), c.lines) << c.text;
        EXPECT_EQ (parser.tree.title, c.title) << c.text;
    }

    // The messages, as reported.
    EXPECT_STREQ (ChordProParseException ("Expected '}' but saw '1'\n").what(), "Expected '}' but saw '1'\n");
    EXPECT_STREQ (ChordProException().what(), "Unhandled exception - ooops\n");
    // A longer message is cut to 1023 characters.
    EXPECT_EQ (juce::String (ChordProParseException (juce::String::repeatedString ("x", 2000)).what()).length(), 1023);

    // A parse after an error starts afresh.
    ChordProParser parser;
    // Leaves the parser in the middle of a chord; the next text must show nothing of it.
    parse ("[Am", 0, &parser);
    EXPECT_EQ (parse ("fine", 0, &parser), "text:fine");
}

TEST (ChordProParser, BracketedChordsAreTransposedInPlace)
{
    struct Case { const char* text; int semitones; bool sharps; const char* result; };
    // The flag picks the spelling: C raised by 3 with flats is Eb. The note after a slash moves
    // too, so G/B raised by 2 becomes A/C#. Zero semitones still respell, turning Bb into A# when
    // sharps are wanted. Brackets that hold no chord, such as [N.C.], and a bracket without an end
    // are copied unchanged.
    const Case cases[] = {
        { "[C]Hello [G/B]world", 2, true, "[D]Hello [A/C#]world" },
        { "[Am7] and [Bb]", 1, false, "[Bbm7] and [B]" },
        { "no chords", 5, true, "no chords" },
        { "[C]ok [unclosed", 2, true, "[D]ok [unclosed" },
        { "[N.C.] [C]", 3, false, "[N.C.] [Eb]" },
        { "[Bb] [A#m] [C]", 0, true, "[A#] [A#m] [C]" },
        { "[A#] [C]", 0, false, "[Bb] [C]" },
    };

    for (auto& c : cases)
        EXPECT_EQ (ChordProParser::transposeBracketedChords (c.text, c.semitones, c.sharps), c.result) << c.text;
}

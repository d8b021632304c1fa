// The script code tokeniser: token types of real script lines, keywords by length and
// case, numbers, strings and comments that run to the end, and the colour scheme.
#include "scripthost/KVScriptCodeTokeniser.h"
#include <gtest/gtest.h>

namespace
{
using T = KVScriptCodeTokeniser;

// One expected or actual token. The equality lets whole vectors be compared with EXPECT_EQ,
// element by element and in order.
struct Token
{
    juce::String text;
    int type;
    bool operator== (const Token& o) const     { return text == o.text && type == o.type; }
};

// Found by GoogleTest when a comparison fails; prints the text with the number of its type instead
// of raw bytes.
std::ostream& operator<< (std::ostream& os, const Token& t)
{
    return os << "[" << t.text.toStdString() << "|" << t.type << "]";
}

/** Every token of the text up to the end, with its text (white space trimmed). */
std::vector<Token> tokenise (const juce::String& text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent (text);
    T tokeniser;
    juce::CodeDocument::Iterator it (doc);
    std::vector<Token> tokens;

    // The bound turns a tokeniser that never reaches the end into a failed comparison after 1000
    // rounds instead of a test that hangs.
    for (int guard = 0; guard < 1000; ++guard)
    {
        const auto start = it.getPosition();
        const auto type = tokeniser.readNextToken (it);
        // At the end of the text the tokeniser can't advance. It must then report an Error token;
        // that one is not added to the result, so an empty text gives an empty list.
        if (it.getPosition() == start)
        {
            EXPECT_EQ (type, T::tokenType_error) << "a token that consumes nothing must be the end";
            EXPECT_TRUE (it.isEOF());
            break;
        }
        // A token's range starts where the previous one ended, so it includes the white space
        // skipped before it: in "var kb" the second range is " kb", trimmed to "kb".
        const auto tokenText = text.substring (start, it.getPosition()).trim();
        if (tokenText.isEmpty())
        {
            // White space before the end of the text: the end, as an Error token.
            EXPECT_EQ (type, T::tokenType_error);
            // A range of nothing but white space is accepted at the end of the text only; anywhere
            // else it would mean that blanks came out as a token of their own.
            EXPECT_TRUE (it.isEOF());
            break;
        }
        tokens.push_back ({ tokenText, type });
    }
    return tokens;
}

// Short names for the token types, to keep the tables below readable.
constexpr int E = T::tokenType_error, C = T::tokenType_comment, K = T::tokenType_keyword,
              O = T::tokenType_operator, I = T::tokenType_identifier, N = T::tokenType_integer,
              F = T::tokenType_float, S = T::tokenType_string, B = T::tokenType_bracket,
              P = T::tokenType_punctuation;
} // namespace

TEST (KVScriptCodeTokeniser, SplitsScriptLinesIntoTypedTokens)
{
    // The lists hold Error tokens that consumed a character, such as "$", but not the one that
    // marks the end. A minus sign directly before a digit belongs to the number in "y = -3", while
    // one followed by a blank is an operator, as in "x - 1". When digits form no valid number they
    // come out as Error tokens one character at a time: "12ab" gives "1", "2" and then the
    // identifier "ab".
    struct Case { const char* text; std::vector<Token> tokens; };
    const Case cases[] = {
        { "var kb : MidiInBlock", { { "var", K }, { "kb", I }, { ":", P }, { "MidiInBlock", K } } },
        { "On NoteEvent(m : NoteMessage) from kb",
          { { "On", K }, { "NoteEvent", K }, { "(", B }, { "m", I }, { ":", P }, { "NoteMessage", K }, { ")", B },
            { "from", K }, { "kb", I } } },
        { "if x >= 10 then x = x - 1 end",
          { { "if", K }, { "x", I }, { ">=", O }, { "10", N }, { "then", K }, { "x", I }, { "=", O }, { "x", I },
            { "-", O }, { "1", N }, { "end", K } } },
        { "a <<= b; c && d || e != f",
          { { "a", I }, { "<<=", O }, { "b", I }, { ";", P }, { "c", I }, { "&&", O }, { "d", I }, { "||", O },
            { "e", I }, { "!=", O }, { "f", I } } },
        { "i += 1; j--; k /= 2 ? ~z",
          { { "i", I }, { "+=", O }, { "1", N }, { ";", P }, { "j", I }, { "--", O }, { ";", P }, { "k", I },
            { "/=", O }, { "2", N }, { "?", O }, { "~", O }, { "z", I } } },
        { "arr[0] = {1, 2}",
          { { "arr", I }, { "[", B }, { "0", N }, { "]", B }, { "=", O }, { "{", B }, { "1", N }, { ",", P },
            { "2", N }, { "}", B } } },
        { "Print(\"say \\\"hi\\\"\") // done",
          { { "Print", I }, { "(", B }, { "\"say \\\"hi\\\"\"", S }, { ")", B }, { "// done", C } } },
        { "x = 'abc' /* note */ y", { { "x", I }, { "=", O }, { "'abc'", S }, { "/* note */", C }, { "y", I } } },
        // numbers
        { "1.5f 2e10 .5 1. 3.0E-2", { { "1.5f", F }, { "2e10", F }, { ".5", F }, { "1.", F }, { "3.0E-2", F } } },
        { "0x1F 017 42 42u 7L 08", { { "0x1F", N }, { "017", N }, { "42", N }, { "42u", N }, { "7L", N }, { "08", N } } },
        { "y = -3", { { "y", I }, { "=", O }, { "-3", N } } },
        { "-2.5 - x", { { "-2.5", F }, { "-", O }, { "x", I } } },
        { "3e", { { "3", E }, { "e", I } } },
        { "12ab", { { "1", E }, { "2", E }, { "ab", I } } },     // digits then a letter form no number
        { "a . b", { { "a", I }, { ".", P }, { "b", I } } },
        // identifiers
        { "A#B @x _y", { { "A#B", I }, { "@x", I }, { "_y", I } } },
        { "#include", { { "#", E }, { "include", K } } },
        { "$ x", { { "$", E }, { "x", I } } },
        // to the end of the text
        { "s = \"open", { { "s", I }, { "=", O }, { "\"open", S } } },
        { "a /* never\nclosed", { { "a", I }, { "/* never\nclosed", C } } },
        { "// one\nx", { { "// one", C }, { "x", I } } },
        { "", {} },
        { " \t\r\n ", {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (tokenise (c.text), c.tokens) << "text: " << c.text;
}

TEST (KVScriptCodeTokeniser, KeywordsAreFoundByLengthWithoutCase)
{
    // The whole word has to match: "Ends" and "Var1" begin with a keyword and are still
    // identifiers.
    struct Case { const char* word; bool keyword; };
    const Case cases[] = {
        { "end", true }, { "End", true }, { "END", true }, { "Var", true }, { "NoteOnEvent", true },
        { "Initialization", true }, { "PLAYHEAD", true }, { "MULTICHANNELNOTETRACKER", true }, { "NOTEEVENT", true },
        { "STREAMINGFILEPLAYERBLOCK", true }, { "do", true }, { "tap", true }, { "true", true }, { "tooltip", true },
        { "i", false }, { "x", false }, { "Ends", false }, { "Var1", false }, { "widgets", false },
        { "Notes", false }, { "Print", false },
        // 26 characters: never a keyword, even when it begins with one
        { "STREAMINGFILEPLAYERBLOCKS", false }, { "MULTICHANNELNOTETRACKERXYZ", false },
    };

    for (auto& c : cases)
    {
        // Each word is checked twice, by the lookup itself and by the type the tokeniser gives it,
        // so the two can't drift apart.
        EXPECT_EQ (T::isKeyword (c.word), c.keyword) << c.word;
        const auto tokens = tokenise (c.word);
        // Stops here if the word was split or lost, because the next line reads the first token.
        ASSERT_EQ (tokens.size(), 1u) << c.word;
        EXPECT_EQ (tokens[0].type, c.keyword ? K : I) << c.word;
    }
}

TEST (KVScriptCodeTokeniser, SchemeNamesAndColoursInTypeOrder)
{
    T tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    // JUCE's code editor uses a token's type number as the index into this list to find its
    // colour. The order is therefore part of the contract: an entry moved or inserted in the
    // middle would recolour the types after it.
    const std::pair<const char*, juce::uint32> expected[] = {
        { "Error", 0xffcc0000 }, { "Comment", 0xff00aa00 }, { "Keyword", 0xff0000cc }, { "Operator", 0xff225500 },
        { "Identifier", 0xff000000 }, { "Integer", 0xff880000 }, { "Float", 0xff885500 }, { "String", 0xff990099 },
        { "Bracket", 0xff000055 }, { "Punctuation", 0xff004400 }, { "Preprocessor Text", 0xff660000 }
    };

    // Both lists must be equally long before the loop indexes one by the size of the other.
    ASSERT_EQ (scheme.types.size(), (int) std::size (expected));
    for (int i = 0; i < scheme.types.size(); ++i)
    {
        EXPECT_EQ (scheme.types[i].name, expected[i].first);
        EXPECT_EQ (scheme.types[i].colour.getARGB(), expected[i].second) << expected[i].first;
    }
}

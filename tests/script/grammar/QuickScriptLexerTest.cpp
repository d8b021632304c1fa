#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// A token as both lexers must give it.
std::string describe (antlr4::Token& t)
{
    return std::to_string (t.getType()) + "@" + std::to_string (t.getLine()) + ":" + std::to_string (t.getCharPositionInLine())
           + "[" + std::to_string (t.getStartIndex()) + "," + std::to_string (t.getStopIndex()) + "]"
           + std::to_string (t.getChannel()) + "'" + t.getText() + "'";
}

struct Lexed
{
    std::vector<std::string> tokens;   // up to and with EOF
    bool gaveUp = false;               // the quick lexer only
    bool errors = false;               // the generated lexer only
};

struct CountingListener : antlr4::BaseErrorListener
{
    void syntaxError (antlr4::Recognizer*, antlr4::Token*, size_t, size_t, const std::string&, std::exception_ptr) override { failed = true; }
    bool failed = false;
};

// Every token of a source, up to and with EOF.
std::vector<std::string> describeAll (antlr4::TokenSource& source)
{
    std::vector<std::string> tokens;
    for (;;)
    {
        auto token = source.nextToken();
        tokens.push_back (describe (*token));
        if (token->getType() == antlr4::Token::EOF)
            return tokens;
    }
}

Lexed lexWithGenerated (const std::string& text)
{
    antlr4::ANTLRInputStream input (text);
    AutoGen::BrisaneScriptLexer lexer (&input);
    CountingListener errors;
    lexer.removeErrorListeners();
    lexer.addErrorListener (&errors);

    Lexed result;
    result.tokens = describeAll (lexer);
    result.errors = errors.failed;
    return result;
}

Lexed lexWithQuick (const std::string& text)
{
    antlr4::ANTLRInputStream input (text);
    PooledTokenFactory factory;
    QuickScriptLexer lexer (text, input, factory);

    Lexed result;
    result.tokens = describeAll (lexer);
    result.gaveUp = lexer.gaveUp();
    return result;
}

// The quick lexer gives the generated lexer's tokens, or gives up; before it gives up,
// every token it gave is the generated lexer's. Returns whether it gave up.
bool expectSameTokensOrGiveUp (const std::string& text)
{
    const auto expected = lexWithGenerated (text);
    const auto quick = lexWithQuick (text);

    if (! quick.gaveUp)
    {
        EXPECT_FALSE (expected.errors) << "the quick lexer took text the generated one rejects: " << text;
        EXPECT_EQ (quick.tokens, expected.tokens) << "text: " << text;
        return false;
    }

    const auto before = quick.tokens.size() - 1;   // the last is the EOF it ended with
    EXPECT_LE (before, expected.tokens.size()) << text;
    for (size_t i = 0; i < before && i < expected.tokens.size(); ++i)
        EXPECT_EQ (quick.tokens[i], expected.tokens[i]) << "token " << i << " of: " << text;
    return true;
}
}

// Ordinary script text and the edges between tokens that share characters: the quick
// lexer takes all of it and gives exactly the generated lexer's tokens.
TEST (QuickScriptLexer, GivesTheGeneratedLexersTokensForScriptText)
{
    const char* texts[] = {
        "",
        "   \n\t\r\n  ",
        "Pragma! \"Start System Scope\"\nBuiltin NoteTracker\nvar level : Double = 0.5\n",
        "    gain (\"Gain\") : Continuous Parameter 0.0..1.0 = 0.7 Tooltip \"g\"\nconst TOP : Integer = 0x1F\n",
        "function scale(x : Double, var steps : Integer) returns Double\n  result = x * steps + if steps > 1 then 0.5 else 0.0 end\nend\n",
        "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], C#4, Db-1, Cb4, G8, C9, C4x, A, Bb, E-, 60 From keys\n",
        "  select v < 32 do v = 32 v > 100 : v = 100 end  for i = 0; i<=4; i = i+1 do t.add(i, v) end\n",
        "  while v>=127 do v := v - 12 end a <-- 3 b<-1 c<<2 d>>1 e<>f g!=h !i && j || k ^ l a==b c<<=d\n",
        "SendOSCMessage {/synth/level, v, \"note\"} To \"127.0.0.1\" : 9000 // trailing comment\n",
        "/* a block\n comment */ x = 1 /**/ y = 2 /*/ still comment */ z = 3 // é and more\n",
        "s = \"esc \\\" and \\\\ and é and 日本\" + <<<multi\nline \" ' >>> + <<<>>>\n",
        "m = # F0 7F 00\n 12 F7 + #f0f7 + x# + # G + #F1 + y #\n",
        "n = 1..5 + 1.5.3 + 0x + 0xG + 00012 + 1.a + 12abc + 0.0 + 9.99\n",
        "Pragma!x pragma! Pragmax! NOT not Not and AND And or xor Xor In in INT int Integer integer Double\n",
        "SysexMessage SysexManager sysexMessage MidiInDevice MidiInDeviceAlias Keystroke keystrokes ADSR adsr Adsr lfo LFO\n",
        "OSCAddress oscAddress OSCMessageReceived oSCMessageReceived TimePassing generatorRunning AsNoteNames asnoteNames\n",
        "x = 'name + a.b(c) [1, 2] {3} % 4 ; w_1 = A_b9\n",
        "\xc2\xa0x\xc2\xa0=\xc2\xa0" "1\n",
        "End",
    };

    for (auto* text : texts)
        EXPECT_FALSE (expectSameTokensOrGiveUp (text)) << "gave up on: " << text;
}

// What the quick lexer leaves to the generated one: it stops there (the tokens before
// are right) and says so.
TEST (QuickScriptLexer, GivesUpWhereTheGeneratedLexerMustDecide)
{
    const char* texts[] = {
        "x = 1 $ 2",                                  // no token begins with it
        "x = \"open\n",                                // a string without its end
        "x = \"bad \\n escape\"",                      // an escape the strings do not have
        "x = 1 /* never ends",
        "x = 1 /* nested /* comment */ */ y",
        "include \"other.kvs\"\nvar a : Integer",
        "x = <<<no end",
        "x = #F0 12 G7",                               // a sysex constant broken off
        "a & b", "a | b", "x = ?",
    };

    for (auto* text : texts)
        EXPECT_TRUE (expectSameTokensOrGiveUp (text)) << "took: " << text;
}

// Random text from pieces that meet at token edges, and every keyword in both cases of
// its first letter, alone and run on: tokens equal or a give-up with an equal prefix.
TEST (QuickScriptLexer, AgreesWithTheGeneratedLexerOnRandomText)
{
    std::vector<std::string> pieces = { " ", "\n", "\t", "\r\n", "\xc2\xa0", "a", "Z", "_", "x1", "C", "D", "G", "b", "#", "-",
                                        "0", "4", "9", "8", "0x", "F", "f", "7", ".", "..", "\"", "\\", "'", "<", "<<<", ">>>",
                                        ">", "=", "!", ":", "/", "*", "/*", "*/", "//", "é", "日", "(", ")", "[", "]", "{", "}",
                                        ",", ";", "+", "%", "^", "&&", "||", "Pragma", "include", "Then", "end" };

    antlr4::ANTLRInputStream none (std::string {});
    const AutoGen::BrisaneScriptLexer lexer (&none);
    const auto& vocabulary = lexer.getVocabulary();
    for (size_t type = 1; type <= vocabulary.getMaxTokenType(); ++type)
    {
        auto name = vocabulary.getSymbolicName (type);
        if (name.empty() || ! std::isalpha ((unsigned char) name[0]))
            continue;

        for (auto* suffix : { "", "x", "1", "_", "!" })
        {
            auto flipped = name;
            flipped[0] = (char) (std::isupper ((unsigned char) name[0]) ? std::tolower ((unsigned char) name[0]) : std::toupper ((unsigned char) name[0]));
            expectSameTokensOrGiveUp (name + suffix + " " + flipped + suffix);
        }
        pieces.push_back (name);
    }

    std::mt19937 random (20261215);
    int taken = 0;

    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        const auto count = 1 + random() % 12;
        for (size_t i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];

        if (! expectSameTokensOrGiveUp (text))
            ++taken;

        if (HasFailure())
            break;
    }

    EXPECT_GT (taken, 1000) << "the quick lexer should take most of this text";
}

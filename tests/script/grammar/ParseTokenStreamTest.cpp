// The parser's token stream: the same tokens, in the same order and with the same
// indexes, as the runtime's CommonTokenStream, whatever kind of token its source makes.
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string script =
    "var level : Double = 0.5 // a comment\n"
    "On NoteEvent(m : NoteMessage) Matching [C1 .. B2] From keys\n"
    "    SendOSCMessage {/synth/level, GetVelocity(m), \"n\"} To \"127.0.0.1\" : 9000\n"
    "end\n";

// Every token of a stream as "index:type@line:column[start,stop]text".
std::string describe (antlr4::BufferedTokenStream& stream)
{
    stream.fill();
    std::string out;
    for (auto* t : stream.getTokens())
        out += std::to_string (t->getTokenIndex()) + ":" + std::to_string (t->getType()) + "@" + std::to_string (t->getLine())
               + ":" + std::to_string (t->getCharPositionInLine()) + "[" + std::to_string (t->getStartIndex()) + ","
               + std::to_string (t->getStopIndex()) + "]" + t->getText() + " ";
    return out;
}

std::string runtimeTokens()
{
    antlr4::ANTLRInputStream input (script);
    AutoGen::BrisaneScriptLexer lexer (&input);
    antlr4::CommonTokenStream stream (&lexer);
    return describe (stream);
}

// A token of a kind the stream does not know by name: it is still numbered.
struct TaggedToken : antlr4::CommonToken
{
    using antlr4::CommonToken::CommonToken;
};
}

TEST (ParseTokenStream, NumbersTokensOfEveryKindAsTheRuntimesStreamDoes)
{
    const auto expected = runtimeTokens();
    ASSERT_NE (expected.find ("9000"), std::string::npos);

    {
        SCOPED_TRACE ("the generated lexer's own tokens");
        antlr4::ANTLRInputStream input (script);
        AutoGen::BrisaneScriptLexer lexer (&input);
        ParseTokenStream stream (&lexer);
        EXPECT_EQ (describe (stream), expected);
    }
    {
        SCOPED_TRACE ("pooled tokens from the quick lexer, in an arena");
        ParseArena arena;
        const ParseArena::Scope inArena (arena);
        PooledTokenFactory factory;
        antlr4::ANTLRInputStream input (script);
        QuickScriptLexer lexer (script, input, factory);
        ParseTokenStream stream (&lexer);
        EXPECT_EQ (describe (stream), expected);
        EXPECT_FALSE (lexer.gaveUp());
    }
    {
        SCOPED_TRACE ("tokens of another kind");
        antlr4::ANTLRInputStream input (script);
        AutoGen::BrisaneScriptLexer lexer (&input);
        antlr4::CommonTokenStream source (&lexer);
        source.fill();
        std::vector<std::unique_ptr<antlr4::Token>> copies;
        for (auto* t : source.getTokens())
        {
            auto copy = std::make_unique<TaggedToken> (t);
            copy->setTokenIndex ((size_t) -1);
            copies.push_back (std::move (copy));
        }
        antlr4::ListTokenSource list (std::move (copies));
        ParseTokenStream stream (&list);
        EXPECT_EQ (describe (stream), expected);
    }
}

// Fetching on demand: lookahead fetches only what it needs, and nothing is fetched past
// the end however often the stream is asked.
TEST (ParseTokenStream, FetchesOnDemandAndStopsAtTheEnd)
{
    antlr4::ANTLRInputStream input ("x = 1");
    AutoGen::BrisaneScriptLexer lexer (&input);
    ParseTokenStream stream (&lexer);

    EXPECT_EQ (stream.LT (2)->getText(), "=");
    EXPECT_EQ (stream.LT (2)->getTokenIndex(), 1u);
    EXPECT_LT (stream.getTokens().size(), 4u);

    stream.fill();
    stream.fill();
    EXPECT_EQ (stream.LT (10)->getType(), antlr4::Token::EOF);
    ASSERT_EQ (stream.getTokens().size(), 4u);
    EXPECT_EQ (stream.getTokens().back()->getType(), antlr4::Token::EOF);
    EXPECT_EQ (stream.getTokens().back()->getTokenIndex(), 3u);
}

// The parser's token stream: the same tokens, in the same order and with the same
// indexes, as the runtime's CommonTokenStream, whatever kind of token its source makes.
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

namespace
{
// A token list for a ListTokenSource: "a b c ..." with the tokens at the given places on
// a hidden channel, ending in EOF.
std::vector<std::unique_ptr<antlr4::Token>> tokenList (int count, const std::vector<int>& hidden)
{
    std::vector<std::unique_ptr<antlr4::Token>> tokens;
    for (int i = 0; i < count; ++i)
    {
        auto token = std::make_unique<antlr4::CommonToken> ((size_t) 1 + (size_t) i % 5, "t" + std::to_string (i));
        if (std::find (hidden.begin(), hidden.end(), i) != hidden.end())
            token->setChannel (antlr4::Token::HIDDEN_CHANNEL);
        tokens.push_back (std::move (token));
    }
    tokens.push_back (std::make_unique<antlr4::CommonToken> (antlr4::Token::EOF, "<EOF>"));
    return tokens;
}

std::string describe (antlr4::Token* token)
{
    return token == nullptr ? "null" : std::to_string (token->getTokenIndex()) + ":" + token->getText();
}
}

// The same answers as the runtime's stream to a long random walk of lookahead, lookback,
// consuming and seeking, on streams with every token on the channel (the direct way) and
// with tokens off it at the start, inside and just before the end (the runtime's way).
TEST (ParseTokenStream, LooksAheadBackAndConsumesAsTheRuntimesStreamDoes)
{
    const std::vector<std::vector<int>> hiddenPlaces { {}, { 0 }, { 3, 4, 9 }, { 11 } };

    for (const auto& hidden : hiddenPlaces)
    {
        SCOPED_TRACE ("hidden tokens: " + std::to_string (hidden.size()));
        antlr4::ListTokenSource runtimeSource (tokenList (12, hidden)), ourSource (tokenList (12, hidden));
        antlr4::CommonTokenStream runtime (&runtimeSource);
        ParseTokenStream ours (&ourSource);
        std::mt19937 random (7);

        for (int step = 0; step < 3000; ++step)
        {
            std::string expected, actual;
            switch (random() % 4)
            {
                case 0:
                case 1:
                {
                    const auto k = (ssize_t) (random() % 9) - 4;
                    if (k == 0)
                        continue;
                    expected = "LT(" + std::to_string (k) + ") " + describe (runtime.LT (k));
                    actual = "LT(" + std::to_string (k) + ") " + describe (ours.LT (k));
                    break;
                }
                case 2:
                {
                    auto consume = [] (antlr4::CommonTokenStream& s) -> std::string
                    {
                        try
                        {
                            s.consume();
                            return "consumed to " + std::to_string (s.index());
                        }
                        catch (const antlr4::IllegalStateException&)
                        {
                            return "cannot consume at " + std::to_string (s.index());
                        }
                    };
                    expected = consume (runtime);
                    actual = consume (ours);
                    break;
                }
                default:
                {
                    const auto to = (size_t) (random() % 14);
                    runtime.seek (to);
                    ours.seek (to);
                    expected = "seek " + std::to_string (runtime.index());
                    actual = "seek " + std::to_string (ours.index());
                    break;
                }
            }
            ASSERT_EQ (actual, expected) << "step " << step;
        }
    }
}

// The answers given before anything else (the current token and its type, the token
// before, a consume within the tokens fetched) and those past them, against the
// runtime's stream: a random walk of lookaheads (LA and LT), LT(1), LT(-1) and consumes
// from the start to the end, with and without tokens off the channel.
TEST (ParseTokenStream, ShortAnswersAreTheRuntimesAnswers)
{
    for (const auto& hidden : std::vector<std::vector<int>> { {}, { 2, 5 } })
    {
        SCOPED_TRACE ("hidden tokens: " + std::to_string (hidden.size()));
        antlr4::ListTokenSource runtimeSource (tokenList (9, hidden)), ourSource (tokenList (9, hidden));
        antlr4::CommonTokenStream runtime (&runtimeSource);
        ParseTokenStream ours (&ourSource);
        std::mt19937 random (11);

        for (int step = 0; step < 2000; ++step)
        {
            std::string expected, actual;
            const auto k = (ssize_t) (random() % 7) - 3;

            switch (random() % 4)
            {
                case 0:   // ahead only: the runtime's LA of a token before the first has none to ask
                    expected = std::to_string (runtime.LA (k + 4));
                    actual = std::to_string (ours.LA (k + 4));
                    break;
                case 1:
                    expected = describe (runtime.LT (1)) + " " + describe (runtime.LT (-1));
                    actual = describe (ours.LT (1)) + " " + describe (ours.LT (-1));
                    break;
                case 2:
                    if (runtime.LA (1) == antlr4::Token::EOF)
                    {
                        runtime.seek (0);
                        ours.seek (0);
                    }
                    else
                    {
                        runtime.consume();
                        ours.consume();
                    }
                    expected = std::to_string (runtime.index());
                    actual = std::to_string (ours.index());
                    break;
                default:
                    expected = describe (runtime.LT (k == 0 ? 2 : k));
                    actual = describe (ours.LT (k == 0 ? 2 : k));
                    break;
            }
            ASSERT_EQ (actual, expected) << "step " << step;
        }
    }
}

// From a quick lexer the stream fetches thousands of tokens at a time: read on demand
// (looking ahead and consuming, never filled) across those batches, it gives the tokens
// the runtime's stream gives; where the quick lexer gives up, the stream ends there.
TEST (ParseTokenStream, TakesAQuickLexersTokensInBatchesAsTheRuntimesStreamTakesThemOneByOne)
{
    std::string longScript;
    while (longScript.size() < 60000)   // some 15,000 tokens
        longScript += script;

    for (const bool givesUp : { false, true })
    {
        SCOPED_TRACE (givesUp ? "the quick lexer gives up halfway" : "the whole text");
        const auto text = givesUp ? longScript.substr (0, longScript.size() / 2) + "\x01" + longScript : longScript;

        antlr4::ANTLRInputStream runtimeInput (text);
        AutoGen::BrisaneScriptLexer runtimeLexer (&runtimeInput);
        runtimeLexer.removeErrorListeners();
        antlr4::CommonTokenStream runtime (&runtimeLexer);

        ParseArena arena;
        const ParseArena::Scope inArena (arena);
        PooledTokenFactory factory;
        antlr4::ANTLRInputStream input (text);
        QuickScriptLexer lexer (text, input, factory);
        ParseTokenStream ours (&lexer);

        size_t read = 0;
        for (; ours.LA (1) != antlr4::Token::EOF; ours.consume(), runtime.consume(), ++read)
        {
            ASSERT_EQ (describe (ours.LT (1)), describe (runtime.LT (1))) << "token " << read;
            if (! givesUp || ours.LA (3) != antlr4::Token::EOF)   // where the quick lexer stops, ours ends early
            {
                ASSERT_EQ (ours.LA (3), runtime.LA (3)) << "token " << read;
            }
        }

        EXPECT_GT (read, givesUp ? 5000u : 12000u);
        EXPECT_EQ (lexer.gaveUp(), givesUp);
        EXPECT_EQ (runtime.LA (1) == antlr4::Token::EOF, ! givesUp) << "the runtime's lexer goes on past the character";
        EXPECT_EQ (ours.getTokens().back()->getTokenIndex(), read);
    }
}

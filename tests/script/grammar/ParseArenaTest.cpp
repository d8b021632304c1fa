#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/PooledTokenFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const script =
    "var level : Double = 0.5\n"
    "    gain (\"Gain\") : Continuous Parameter 0.0..1.0 = 0.7 Tooltip \"g\"\n"
    "function scale(x : Double, var steps : Integer) returns Double\n"
    "    result = x * steps + if steps > 1 then 0.5 else 0.0 end\n"
    "end\n"
    "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], 60 From keys\n"
    "    var v : Integer\n"
    "    v = GetVelocity(m) << 1 /* shifted */\n"
    "    for i = 0; i < 4; i = i + 1 do tracker.add(i, v) end\n"
    "    SendOSCMessage {/synth/level, v, \"n\u00e9\"} To \"127.0.0.1\" : 9000 // sent\n"
    "end\n";

// One parse of the script: its tree and its tokens as text, made with the pooled token
// factory, inside an arena when one is given.
struct Parse
{
    explicit Parse (ParseArena* arena) : input (std::string (script)), lexer (&input), tokens (&lexer), parser (&tokens)
    {
        lexer.setTokenFactory (&factory);
        lexer.removeErrorListeners();
        parser.removeErrorListeners();

        if (arena != nullptr)
        {
            const ParseArena::Scope inArena (*arena);
            tree = parser.program()->toStringTree (&parser);
        }
        else
        {
            tree = parser.program()->toStringTree (&parser);
        }

        for (auto* token : tokens.getTokens())
            tokenText += std::to_string (token->getType()) + "@" + std::to_string (token->getLine()) + ":"
                           + std::to_string (token->getCharPositionInLine()) + "[" + std::to_string (token->getStartIndex())
                           + "," + std::to_string (token->getStopIndex()) + "]" + token->getText() + " ";
    }

    PooledTokenFactory factory;
    antlr4::ANTLRInputStream input;
    AutoGen::BrisaneScriptLexer lexer;
    antlr4::CommonTokenStream tokens;
    AutoGen::BrisaneScriptParser parser;
    std::string tree, tokenText;
};
}

// The arena changes where the parse's objects live, nothing of what they say: the same
// tree and the same tokens (type, place, indexes, text) as a parse on the heap. Twice,
// the second time on the blocks the first arena left.
TEST (ParseArena, AParseInAnArenaGivesTheSameTreeAndTokensAsOnTheHeap)
{
    Parse onHeap (nullptr);
    ASSERT_EQ (onHeap.parser.getNumberOfSyntaxErrors(), 0u);

    for (int round = 0; round < 2; ++round)
    {
        ParseArena arena;
        {
            Parse inArena (&arena);
            EXPECT_EQ (inArena.tree, onHeap.tree);
            EXPECT_EQ (inArena.tokenText, onHeap.tokenText);
            EXPECT_GT (arena.bytesUsed(), 0u);
        }
        EXPECT_EQ (ParseArena::current(), nullptr);
    }
}

// Scopes nest: each gives back the arena that was current before it, and what is made
// outside every scope comes from the heap (and goes back there).
TEST (ParseArena, ScopesNestAndObjectsOutsideThemUseTheHeap)
{
    ParseArena outer, inner;
    {
        const ParseArena::Scope a (outer);
        {
            const ParseArena::Scope b (inner);
            EXPECT_EQ (ParseArena::current(), &inner);
            delete new PooledTokenFactory::Token (1u);
            EXPECT_GT (inner.bytesUsed(), 0u);
        }
        EXPECT_EQ (ParseArena::current(), &outer);
    }
    EXPECT_EQ (ParseArena::current(), nullptr);
    EXPECT_EQ (outer.bytesUsed(), 0u);

    const auto used = inner.bytesUsed();
    delete new PooledTokenFactory::Token (1u);   // the sanitized builds see a bad free or a leak here
    EXPECT_EQ (inner.bytesUsed(), used);
}

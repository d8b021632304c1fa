// The pooled factory's tokens: which are left to their arena when a token stream ends
// (those in an arena that hold no text of their own) and which are destroyed.
#include "script/grammar/ParseArena.h"
#include "script/grammar/PooledTokenFactory.h"

#include <gtest/gtest.h>

TEST (PooledTokenFactory, OnlyATokenInAnArenaWithNoTextOfItsOwnIsLeftToTheArena)
{
    PooledTokenFactory factory;
    antlr4::ANTLRInputStream input ("x = 1");
    const std::pair<antlr4::TokenSource*, antlr4::CharStream*> source { nullptr, &input };
    auto make = [&] (const std::string& text) { return factory.create (source, 1, text, 0, 0, 0, 1, 0); };

    ParseArena arena;
    std::unique_ptr<antlr4::CommonToken> inArenaPlain, inArenaWithText;
    {
        const ParseArena::Scope scope (arena);
        inArenaPlain = make ("");
        inArenaWithText = make ("its own");
    }
    const auto onHeap = make ("");

    EXPECT_TRUE (PooledTokenFactory::Token::isLeftToArena (inArenaPlain.get()));
    EXPECT_FALSE (PooledTokenFactory::Token::isLeftToArena (inArenaWithText.get()));
    EXPECT_FALSE (PooledTokenFactory::Token::isLeftToArena (onHeap.get()));
    EXPECT_FALSE (PooledTokenFactory::Token::isLeftToArena (nullptr));
}

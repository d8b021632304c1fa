// The parse tree's leaves: made in the current arena they come from it (and go with it);
// without one they come from the heap and the parser's tracker deletes them with the tree.
#include "script/grammar/ParseArena.h"
#include "script/grammar/PooledTerminalNode.h"

#include <gtest/gtest.h>

TEST (PooledTerminalNode, ALeafComesFromTheArenaOrIsTrackedOnTheHeap)
{
    antlr4::CommonToken token (7u, "x");
    antlr4::tree::ParseTreeTracker tracker;

    ParseArena arena;
    {
        const ParseArena::Scope inArena (arena);
        auto* leaf = PooledTerminalNode::make (&token, tracker);
        EXPECT_GE (arena.bytesUsed(), sizeof (PooledTerminalNode));
        EXPECT_EQ (leaf->getSymbol(), &token);
        EXPECT_EQ (leaf->getText(), "x");
    }

    const auto used = arena.bytesUsed();
    auto* leaf = PooledTerminalNode::make (&token, tracker);   // a leak or a bad free for the sanitizers otherwise
    EXPECT_EQ (arena.bytesUsed(), used);
    EXPECT_EQ (leaf->getSymbol(), &token);
    tracker.reset();
}

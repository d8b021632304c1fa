// The child lists kept from one parse to the next: a list given back is handed out again
// with its room, lists of no room or of much room are not kept, a thread that ends leaves
// its lists to the next, and a parse gives back every list it took.
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"
#include "script/grammar/ChildListPool.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/PooledTokenFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
using List = ChildListPool::List;

// One parse of a script in an arena, its tree destroyed with it; returns the tree.
std::string parseAndDestroy (const std::string& script)
{
    ParseArena arena;
    PooledTokenFactory factory;
    antlr4::ANTLRInputStream input (script);
    AutoGen::BrisaneScriptLexer lexer (&input);
    lexer.setTokenFactory (&factory);
    ParseTokenStream tokens (&lexer);
    AutoGen::BrisaneScriptParser parser (&tokens);
    parser.useWarmPrediction();

    const ParseArena::Scope inArena (arena);
    return parser.program()->toStringTree (&parser);
}

const std::string script =
    "var a, b : Integer\n"
    "On NoteEvent(m : NoteMessage)\n"
    "    a = 1 + 2 * (b - 3) + if a > 1 then 2 else 3 end\n"
    "    select a < 2 do b = 1 a > 3 : b = 2 end\n"
    "    for a = 0; a < 4; a = a + 1 do b = b + a end\n"
    "end\n";
}

TEST (ChildListPool, HandsOutAKeptListWithItsRoomAndKeepsOnlyListsOfModestRoom)
{
    List list;
    ChildListPool::equip (list);
    EXPECT_GT (list.capacity(), 0u);
    list.assign (7, nullptr);                  // a context of seven children
    const auto* room = list.data();
    const auto roomCapacity = list.capacity();
    const auto before = ChildListPool::keptOnThisThread();

    ChildListPool::keep (list);
    EXPECT_TRUE (list.empty());
    EXPECT_EQ (list.capacity(), 0u);
    EXPECT_EQ (ChildListPool::keptOnThisThread(), before + 1);

    List next;
    ChildListPool::equip (next);               // the last kept comes first
    EXPECT_EQ (next.data(), room);
    EXPECT_EQ (next.capacity(), roomCapacity);
    EXPECT_TRUE (next.empty());
    EXPECT_EQ (ChildListPool::keptOnThisThread(), before);

    // No room: nothing to keep. Room for many children: left to the heap.
    List none, large;
    large.reserve (ChildListPool::maxKeptChildren + 1);
    ChildListPool::keep (none);
    ChildListPool::keep (large);
    EXPECT_EQ (ChildListPool::keptOnThisThread(), before);
    EXPECT_EQ (large.capacity(), ChildListPool::maxKeptChildren + 1);
}

TEST (ChildListPool, AThreadThatEndsLeavesItsListsToTheNextThread)
{
    size_t leftByFirst = 0, foundBySecond = 0;

    std::thread first ([&]
    {
        for (int i = 0; i < 100; ++i)
        {
            List list;
            list.reserve (4);
            ChildListPool::keep (list);
        }
        leftByFirst = ChildListPool::keptOnThisThread();
    });
    first.join();

    std::thread second ([&] { foundBySecond = ChildListPool::keptOnThisThread(); });
    second.join();

    EXPECT_GE (leftByFirst, 100u);
    EXPECT_EQ (foundBySecond, leftByFirst);
}

// Every list a parse takes comes back when its tree goes (one lost per context would
// send every later parse to the allocator), and the tree of a parse on kept lists is the
// tree of the first.
TEST (ChildListPool, AParseGivesBackEveryListItTook)
{
    const auto tree = parseAndDestroy (script);
    const auto keptAfterFirst = ChildListPool::keptOnThisThread();
    EXPECT_GT (keptAfterFirst, 20u);

    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ (parseAndDestroy (script), tree);
        EXPECT_EQ (ChildListPool::keptOnThisThread(), keptAfterFirst);
    }
}

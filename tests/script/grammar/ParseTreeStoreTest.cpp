// The parser's store of contexts: a context made in a parse arena is let go without
// being destroyed, giving back the room of its list of children and releasing an error
// it holds; a context made on the heap is deleted.
#include "script/grammar/ChildListPool.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTreeStore.h"
#include "script/grammar/PooledRuleContext.h"

#include <gtest/gtest.h>

namespace
{
int contextsDestroyed = 0;
int errorsReleased = 0;

struct ObservedContext : PooledRuleContext
{
    using PooledRuleContext::PooledRuleContext;
    ~ObservedContext() override    { ++contextsDestroyed; }
};

// An error whose last holder is seen letting it go.
struct ObservedError
{
    ObservedError() = default;
    ObservedError (const ObservedError&) = default;
    ~ObservedError()    { ++errorsReleased; }
};
}

TEST (ParseTreeStore, LetsAnArenasContextsGoAndDeletesTheHeapsWithTheirListsAndErrorsGivenBack)
{
    for (const bool inArena : { true, false })
    {
        SCOPED_TRACE (inArena ? "in an arena" : "on the heap");
        ParseArena arena;
        contextsDestroyed = errorsReleased = 0;
        {
            ParseTreeStore store;
            ObservedContext* context = nullptr;

            if (inArena)
            {
                const ParseArena::Scope scope (arena);
                context = store.createInstance<ObservedContext> (nullptr, (size_t) 0);
            }
            else
            {
                context = store.createInstance<ObservedContext> (nullptr, (size_t) 0);
            }

            EXPECT_EQ (ParseArena::isArenaMemory (context), inArena);
            ChildListPool::equip (context->children);
            context->children.push_back (nullptr);
            const auto keptWithItsListOut = ChildListPool::keptOnThisThread();
            context->exception = std::make_exception_ptr (ObservedError {});
            const auto released = errorsReleased;   // the copies made on the way are gone

            store.reset();
            EXPECT_EQ (contextsDestroyed, inArena ? 0 : 1);
            EXPECT_EQ (errorsReleased, released + 1);
            EXPECT_EQ (ChildListPool::keptOnThisThread(), keptWithItsListOut + 1);

            store.reset();   // nothing twice
            EXPECT_EQ (contextsDestroyed, inArena ? 0 : 1);
            EXPECT_EQ (ChildListPool::keptOnThisThread(), keptWithItsListOut + 1);
        }
    }
}

#pragma once

#include "script/grammar/ChildListPool.h"
#include "script/grammar/ParseArena.h"
#include "antlr4-runtime.h"

/**
    The base of every rule context of the KVScript parser: a parser rule context whose
    memory comes from the current ParseArena (or the heap when there is none), and
    whose list of children is kept in the ChildListPool when it ends.
*/
class PooledRuleContext : public antlr4::ParserRuleContext
{
public:
    using antlr4::ParserRuleContext::ParserRuleContext;

    ~PooledRuleContext() override                         { ChildListPool::keep (children); }

    /** Lets go of what the context holds besides pointers (the room of its list of
        children, an error) without destroying it, for a context whose memory is a
        parse arena's: the ParseTreeStore does this instead of deleting it. Every
        context of the generated parser holds nothing else (its fields are pointers to
        other contexts and tokens): a rule's locals or returns of another kind would
        have to be destroyed, and the store would have to delete such contexts. */
    void leaveToArena() noexcept
    {
        if (children.capacity() != 0)
        {
            ChildListPool::keep (children);

            if (children.capacity() != 0)
                ChildListPool::List().swap (children);   // room the pool did not take
        }

        if (exception != nullptr)
            exception = nullptr;
    }

    /** The contexts number no alternatives (as the runtime's, by default). */
    void setAltNumber (size_t) final {}

    static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
    static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
};

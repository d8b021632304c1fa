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

    /** The contexts number no alternatives (as the runtime's, by default). */
    void setAltNumber (size_t) final {}

    static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
    static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
};

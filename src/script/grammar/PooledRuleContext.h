#pragma once

#include "script/grammar/ParseArena.h"
#include "antlr4-runtime.h"

/**
    The base of every rule context of the KVScript parser: a parser rule context whose
    memory comes from the current ParseArena (or the heap when there is none).
*/
class PooledRuleContext : public antlr4::ParserRuleContext
{
public:
    using antlr4::ParserRuleContext::ParserRuleContext;

    static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
    static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
};

#pragma once

#include "script/grammar/ParseArena.h"
#include "antlr4-runtime.h"

/**
    A leaf of the KVScript parse tree (one matched token) whose memory comes from the
    current ParseArena (or the heap when there is none), as the rule contexts' does.
*/
class PooledTerminalNode : public antlr4::tree::TerminalNodeImpl
{
public:
    using antlr4::tree::TerminalNodeImpl::TerminalNodeImpl;

    static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
    static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
};

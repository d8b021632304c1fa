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

    /** A leaf for a matched token. Made in the current arena, it is not tracked by the
        parser: it holds nothing but pointers, so nothing of it needs destroying, and its
        memory goes with the arena's (which outlives the parser and its tree). Without an
        arena it is tracked, and deleted with the tree, as the runtime's leaves are. */
    template <typename Store>
    static PooledTerminalNode* make (antlr4::Token* token, Store& store)
    {
        if (ParseArena::current() != nullptr)
            return new PooledTerminalNode (token);

        return store.template createInstance<PooledTerminalNode> (token);
    }

    /** As the runtime's leaf sets its parent (here without a call through the table). */
    void setParent (antlr4::RuleContext* newParent) final    { parent = newParent; }

    static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
    static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
};

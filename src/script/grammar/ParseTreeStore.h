#pragma once

#include "script/grammar/ParseArena.h"
#include "script/grammar/PooledRuleContext.h"
#include "antlr4-runtime.h"

#include <type_traits>
#include <vector>

/**
    Owns the rule contexts (and leaves) a parser makes, as the runtime's tree tracker
    does, and deletes them together when reset or destroyed. The list of what it owns
    keeps its room for the next parser (a parse of 5,000 lines makes about 100,000
    contexts): grown one push at a time and freed with every parser, it cost a parse
    a dozen reallocations and copies of the whole list.

    A PooledRuleContext made in a parse arena is not destroyed one by one: it holds
    nothing but pointers besides its list of children and an error, so the store lets
    go of those (PooledRuleContext::leaveToArena) and its memory goes with the arena's.
    Everything else is deleted.
*/
class ParseTreeStore
{
public:
    ParseTreeStore();
    ~ParseTreeStore();

    template <typename T, typename... Args>
    T* createInstance (Args&&... args)
    {
        static_assert (std::is_base_of_v<antlr4::tree::ParseTree, T>, "the store owns parse trees");
        auto* result = new T (args...);

        try
        {
            if constexpr (std::is_base_of_v<PooledRuleContext, T>)
            {
                if (ParseArena::isArenaMemory (result))
                {
                    inArena.push_back (result);
                    return result;
                }
            }

            owned.push_back (result);
        }
        catch (...)
        {
            delete result;
            throw;
        }

        return result;
    }

    /** Deletes everything made so far. */
    void reset() noexcept;

    ParseTreeStore (const ParseTreeStore&) = delete;
    ParseTreeStore& operator= (const ParseTreeStore&) = delete;

private:
    std::vector<antlr4::tree::ParseTree*> owned;
    std::vector<PooledRuleContext*> inArena;
};

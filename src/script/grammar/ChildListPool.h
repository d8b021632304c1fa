#pragma once

#include "antlr4-runtime.h"

#include <vector>

/**
    The room of the parse tree's child lists, kept from one parse to the next. Every
    rule context of a parse holds its children in a list of its own on the heap; taken
    and given back one by one, those lists cost a parse about a fifth of its time in
    the allocator (hundreds of thousands of small blocks allocated in one go and freed
    in another). A context's list that is done with is kept here, emptied, and the next
    context entered takes it over, with the room it had.

    Each thread keeps its own lists; a thread that ends leaves them for the next one
    (compiles run on threads of their own). A thread keeps at most keptLists lists
    (about 14 MB), and none with room for more than maxKeptChildren children.
*/
class ChildListPool
{
public:
    using List = std::vector<antlr4::tree::ParseTree*>;

    static constexpr size_t keptLists = 200000;
    static constexpr size_t maxKeptChildren = 64;

    /** Gives an empty list the room of a kept one, or room for four children. */
    static void equip (List& list)
    {
        if (auto* kept = threadLists; kept != nullptr && ! kept->empty())
        {
            list.swap (kept->back());
            kept->pop_back();
        }
        else
        {
            equipAnew (list);
        }
    }

    /** Keeps the room of a list whose context is done with it; the list is left empty. */
    static void keep (List& list) noexcept
    {
        if (auto* kept = threadLists; kept != nullptr && list.capacity() - 1 < maxKeptChildren && kept->size() < kept->capacity())
        {
            list.clear();
            kept->push_back (std::move (list));
        }
        else
        {
            keepElsewhere (list);
        }
    }

    /** The lists this thread keeps now (for tests). */
    static size_t keptOnThisThread() noexcept;

private:
    struct ThreadLists;

    static std::vector<List>* startThreadLists();
    static void equipAnew (List& list);
    static void keepElsewhere (List& list) noexcept;

    // This thread's lists, once it has used them and until it ends.
    static inline thread_local std::vector<List>* threadLists = nullptr;
};

#include "script/grammar/ChildListPool.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace
{
    using List = ChildListPool::List;

    // The lists that ended threads left.
    struct LeftLists
    {
        std::mutex lock;
        std::vector<List> lists;
    };

    LeftLists& leftLists()
    {
        static LeftLists left;
        return left;
    }

    struct ThreadLists;

    // Plain values, so that they can be read at any time, also while the thread ends.
    // The library is linked into programs only: their thread's own variables are
    // reached directly.
    [[gnu::tls_model ("initial-exec")]] thread_local std::vector<List>* active = nullptr;
    [[gnu::tls_model ("initial-exec")]] thread_local bool ended = false;

    struct ThreadLists
    {
        ThreadLists()
        {
            auto& left = leftLists();
            const std::lock_guard<std::mutex> guard (left.lock);
            lists.swap (left.lists);
            active = &lists;
        }

        ~ThreadLists()
        {
            active = nullptr;
            ended = true;

            auto& left = leftLists();
            const std::lock_guard<std::mutex> guard (left.lock);

            if (left.lists.size() < lists.size())
                left.lists.swap (lists);
        }

        std::vector<List> lists;
    };

    // This thread's lists, or nullptr once they are gone (a tree destroyed while the
    // thread ends gives its lists back to the heap).
    [[gnu::noinline]] std::vector<List>* startThreadLists()
    {
        if (! ended)
        {
            thread_local ThreadLists own;
        }

        return active;
    }

    std::vector<List>* threadLists()
    {
        return active != nullptr ? active : startThreadLists();
    }
}

void ChildListPool::equip (List& list)
{
    auto* kept = threadLists();

    if (kept != nullptr && ! kept->empty())
    {
        list.swap (kept->back());
        kept->pop_back();
    }
    else
    {
        list.reserve (4);
    }
}

void ChildListPool::keep (List& list) noexcept
{
    if (list.capacity() == 0 || list.capacity() > maxKeptChildren)
        return;

    auto* kept = threadLists();

    if (kept == nullptr || kept->size() >= keptLists)
        return;

    try
    {
        if (kept->size() == kept->capacity())
            kept->reserve (std::max<size_t> (1024, 2 * kept->size()));
    }
    catch (const std::bad_alloc&)
    {
        return;   // the list goes back to the heap with its context
    }

    list.clear();
    kept->emplace_back().swap (list);
}

size_t ChildListPool::keptOnThisThread() noexcept
{
    const auto* kept = threadLists();
    return kept != nullptr ? kept->size() : 0;
}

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

    // Whether this thread has ended (a plain value, readable while the thread ends).
    thread_local bool ended = false;
}

// The lists of this thread, handed to the next thread when it ends.
struct ChildListPool::ThreadLists
{
    ThreadLists()
    {
        auto& left = leftLists();
        const std::lock_guard<std::mutex> guard (left.lock);
        lists.swap (left.lists);
        threadLists = &lists;
    }

    ~ThreadLists()
    {
        threadLists = nullptr;
        ended = true;

        auto& left = leftLists();
        const std::lock_guard<std::mutex> guard (left.lock);

        if (left.lists.size() < lists.size())
            left.lists.swap (lists);
    }

    std::vector<List> lists;
};

// This thread's lists, or nullptr once they are gone (a tree destroyed while the thread
// ends gives its lists back to the heap).
std::vector<ChildListPool::List>* ChildListPool::startThreadLists()
{
    if (threadLists == nullptr && ! ended)
    {
        thread_local ThreadLists own;
    }

    return threadLists;
}

void ChildListPool::equipAnew (List& list)
{
    auto* kept = startThreadLists();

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

void ChildListPool::keepElsewhere (List& list) noexcept
{
    if (list.capacity() == 0 || list.capacity() > maxKeptChildren)
        return;

    auto* kept = startThreadLists();

    if (kept == nullptr || kept->size() >= keptLists)
        return;   // the list goes back to the heap with its context

    try
    {
        if (kept->size() == kept->capacity())
            kept->reserve (std::min (keptLists, std::max<size_t> (1024, 2 * kept->size())));
    }
    catch (const std::bad_alloc&)
    {
        return;
    }

    list.clear();
    kept->push_back (std::move (list));
}

size_t ChildListPool::keptOnThisThread() noexcept
{
    const auto* kept = startThreadLists();
    return kept != nullptr ? kept->size() : 0;
}

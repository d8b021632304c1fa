#include "script/grammar/ParseTreeStore.h"

#include <mutex>

namespace
{
    // The room of the largest list a store left, for the next store (any thread), up to
    // 4 MB (a parse of some 20,000 lines).
    constexpr size_t maxKeptRoom = 512 * 1024;

    struct SpareList
    {
        std::mutex lock;
        std::vector<antlr4::tree::ParseTree*> list;
        std::vector<PooledRuleContext*> inArena;
    };

    SpareList& spareList()
    {
        static SpareList spare;
        return spare;
    }
}

ParseTreeStore::ParseTreeStore()
{
    auto& spare = spareList();
    const std::lock_guard<std::mutex> guard (spare.lock);
    owned.swap (spare.list);
    inArena.swap (spare.inArena);
}

ParseTreeStore::~ParseTreeStore()
{
    reset();

    auto& spare = spareList();
    const std::lock_guard<std::mutex> guard (spare.lock);

    if (spare.list.capacity() < owned.capacity() && owned.capacity() <= maxKeptRoom)
        spare.list.swap (owned);

    if (spare.inArena.capacity() < inArena.capacity() && inArena.capacity() <= maxKeptRoom)
        spare.inArena.swap (inArena);
}

void ParseTreeStore::reset() noexcept
{
    for (auto* context : inArena)
        context->leaveToArena();

    for (auto* tree : owned)
        delete tree;

    inArena.clear();
    owned.clear();
}

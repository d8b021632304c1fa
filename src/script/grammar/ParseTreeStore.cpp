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
}

ParseTreeStore::~ParseTreeStore()
{
    reset();

    auto& spare = spareList();
    const std::lock_guard<std::mutex> guard (spare.lock);

    if (spare.list.capacity() < owned.capacity() && owned.capacity() <= maxKeptRoom)
        spare.list.swap (owned);
}

void ParseTreeStore::reset() noexcept
{
    for (auto* tree : owned)
        delete tree;

    owned.clear();
}

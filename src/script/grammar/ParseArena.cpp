#include "script/grammar/ParseArena.h"

#include <mutex>
#include <new>

namespace
{
    constexpr std::size_t keptBlocks = 128;    // 32 MB kept for the next parse at most

    // The blocks finished arenas left for the next ones.
    struct SpareBlocks
    {
        std::mutex lock;
        std::vector<std::unique_ptr<std::byte[]>> blocks;
    };

    SpareBlocks& spareBlocks()
    {
        static SpareBlocks spares;
        return spares;
    }
}

ParseArena::ParseArena() = default;

ParseArena::~ParseArena()
{
    auto& spares = spareBlocks();
    const std::lock_guard<std::mutex> guard (spares.lock);

    for (auto& block : blocks)
        if (spares.blocks.size() < keptBlocks)
            spares.blocks.push_back (std::move (block));
}

ParseArena::Scope::Scope (ParseArena& arena) noexcept : previous (currentArena)
{
    currentArena = &arena;
}

ParseArena::Scope::~Scope()
{
    currentArena = previous;
}

// A block of its own for the arena: one a finished arena left, or a new one.
void ParseArena::startBlock()
{
    std::unique_ptr<std::byte[]> block;
    {
        auto& spares = spareBlocks();
        const std::lock_guard<std::mutex> guard (spares.lock);

        if (! spares.blocks.empty())
        {
            block = std::move (spares.blocks.back());
            spares.blocks.pop_back();
        }
    }

    if (block == nullptr)
        block.reset (new std::byte[blockSize]);

    next = block.get();
    left = blockSize;
    blocks.push_back (std::move (block));
}

void* ParseArena::allocateElsewhere (std::size_t bytes)
{
    // A large object (none of the parse's are) comes from the heap.
    auto* arena = bytes <= blockSize / 4 ? currentArena : nullptr;
    std::byte* memory = nullptr;

    if (arena != nullptr)
    {
        if (bytes > arena->left)
            arena->startBlock();

        memory = arena->next;
        arena->next += bytes;
        arena->left -= bytes;
        arena->used += bytes;
    }
    else
    {
        memory = static_cast<std::byte*> (::operator new (bytes));
    }

    *reinterpret_cast<ParseArena**> (memory) = arena;
    return memory + headerSize;
}

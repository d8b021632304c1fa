#include "script/grammar/ParseArena.h"

#include <mutex>
#include <new>

namespace
{
    constexpr std::size_t blockSize = 256 * 1024;
    constexpr std::size_t keptBlocks = 64;    // 16 MB kept for the next parse at most

    // Every allocation begins with this header; the object follows it, aligned as
    // operator new aligns.
    constexpr std::size_t headerSize = alignof (std::max_align_t);
    static_assert (headerSize >= sizeof (ParseArena*));

    thread_local ParseArena* currentArena = nullptr;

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

    std::size_t roundUp (std::size_t size) noexcept
    {
        return (size + headerSize - 1) / headerSize * headerSize;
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

ParseArena* ParseArena::current() noexcept
{
    return currentArena;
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

inline void* ParseArena::take (std::size_t bytes)
{
    if (bytes > left)
        startBlock();

    auto* memory = next;
    next += bytes;
    left -= bytes;
    used += bytes;
    return memory;
}

void* ParseArena::allocate (std::size_t size)
{
    const auto bytes = roundUp (size) + headerSize;
    // A large object (none of the parse's are) comes from the heap.
    auto* arena = bytes <= blockSize / 4 ? currentArena : nullptr;
    auto* memory = static_cast<std::byte*> (arena != nullptr ? arena->take (bytes) : ::operator new (bytes));
    *reinterpret_cast<ParseArena**> (memory) = arena;
    return memory + headerSize;
}

void ParseArena::release (void* memory) noexcept
{
    if (memory == nullptr)
        return;

    auto* start = static_cast<std::byte*> (memory) - headerSize;

    if (*reinterpret_cast<ParseArena**> (start) == nullptr)
        ::operator delete (start);
}

/*
 * Hands out equally sized blocks, taking a freed block first and turning to the chunk or the heap
 * only when the free list is empty. The public calls take the lock and leave the work to the
 * unlocked versions, which also keep the counters. The free list is threaded through the freed
 * blocks themselves, so it needs no memory of its own.
 */
#include "script/vm/Allocator.h"

#include <new>

#ifndef KV_SCRIPT_POOLS_USE_HEAP
 #define KV_SCRIPT_POOLS_USE_HEAP 0
#endif

namespace
{
    // Rounds up to a multiple of the strictest fundamental alignment, so that consecutive blocks
    // in a chunk are all aligned. With an alignment of 16, a size of 24 becomes 32.
    size_t roundUpBlockSize (size_t size) noexcept
    {
        // A free block stores its link in its first bytes.
        const size_t minimum = sizeof (void*);
        const size_t alignment = alignof (std::max_align_t);
        size = size < minimum ? minimum : size;
        return (size + alignment - 1) / alignment * alignment;
    }
}

Allocator::Allocator (size_t size, int capacity, int ownership)
    : blockSize (roundUpBlockSize (size)),
      objectSize (roundUpBlockSize (size)),
      chunkCapacity (capacity),
      chunkOwnership (ownership)
{
    if (chunkCapacity > 0)
        chunk = static_cast<std::uint8_t*> (::operator new (blockSize * (size_t) chunkCapacity));
}

Allocator::~Allocator()
{
    if (chunkOwnership == 1)
    {
        ::operator delete (chunk);
    }
    else if (chunkOwnership == 0)
    {
        // Without a chunk both bounds are null, so the range test below fails for every block and
        // each one goes back to the heap.
        const auto* chunkEnd = chunk + blockSize * (size_t) (chunkCapacity > 0 ? chunkCapacity : 0);

        while (freeList != nullptr)
        {
            auto* block = freeList;
            // The link lies inside the block, so it must be read before the block is deleted.
            freeList = block->next;
            auto* bytes = reinterpret_cast<std::uint8_t*> (block);

            // Blocks inside the chunk were not allocated separately; they go with the chunk after
            // the loop.
            if (! (bytes >= chunk && bytes < chunkEnd))
                ::operator delete (block);
        }

        ::operator delete (chunk);
    }
}

void* Allocator::allocate()
{
    std::lock_guard<std::mutex> guard (lock);
    return allocateUnlocked();
}

void Allocator::release (void* block) noexcept
{
    if (block == nullptr)
        return;

    std::lock_guard<std::mutex> guard (lock);
    releaseUnlocked (block);
}

// The caller must hold the lock.
void* Allocator::allocateUnlocked()
{
    void* block = nullptr;

    if (KV_SCRIPT_POOLS_USE_HEAP)
    {
        block = ::operator new (blockSize);
        ++heapBlocks;
    }
    else if (freeList != nullptr)
    {
        block = freeList;
        freeList = freeList->next;
    }
    else if (chunkCapacity != 0)
    {
        if (chunkUsed < chunkCapacity)
        {
            // chunkUsed counts the blocks handed out for the first time and does not go down, as
            // returned blocks go to the free list. With 32-byte blocks the third one starts at
            // offset 64.
            block = chunk + (size_t) chunkUsed * blockSize;
            ++chunkUsed;
        }
        else if (auto handler = std::get_new_handler())
        {
            // Runs with the pool's lock held, and that mutex is not recursive, so the handler must
            // not call into this pool.
            handler();
        }
    }
    else
    {
        // If this throws, neither heapBlocks nor the counters below have changed.
        block = ::operator new (blockSize);
        ++heapBlocks;
    }

    ++inUse;
    ++allocations;
    return block;
}

void Allocator::releaseUnlocked (void* block) noexcept
{
    --inUse;
    ++releases;

    if (KV_SCRIPT_POOLS_USE_HEAP)
    {
        ::operator delete (block);
        return;
    }

    auto* freeBlock = static_cast<FreeBlock*> (block);
    // Overwrites the first bytes of the block with the link, so nothing in it may be used after
    // this point.
    freeBlock->next = freeList;
    freeList = freeBlock;
}

void* Allocator::allocateObject (Allocator& pool, size_t size)
{
    // A derived class that inherits a pooled operator new asks for its own larger size here. In a
    // pool of 32-byte blocks an object of 40 bytes is refused instead of running over the next
    // block.
    if (size > pool.getBlockSize())
        throw std::bad_alloc();

    if (auto* block = pool.allocate())
        return block;

    throw std::bad_alloc();
}

// Each getter locks separately, so values from two calls may belong to different moments.
int Allocator::getNumInUse() const noexcept        { std::lock_guard<std::mutex> g (lock); return inUse; }
int Allocator::getNumAllocations() const noexcept  { std::lock_guard<std::mutex> g (lock); return allocations; }
int Allocator::getNumReleases() const noexcept     { std::lock_guard<std::mutex> g (lock); return releases; }
int Allocator::getNumHeapBlocks() const noexcept   { std::lock_guard<std::mutex> g (lock); return heapBlocks; }

// Walks the whole list under the lock, so its cost grows with the number of free blocks. Chunk
// blocks that were never handed out are not counted.
int Allocator::getNumFree() const noexcept
{
    std::lock_guard<std::mutex> g (lock);
    int count = 0;

    for (auto* block = freeList; block != nullptr; block = block->next)
        ++count;

    return count;
}

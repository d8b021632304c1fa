#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

/*
    A pool of fixed-size memory blocks for one class of run-time object. Objects of
    scripts are created and deleted at a high rate (every string operation makes a
    temporary string), so each class takes its storage from a pool of its own: after
    warm-up, creating an object takes a block from the pool's free list and deleting
    it puts the block back, without calling the heap allocator.

    Blocks come either from a preallocated chunk (chunkCapacity > 0) or, as every pool
    of the run time is set up, from the heap one at a time; freed blocks are reused
    last-in, first-out and go back to the heap only when the pool is destroyed.

    Every pool may be used from several threads at once: allocate and release take the
    pool's own lock. (Script code runs on the script callback thread and on the
    threads that run callbacks directly, so any class can be created and deleted on
    two threads at the same time.)

    Sanitizer builds define KV_SCRIPT_POOLS_USE_HEAP=1, which makes every pool hand
    blocks straight to and from the heap so that use-after-free is detectable.
*/
class Allocator
{
public:
    /** A pool of blocks of blockSize bytes. With chunkCapacity > 0 the first
        chunkCapacity blocks come from one preallocated chunk; chunkOwnership 1 frees
        that chunk on destruction, 0 frees the blocks on the free list one by one, any
        other value frees nothing. */
    explicit Allocator (size_t blockSize, int chunkCapacity = 0, int chunkOwnership = 0);
    virtual ~Allocator();

    /** An uninitialised block, or nullptr when a chunk-only pool is exhausted. The
        caller constructs its object in it. Throws std::bad_alloc when the heap is
        exhausted. */
    virtual void* allocate();

    /** Puts a block back; the object in it must already be destroyed. */
    virtual void release (void* block) noexcept;

    /** Bytes per block. */
    size_t getBlockSize() const noexcept                { return blockSize; }

    /** Statistics: blocks handed out now, in total, returned in total, and blocks
        waiting on the free list. */
    int getNumInUse() const noexcept;
    int getNumAllocations() const noexcept;
    int getNumReleases() const noexcept;
    int getNumHeapBlocks() const noexcept;
    int getNumFree() const noexcept;

    /** Allocates a block for an object of objectSize bytes from the pool, for the
        class-specific operator new of pooled classes. Throws std::bad_alloc when the
        pool yields none or the object does not fit the pool's blocks. */
    static void* allocateObject (Allocator& pool, size_t objectSize);

protected:
    void* allocateUnlocked();
    void releaseUnlocked (void* block) noexcept;

private:
    struct FreeBlock { FreeBlock* next; };

    const size_t blockSize;
    const size_t objectSize;
    const int chunkCapacity;
    const int chunkOwnership;
    FreeBlock* freeList = nullptr;
    std::uint8_t* chunk = nullptr;
    int chunkUsed = 0;
    int heapBlocks = 0;
    int inUse = 0;
    int allocations = 0;
    int releases = 0;

    mutable std::mutex lock;

    Allocator (const Allocator&) = delete;
    Allocator& operator= (const Allocator&) = delete;
};

/** Gives a class its own pool: class-specific operator new and delete that take the
    object's block from the pool returned by getPool(). Put it in the class body of
    every concrete pooled class (each class needs its own, as derived classes have
    other sizes). */
#define KV_DECLARE_POOLED_ALLOCATION(ClassName) \
public: \
    static Allocator& getPool() noexcept \
    { \
        static Allocator* const pool = new Allocator (sizeof (ClassName)); \
        return *pool; \
    } \
    static void* operator new (size_t size)                  { return Allocator::allocateObject (getPool(), size); } \
    static void operator delete (void* block) noexcept       { getPool().release (block); } \
    static void* operator new (size_t, void* where) noexcept { return where; } \
    static void operator delete (void*, void*) noexcept      {}

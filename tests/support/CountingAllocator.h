#pragma once

// Counts the heap allocations a thread makes while it asks for them to be counted:
// the allocation functions of the test binary are replaced by counting ones that
// forward to the C library's own. Include this header in exactly one source file of a
// test binary. Under a sanitizer (which replaces the allocator itself) nothing is
// counted and kvtest::allocationsCanBeCounted is false.

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define KV_COUNT_ALLOCATIONS 0
#else
 #define KV_COUNT_ALLOCATIONS 1
#endif

namespace kvtest
{
/** Set on a thread for as long as its allocations are counted. */
inline thread_local bool countAllocationsOnThisThread = false;

/** The allocations counted so far, on every counting thread. */
inline std::atomic<int> countedAllocations { 0 };

constexpr bool allocationsCanBeCounted = KV_COUNT_ALLOCATIONS != 0;

inline void noteAllocation()
{
    if (countAllocationsOnThisThread)
        countedAllocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace kvtest

#if KV_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t n)                        { kvtest::noteAllocation(); return __libc_malloc (n); }
    void* calloc (size_t n, size_t size)           { kvtest::noteAllocation(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t n)              { kvtest::noteAllocation(); return __libc_realloc (p, n); }
    void* memalign (size_t a, size_t n)            { kvtest::noteAllocation(); return __libc_memalign (a, n); }
    void* aligned_alloc (size_t a, size_t n)       { kvtest::noteAllocation(); return __libc_memalign (a, n); }

    int posix_memalign (void** p, size_t a, size_t n)
    {
        kvtest::noteAllocation();
        *p = __libc_memalign (a, n);
        return *p != nullptr ? 0 : 12;
    }
}
#endif

#pragma once

// Counts the mutex locks and the waits a thread makes while it asks for them to be
// counted: the mutex, read-write lock and spin lock functions (plain, timed and by
// clock), the condition and semaphore waits and the futex waits made through the C
// library's syscall() (std::atomic<T>::wait, std::counting_semaphore and libstdc++'s
// other futex users) are replaced by counting ones that forward to the C library's own.
// A std::mutex, a juce::CriticalSection and a juce::WaitableEvent all lock through
// pthread_mutex_lock; a futex wait of ours shows as one of the waits.
// Locks whose address the test allows (JUCE's locks around processing) are counted
// apart. Include this header in exactly one source file of a test binary. Under a
// sanitizer (which intercepts these functions itself) nothing is counted and
// kvtest::locksCanBeCounted is false.
//
// To see who takes a lock: run the test under gdb with KV_TRAP_LOCKS set (below).
//
// Threads: the counters are atomics; the allowed set is written before counting starts
// and only read while threads count.

#include <atomic>
#include <algorithm>
#include <array>
#include <cstdint>

#include <dlfcn.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define KV_COUNT_LOCKS 0
#else
 #define KV_COUNT_LOCKS 1
#endif

namespace kvtest
{
/** Set on a thread for as long as its locks and waits are counted. */
inline thread_local bool countLocksOnThisThread = false;

constexpr bool locksCanBeCounted = KV_COUNT_LOCKS != 0;

/** What the counting threads did. */
struct LockCounts
{
    std::atomic<int> locks { 0 };          // mutex locks outside the allowed set
    std::atomic<int> allowedLocks { 0 };   // mutex locks of allowed addresses
    std::atomic<int> waits { 0 };          // condition, semaphore and futex waits

    // The first distinct addresses locked outside the allowed set, for the message.
    static constexpr int maxShown = 16;
    std::array<std::atomic<const void*>, maxShown> shown {};
    std::atomic<int> numShown { 0 };

    void reset()
    {
        locks = 0;
        allowedLocks = 0;
        waits = 0;
        for (auto& a : shown)
            a = nullptr;
        numShown = 0;
    }
};

inline LockCounts lockCounts;

/** Mutexes whose locks are allowed: single addresses, and address ranges for locks
    that are members of an object (set before counting starts). */
struct AllowedLocks
{
    static constexpr int capacity = 1024;
    struct Range { const char* begin; const char* end; };
    std::array<Range, capacity> ranges {};
    int size = 0;

    void clear() noexcept                 { size = 0; }

    bool add (const void* address) noexcept   { return addRange (address, 1); }

    bool addRange (const void* begin, size_t numBytes) noexcept
    {
        if (size == capacity)
            return false;
        auto* b = static_cast<const char*> (begin);
        ranges[(size_t) size++] = { b, b + numBytes };
        return true;
    }

    bool contains (const void* address) const noexcept
    {
        auto* a = static_cast<const char*> (address);
        for (int i = 0; i < size; ++i)
            if (a >= ranges[(size_t) i].begin && a < ranges[(size_t) i].end)
                return true;
        return false;
    }
};

inline AllowedLocks allowedLocks;

namespace detail
{
    inline void noteLock (const void* address) noexcept
    {
        if (! countLocksOnThisThread)
            return;

        if (allowedLocks.contains (address))
        {
            lockCounts.allowedLocks.fetch_add (1, std::memory_order_relaxed);
            return;
        }

        lockCounts.locks.fetch_add (1, std::memory_order_relaxed);

        const int n = lockCounts.numShown.load (std::memory_order_relaxed);
        for (int i = 0; i < n && i < LockCounts::maxShown; ++i)
            if (lockCounts.shown[(size_t) i].load (std::memory_order_relaxed) == address)
                return;

        // KV_TRAP_LOCKS set: stop under the debugger at the first lock of each address
        // (gdb: "handle SIGTRAP stop nopass", then "bt" shows who locked it).
        static const bool trap = std::getenv ("KV_TRAP_LOCKS") != nullptr;
        if (trap)
            std::raise (SIGTRAP);

        const int slot = lockCounts.numShown.fetch_add (1, std::memory_order_relaxed);
        if (slot < LockCounts::maxShown)
            lockCounts.shown[(size_t) slot].store (address, std::memory_order_relaxed);
    }

    inline void noteWait() noexcept
    {
        if (countLocksOnThisThread)
            lockCounts.waits.fetch_add (1, std::memory_order_relaxed);
    }
} // namespace detail

/** The addresses locked outside the allowed set, as text for a failure message. */
inline std::string shownLockAddresses()
{
    std::string text;
    const int n = std::min (lockCounts.numShown.load(), LockCounts::maxShown);
    for (int i = 0; i < n; ++i)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%s%p", i == 0 ? "" : " ", lockCounts.shown[(size_t) i].load());
        text += buffer;
    }
    return text;
}
} // namespace kvtest

#if KV_COUNT_LOCKS
namespace kvtest::detail
{
    // The C library's own function, under the version programs link today; looked up at
    // the first call, long before a thread counts (the dynamic linker locks).
    template <typename Function>
    Function realFunction (std::atomic<Function>& slot, const char* name, const char* version) noexcept
    {
        auto function = slot.load (std::memory_order_acquire);
        if (function == nullptr)
        {
            function = reinterpret_cast<Function> (dlvsym (RTLD_NEXT, name, version));
            slot.store (function, std::memory_order_release);
        }
        return function;
    }

    using MutexLock = int (*) (pthread_mutex_t*);
    using CondWait = int (*) (pthread_cond_t*, pthread_mutex_t*);
    using CondTimedWait = int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    using SemWait = int (*) (sem_t*);
    using SemTimedWait = int (*) (sem_t*, const struct timespec*);

    inline std::atomic<MutexLock> realMutexLock { nullptr };
    inline std::atomic<CondWait> realCondWait { nullptr };
    inline std::atomic<CondTimedWait> realCondTimedWait { nullptr };
    inline std::atomic<SemWait> realSemWait { nullptr };
    inline std::atomic<SemTimedWait> realSemTimedWait { nullptr };

    using MutexTimedLock = int (*) (pthread_mutex_t*, const struct timespec*);
    using MutexClockLock = int (*) (pthread_mutex_t*, clockid_t, const struct timespec*);
    using RwLock = int (*) (pthread_rwlock_t*);
    using RwTimedLock = int (*) (pthread_rwlock_t*, const struct timespec*);
    using RwClockLock = int (*) (pthread_rwlock_t*, clockid_t, const struct timespec*);
    using SpinLock = int (*) (pthread_spinlock_t*);
    using CondClockWait = int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
    using SemClockWait = int (*) (sem_t*, clockid_t, const struct timespec*);
    using Syscall = long (*) (long, ...);

    inline std::atomic<MutexTimedLock> realMutexTimedLock { nullptr };
    inline std::atomic<MutexClockLock> realMutexClockLock { nullptr };
    inline std::atomic<RwLock> realRwReadLock { nullptr }, realRwWriteLock { nullptr };
    inline std::atomic<RwTimedLock> realRwTimedReadLock { nullptr }, realRwTimedWriteLock { nullptr };
    inline std::atomic<RwClockLock> realRwClockReadLock { nullptr }, realRwClockWriteLock { nullptr };
    inline std::atomic<SpinLock> realSpinLock { nullptr };
    inline std::atomic<CondClockWait> realCondClockWait { nullptr };
    inline std::atomic<SemClockWait> realSemClockWait { nullptr };
    inline std::atomic<Syscall> realSyscall { nullptr };

    /** True for the futex operations that put the caller to sleep. */
    inline bool isFutexWait (long operation) noexcept
    {
        switch (operation & FUTEX_CMD_MASK)
        {
            case FUTEX_WAIT:
            case FUTEX_WAIT_BITSET:
            case FUTEX_LOCK_PI:
            case FUTEX_LOCK_PI2:
            case FUTEX_WAIT_REQUEUE_PI:
                return true;
            default:
                return false;
        }
    }
} // namespace kvtest::detail

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        kvtest::detail::noteLock (m);
        return kvtest::detail::realFunction (kvtest::detail::realMutexLock, "pthread_mutex_lock", "GLIBC_2.2.5") (m);
    }

    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        kvtest::detail::noteWait();
        return kvtest::detail::realFunction (kvtest::detail::realCondWait, "pthread_cond_wait", "GLIBC_2.3.2") (c, m);
    }

    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
    {
        kvtest::detail::noteWait();
        return kvtest::detail::realFunction (kvtest::detail::realCondTimedWait, "pthread_cond_timedwait", "GLIBC_2.3.2") (c, m, t);
    }

    int sem_wait (sem_t* s)
    {
        kvtest::detail::noteWait();
        return kvtest::detail::realFunction (kvtest::detail::realSemWait, "sem_wait", "GLIBC_2.34") (s);
    }

    int sem_timedwait (sem_t* s, const struct timespec* t)
    {
        kvtest::detail::noteWait();
        return kvtest::detail::realFunction (kvtest::detail::realSemTimedWait, "sem_timedwait", "GLIBC_2.34") (s, t);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t)
    {
        kvtest::detail::noteLock (m);
        return kvtest::detail::realFunction (kvtest::detail::realMutexTimedLock, "pthread_mutex_timedlock", "GLIBC_2.34") (m, t);
    }

    int pthread_mutex_clocklock (pthread_mutex_t* m, clockid_t clock, const struct timespec* t)
    {
        kvtest::detail::noteLock (m);
        return kvtest::detail::realFunction (kvtest::detail::realMutexClockLock, "pthread_mutex_clocklock", "GLIBC_2.34") (m, clock, t);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        kvtest::detail::noteLock (l);
        return kvtest::detail::realFunction (kvtest::detail::realRwReadLock, "pthread_rwlock_rdlock", "GLIBC_2.34") (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        kvtest::detail::noteLock (l);
        return kvtest::detail::realFunction (kvtest::detail::realRwWriteLock, "pthread_rwlock_wrlock", "GLIBC_2.34") (l);
    }

    int pthread_rwlock_timedrdlock (pthread_rwlock_t* l, const struct timespec* t)
    {
        kvtest::detail::noteLock (l);
        return kvtest::detail::realFunction (kvtest::detail::realRwTimedReadLock, "pthread_rwlock_timedrdlock", "GLIBC_2.34") (l, t);
    }

    int pthread_rwlock_timedwrlock (pthread_rwlock_t* l, const struct timespec* t)
    {
        kvtest::detail::noteLock (l);
        return kvtest::detail::realFunction (kvtest::detail::realRwTimedWriteLock, "pthread_rwlock_timedwrlock", "GLIBC_2.34") (l, t);
    }

    int pthread_rwlock_clockrdlock (pthread_rwlock_t* l, clockid_t clock, const struct timespec* t)
    {
        kvtest::detail::noteLock (l);
        return kvtest::detail::realFunction (kvtest::detail::realRwClockReadLock, "pthread_rwlock_clockrdlock", "GLIBC_2.34") (l, clock, t);
    }

    int pthread_rwlock_clockwrlock (pthread_rwlock_t* l, clockid_t clock, const struct timespec* t)
    {
        kvtest::detail::noteLock (l);
        return kvtest::detail::realFunction (kvtest::detail::realRwClockWriteLock, "pthread_rwlock_clockwrlock", "GLIBC_2.34") (l, clock, t);
    }

    int pthread_spin_lock (pthread_spinlock_t* l)
    {
        kvtest::detail::noteLock (const_cast<const void*> (static_cast<const volatile void*> (l)));
        return kvtest::detail::realFunction (kvtest::detail::realSpinLock, "pthread_spin_lock", "GLIBC_2.34") (l);
    }

    int pthread_cond_clockwait (pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t)
    {
        kvtest::detail::noteWait();
        return kvtest::detail::realFunction (kvtest::detail::realCondClockWait, "pthread_cond_clockwait", "GLIBC_2.34") (c, m, clock, t);
    }

    int sem_clockwait (sem_t* s, clockid_t clock, const struct timespec* t)
    {
        kvtest::detail::noteWait();
        return kvtest::detail::realFunction (kvtest::detail::realSemClockWait, "sem_clockwait", "GLIBC_2.34") (s, clock, t);
    }

    // libstdc++ sleeps on a futex through syscall (SYS_futex, ...): atomic waits,
    // counting semaphores, std::call_once. Every argument is passed on as it came.
    long syscall (long number, ...) noexcept
    {
        va_list arguments;
        va_start (arguments, number);
        long a[6];
        for (auto& argument : a)
            argument = va_arg (arguments, long);
        va_end (arguments);

        if (number == SYS_futex && kvtest::detail::isFutexWait (a[1]))
            kvtest::detail::noteWait();

        return kvtest::detail::realFunction (kvtest::detail::realSyscall, "syscall", "GLIBC_2.2.5") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}
#endif

#pragma once

// Counts the condition-variable wake-ups a thread makes while it asks for them to be
// counted: pthread_cond_signal and pthread_cond_broadcast of the test binary are
// replaced by counting ones that forward to the C library's own. A juce::WaitableEvent
// signalled or a juce::Thread notified shows as one: both lock a mutex that the waiting
// side holds. Include this header in exactly one source file of a test binary. Under a
// sanitizer (which intercepts these functions itself) nothing is counted and
// kvtest::wakeUpsCanBeCounted is false.

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define KV_COUNT_WAKE_UPS 0
#else
 #define KV_COUNT_WAKE_UPS 1
#endif

namespace kvtest
{
/** Set on a thread for as long as its wake-ups are counted. */
inline thread_local bool countWakeUpsOnThisThread = false;

/** Counted so far, on every counting thread. */
inline std::atomic<int> countedWakeUps { 0 };

constexpr bool wakeUpsCanBeCounted = KV_COUNT_WAKE_UPS != 0;
} // namespace kvtest

#if KV_COUNT_WAKE_UPS
namespace kvtest::detail
{
    using CondFunction = int (*) (pthread_cond_t*);

    // The C library's own function, under the version programs link today; looked up at
    // the first call, long before a thread counts (the dynamic linker locks).
    inline int callRealCondFunction (std::atomic<CondFunction>& slot, const char* name, pthread_cond_t* c)
    {
        auto function = slot.load (std::memory_order_acquire);
        if (function == nullptr)
        {
            function = reinterpret_cast<CondFunction> (dlvsym (RTLD_NEXT, name, "GLIBC_2.3.2"));
            slot.store (function, std::memory_order_release);
        }
        return function (c);
    }

    inline std::atomic<CondFunction> realCondSignal { nullptr };
    inline std::atomic<CondFunction> realCondBroadcast { nullptr };
} // namespace kvtest::detail

extern "C"
{
    int pthread_cond_signal (pthread_cond_t* c)
    {
        if (kvtest::countWakeUpsOnThisThread)
            kvtest::countedWakeUps.fetch_add (1, std::memory_order_relaxed);
        return kvtest::detail::callRealCondFunction (kvtest::detail::realCondSignal, "pthread_cond_signal", c);
    }

    int pthread_cond_broadcast (pthread_cond_t* c)
    {
        if (kvtest::countWakeUpsOnThisThread)
            kvtest::countedWakeUps.fetch_add (1, std::memory_order_relaxed);
        return kvtest::detail::callRealCondFunction (kvtest::detail::realCondBroadcast, "pthread_cond_broadcast", c);
    }
}
#endif

#include "base/AsymmetricFence.h"

#if defined (__linux__)
 #include <linux/membarrier.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

std::atomic<bool> AsymmetricFence::processBarrierAvailable { false };

namespace
{
#if defined (__linux__)
    long membarrier (int command) noexcept
    {
        return syscall (__NR_membarrier, command, 0, 0);
    }

    // The expedited private barrier (interrupts only the CPUs that run this process's
    // threads, returns in microseconds) once the process has registered for it.
    bool registerForProcessBarrier() noexcept
    {
        const long commands = membarrier (MEMBARRIER_CMD_QUERY);

        return commands > 0
                && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0
                && (commands & MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) != 0
                && membarrier (MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    }
#else
    bool registerForProcessBarrier() noexcept   { return false; }
#endif

    bool processBarrierRegistered() noexcept
    {
        static const bool registered = registerForProcessBarrier();
        return registered;
    }
}

void AsymmetricFence::prepare() noexcept
{
    // Published only once the registration is done: a light side that sees it set skips
    // its barrier, and every heavy() then finds the registration made.
    if (processBarrierRegistered())
        processBarrierAvailable.store (true, std::memory_order_release);
}

void AsymmetricFence::heavy() noexcept
{
    prepare();
    std::atomic_thread_fence (std::memory_order_seq_cst);

   #if defined (__linux__)
    if (processBarrierRegistered())
        membarrier (MEMBARRIER_CMD_PRIVATE_EXPEDITED);
   #endif

    std::atomic_thread_fence (std::memory_order_seq_cst);
}

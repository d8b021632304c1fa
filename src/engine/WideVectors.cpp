#include "engine/WideVectors.h"

bool WideVectors::supported() noexcept
{
   #if KV_HAS_WIDE_VECTOR_CODE
    // The library's answer includes the system's: the wide registers are only reported
    // when the system saves them.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
   #else
    return false;
   #endif
}

std::atomic<bool> WideVectors::used { WideVectors::supported() };

void WideVectors::use (bool wide) noexcept
{
    used.store (wide && supported(), std::memory_order_relaxed);
}

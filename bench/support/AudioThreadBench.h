#pragma once

// What the benchmarks of the audio and MIDI roads share: counting the audio thread's
// allocations (the global operator new is replaced: include this header in one file of
// a benchmark only), percentiles and the machine's load.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace bench
{
/** Set on the thread that plays the audio blocks. */
inline thread_local bool onAudioThread = false;
inline std::atomic<bool> countAllocations { false };
inline std::atomic<long> audioThreadAllocations { 0 };

inline double loadAverage()
{
    double load[1] {};
    return getloadavg (load, 1) == 1 ? load[0] : -1.0;
}

inline double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::min ((double) values.size() - 1.0, p * (double) (values.size() - 1) + 0.5);
    return values[index];
}

inline double maxOf (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element (values.begin(), values.end());
}
} // namespace bench

void* operator new (std::size_t size)
{
    if (bench::onAudioThread && bench::countAllocations.load (std::memory_order_relaxed))
        bench::audioThreadAllocations.fetch_add (1, std::memory_order_relaxed);
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept                { std::free (p); }
void operator delete (void* p, std::size_t) noexcept   { std::free (p); }

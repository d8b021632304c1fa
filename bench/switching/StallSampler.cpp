/*
 * Catches a thread in the middle of an overlong stretch of work and records the instruction it was
 * at. The sampled thread publishes its current stretch through atomics, the watchdog thread polls
 * them and sends SIGUSR2, and the handler, running on the sampled thread, appends to a fixed
 * array. The report turns the addresses into module offsets and symbols afterwards, because
 * dladdr, strings and maps have no place in a signal handler.
 */
#include "StallSampler.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <ucontext.h>
#include <vector>

namespace
{
    StallSampler* current = nullptr;

    long long nowNanoseconds() noexcept
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
}

StallSampler::StallSampler (double thresholdMicroseconds)
    : threshold (thresholdMicroseconds)
{
    // The pointer and the handler are in place before the watchdog starts, since SIGUSR2 without a
    // handler would end the process.
    current = this;
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset (&action.sa_mask);
    sigaction (SIGUSR2, &action, nullptr);
    watchdog = std::thread ([this] { watch(); });
}

StallSampler::~StallSampler()
{
    // The watchdog is joined first, so no new signal is sent while the handler and the pointer are
    // taken away.
    stop();
    signal (SIGUSR2, SIG_IGN);
    current = nullptr;
}

void StallSampler::begin (int who) noexcept
{
    if (! hasTarget.load (std::memory_order_relaxed))
    {
        // The thread id is stored before the flag, so a watchdog that sees the flag set reads a
        // valid id.
        target.store (pthread_self());
        hasTarget.store (true);
    }

    stretchWho.store (who, std::memory_order_relaxed);
    stretchNumber.fetch_add (1, std::memory_order_relaxed);
    // Stored last with release: a watchdog that acquires this start also sees this stretch's
    // number, not an older one.
    stretchStart.store (nowNanoseconds(), std::memory_order_release);
}

void StallSampler::end() noexcept
{
    stretchStart.store (0, std::memory_order_release);
}

void StallSampler::stop()
{
    running = false;

    // A second call, as from the destructor after an explicit stop, finds nothing to join.
    if (watchdog.joinable())
        watchdog.join();
}

void StallSampler::watch()
{
    long lastSignalled = -1;

    while (running.load())
    {
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        const auto start = stretchStart.load (std::memory_order_acquire);
        const auto number = stretchNumber.load (std::memory_order_relaxed);

        if (start == 0 || number == lastSignalled || ! hasTarget.load())
            continue;

        // With a threshold of 500 us, a poll at 450 us passes and the next, at 650 us or later,
        // signals. Remembering the number limits each stretch to one signal.
        if ((double) (nowNanoseconds() - start) / 1000.0 > threshold)
        {
            lastSignalled = number;
            signalsSent.fetch_add (1);
            pthread_kill (target.load(), SIGUSR2);
        }
    }
}

void StallSampler::onSignal (int, siginfo_t*, void* context)
{
    auto* self = current;

    if (self == nullptr || self->stretchStart.load (std::memory_order_acquire) == 0)
        return;   // the stretch ended before the signal arrived

    const int n = self->numSamples.load (std::memory_order_relaxed);

    // Once the array is full further samples are dropped, while the count of signals sent goes on
    // rising.
    if (n >= maxSamples)
        return;

   #if defined (__x86_64__)
    const auto address = (std::uintptr_t) static_cast<ucontext_t*> (context)->uc_mcontext.gregs[REG_RIP];
   #else
    (void) context;
    const std::uintptr_t address = 0;
   #endif

    self->samples[n] = { self->stretchWho.load (std::memory_order_relaxed), address };
    // The count rises after the entry is filled, so entries below it are complete.
    self->numSamples.store (n + 1, std::memory_order_release);
}

std::string StallSampler::report (const char* const* names, int numNames) const
{
    std::string text;
    const int n = numSamples.load();
    char line[512];
    std::snprintf (line, sizeof (line), "Stalls sampled: %d signals sent after %.0f us, %d arrived inside the long stretch\n",
                   signalsSent.load(), threshold, n);
    text += line;

    for (int who = 0; who < numNames; ++who)
    {
        std::map<std::string, int> places;

        for (int i = 0; i < n; ++i)
        {
            if (samples[i].who != who)
                continue;

            Dl_info info {};
            std::string place;

            if (dladdr (reinterpret_cast<void*> (samples[i].address), &info) != 0)
            {
                // The offset from the load base stays the same wherever the module is mapped: base
                // 0x7f0000000000 and address 0x7f0000001234 give 0x1234. As part of the key, it
                // keeps two instructions of one function apart.
                const auto offset = samples[i].address - reinterpret_cast<std::uintptr_t> (info.dli_fbase);
                std::snprintf (line, sizeof (line), "%s+0x%lx (%s)", info.dli_fname != nullptr ? info.dli_fname : "?",
                               (unsigned long) offset, info.dli_sname != nullptr ? info.dli_sname : "?");
                place = line;
            }
            else
            {
                std::snprintf (line, sizeof (line), "0x%lx", (unsigned long) samples[i].address);
                place = line;
            }

            ++places[place];
        }

        // The map is ordered by place, so its pairs are copied out to be sorted by count.
        std::vector<std::pair<std::string, int>> sorted (places.begin(), places.end());
        std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });
        std::snprintf (line, sizeof (line), "  %s:\n", names[who]);
        text += line;

        for (const auto& [place, count] : sorted)
        {
            std::snprintf (line, sizeof (line), "    %d  %s\n", count, place.c_str());
            text += line;
        }
    }

    return text;
}

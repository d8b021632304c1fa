#pragma once

// What the widget benchmarks share: timing, their options and the figures they print.

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace widgetbench
{
using Clock = std::chrono::steady_clock;

inline double milliseconds (Clock::duration d)   { return std::chrono::duration<double, std::milli> (d).count(); }
inline double microseconds (Clock::duration d)   { return std::chrono::duration<double, std::micro> (d).count(); }

/** Prints p50, p99 and max of the times, in the unit given ("ms", "us"). */
inline void printFigures (const char* what, std::vector<double> times, const char* unit)
{
    if (times.empty())
        return;
    std::sort (times.begin(), times.end());
    auto at = [&times] (double p) { return times[(size_t) (p * (double) (times.size() - 1))]; };
    std::printf ("%-52s n=%zu  p50 %9.3f %s  p99 %9.3f %s  max %9.3f %s\n", what, times.size(),
                 at (0.5), unit, at (0.99), unit, times.back(), unit);
}

/** The number after the option name on the command line, or the fallback. */
inline int argument (int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], name) == 0)
            return std::atoi (argv[i + 1]);
    return fallback;
}

/** Runs the message loop for the time given. */
inline void pump (int ms)   { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace widgetbench

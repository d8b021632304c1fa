/*
 * Averages the spacing over pairs of recent taps: intervals 500, 520, 480 give pair values 520,
 * 500, 480, hence 120 bpm.
 */
#include "script/vm/TapTempoMA2.h"

void TapTempoMA2::computeTempo()
{
    const auto n = (int) intervals.size();
    if (n < 2)
        return;

    // times[j]: the time of tap j + 2 after the series' first tap.
    std::vector<double> times ((size_t) n);
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        times[(size_t) j] = (sum += intervals[(size_t) j]);

    // With window 5 and n 8, the pairs start at index 2.
    const int first = n - juce::jmin (window + 1, n);
    double total = 0.0;
    int pairs = 0;
    for (int a = first; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
        {
            total += (times[(size_t) b] - times[(size_t) a]) / (b - a);
            ++pairs;
        }

    tempo = 60000.0 / (total / pairs);
}

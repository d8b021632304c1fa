/*
 * Averages the newest intervals, using all of them while fewer than window exist.
 */
#include "script/vm/TapTempoMA.h"

void TapTempoMA::computeTempo()
{
    const auto n = (int) intervals.size();
    const int w = juce::jmin (window, n);
    double sum = 0.0;
    for (int i = n - w; i < n; ++i)
        sum += intervals[(size_t) i];
    tempo = 60000.0 / (sum / w);
}

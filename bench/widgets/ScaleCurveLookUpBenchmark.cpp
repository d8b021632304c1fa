// Times the scale curve's look-ups as a widget uses them: the forward look-up when a
// value goes to the parameter, the inverse look-up when the parameter comes back.
// Each sample is the mean of a batch of 1000 calls on random inputs over a curve of
// the log shape (so the output-to-index map holds many keys); p50, p99 and max of
// the samples are printed in nanoseconds per call.
//
// Options: --samples <n> (default 2000).

#include "widgets/KVVisualScaleEditor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, p * (double) values.size())];
}

template <typename Function>
std::vector<double> timeBatches (int samples, const std::vector<double>& inputs, Function&& function)
{
    std::vector<double> perCall;
    volatile double sink = 0.0;
    size_t next = 0;

    for (int s = 0; s < samples; ++s)
    {
        const auto start = Clock::now();

        for (int i = 0; i < 1000; ++i)
        {
            sink = sink + function (inputs[next]);
            next = (next + 1) % inputs.size();
        }

        perCall.push_back (std::chrono::duration<double, std::nano> (Clock::now() - start).count() / 1000.0);
    }

    return perCall;
}

void report (const char* name, const std::vector<double>& ns)
{
    std::printf ("%-28s p50 %8.1f ns   p99 %8.1f ns   max %8.1f ns\n", name, percentile (ns, 0.5), percentile (ns, 0.99),
                 *std::max_element (ns.begin(), ns.end()));
}
}

int main (int argc, char** argv)
{
    int samples = 2000;

    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--samples") == 0)
            samples = std::max (1, std::atoi (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI juce;
    KVVisualScaleEditor curve (0.0, 100.0, 0.0, {});
    curve.setCurveFromFunction (KVVisualScaleEditor::logShape, -1, -1, true);

    std::mt19937 random (1234);
    std::uniform_real_distribution<double> percent (0.0, 100.0);
    std::vector<double> inputs (4096);

    for (auto& v : inputs)
        v = percent (random);

    report ("lookUpOutput", timeBatches (samples, inputs, [&] (double v) { return curve.lookUpOutput (v); }));
    report ("lookUpInputIndex", timeBatches (samples, inputs, [&] (double v) { return (double) curve.lookUpInputIndex (v).value_or (-1); }));
    return 0;
}

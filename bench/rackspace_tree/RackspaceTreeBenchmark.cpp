// The rackspace list of a gig of 200 rackspaces with 8 variations each, built again as
// it is on every variation switch (the switch announces itself and the list rebuilds
// its rows on the message thread). Each round switches the current rackspace's
// variation, rebuilds the tree and paints it (300 x 800, the list as the main window
// shows it). It prints the message-thread time of the rebuild alone and of rebuild
// plus repaint at p50, p99 and max. Goal: under 10 ms.
//
// Options: --rounds <n> (default 200).

#include "EngineTestEnvironment.h"
#include "engine/RackSpace.h"
#include "inspectors/RackSpacesTreeView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double milliseconds (Clock::duration d)   { return std::chrono::duration<double, std::milli> (d).count(); }

void report (const char* what, std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    const auto at = [&times] (double q) { return times[(size_t) std::min ((double) times.size() - 1, q * (double) times.size())]; };
    std::printf ("%-22s p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, at (0.5), at (0.99), times.back());
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int rounds = 200;

    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--rounds")
            rounds = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());

    kvtest::EngineTestEnvironment env (48000.0, 256, 2, 2);
    constexpr int numRackspaces = 200, numVariations = 8;

    for (int r = 0; r < numRackspaces; ++r)
    {
        const int index = env.gig->addNewRackspace ("Rackspace " + juce::String (r), true);
        auto* rackspace = env.gig->getRackspace (index);

        for (int v = 1; v < numVariations; ++v)
            rackspace->variations().addVariation ("Variation " + juce::String (v));

        if (r % 3 == 0)
            env.gig->assignProgramChange (index, r % numVariations, r % 128, r / 128, true);
    }

    env.gig->switchToRackspace (numRackspaces / 2, 0, false, nullptr);
    env.deliverMessages();

    RackSpacesTreeView tree (env.context(), false);
    tree.setSize (300, 800);
    tree.refreshTree ({});
    juce::Image canvas (juce::Image::ARGB, 300, 800, true);

    std::vector<double> rebuild, rebuildAndPaint;
    auto* current = env.gig->getCurrentRackspace (false);

    for (int i = 0; i < rounds; ++i)
    {
        current->variations().switchToVariation ((i + 1) % numVariations, true, false, nullptr);

        const auto start = Clock::now();
        tree.refreshTree ({});
        const auto built = Clock::now();
        {
            juce::Graphics g (canvas);
            tree.paintEntireComponent (g, false);
        }
        const auto painted = Clock::now();

        rebuild.push_back (milliseconds (built - start));
        rebuildAndPaint.push_back (milliseconds (painted - start));
        env.deliverMessages();
    }

    std::printf ("%d rackspaces x %d variations, %d rounds\n", numRackspaces, numVariations, rounds);
    report ("rebuild", rebuild);
    report ("rebuild and repaint", rebuildAndPaint);
    return 0;
}

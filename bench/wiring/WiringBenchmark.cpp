// The wiring view's share of the message thread when it shows a big rackspace: a
// rackspace of 100 internal blocks and 200 connections is shown in a wiring view of
// 1600 x 1000 after a switch from an empty one, and the time of the switch (the
// canvas rebuilt from the graph, blocks placed and laid out) and of the first paint of
// the visible area is measured over a number of rounds: p50, p99 and max.
// Goal: under 50 ms of message-thread time.
//
// Options: --rounds <n> (default 30).

#include "EngineTestEnvironment.h"

#include "base/WindowSystemPreparation.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/WiringView.h"
#include "ui/DefaultLookAndFeel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
using Clock = std::chrono::steady_clock;

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, p / 100.0 * (double) values.size())];
}
}

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    prepareWindowSystemForBareServers();
    juce::ScopedJuceInitialiser_GUI gui;
    int rounds = 30;

    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == "--rounds" && i + 1 < argc)
            rounds = juce::String (argv[++i]).getIntValue();

    {
        DefaultLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        kvtest::EngineTestEnvironment env (48000.0, 512, 2, 2);
        auto* empty = env.gig->getRackspace (env.gig->addNewRackspace ("Empty", true));
        auto* big = env.gig->getRackspace (env.gig->addNewRackspace ("Big", true));

        std::vector<juce::uint32> ids;
        for (int i = 0; i < 100; ++i)
        {
            const int id = big->addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
            if (id > 0)
            {
                ids.push_back ((juce::uint32) id);
                if (auto* node = big->getGraph()->getNodeForId (RackSpace::NodeID ((juce::uint32) id)))
                {
                    node->properties.set ("x", 0.05 + 0.09 * (i % 10));
                    node->properties.set ("y", 0.05 + 0.09 * (i / 10));
                }
            }
        }

        int connections = 0;
        for (size_t i = 0; i + 1 < ids.size() && connections < 200; ++i)
            for (size_t j = i + 1; j < ids.size() && connections < 200; j += 7)
                if (big->addConnection (ids[i], 0, ids[j], 0))
                    ++connections;

        WiringView view (env.context());
        view.setSize (1600, 1000);
        juce::Image image (juce::Image::ARGB, 1600, 1000, true);

        std::vector<double> switchMs, paintMs;

        // The image stands for the window's back buffer, which lives across paints: its
        // pages are touched once here, so that the first round does not count the system
        // mapping 6 MB of fresh memory (about 50 ms on a loaded machine).
        {
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < pixels.height; ++y)
                std::memset (pixels.getLinePointer (y), 0, (size_t) pixels.lineStride);
        }

        for (int round = 0; round < rounds; ++round)
        {
            view.getGraphPanel()->setRackSpace (empty);

            const auto t0 = Clock::now();
            view.getGraphPanel()->setRackSpace (big);
            const auto t1 = Clock::now();
            {
                juce::Graphics g (image);
                view.paintEntireComponent (g, false);
            }
            const auto t2 = Clock::now();

            switchMs.push_back (std::chrono::duration<double, std::milli> (t1 - t0).count());
            paintMs.push_back (std::chrono::duration<double, std::milli> (t2 - t1).count());
        }

        std::vector<double> total;
        for (size_t i = 0; i < switchMs.size(); ++i)
            total.push_back (switchMs[i] + paintMs[i]);

        std::printf ("wiring view, %d blocks, %d connections, %d rounds\n", (int) ids.size() + 3, connections, rounds);
        std::printf ("  first (cold) round:        switch %.2f ms  paint %.2f ms\n", switchMs.front(), paintMs.front());
        std::printf ("  switch (rebuild + layout): p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                     percentile (switchMs, 50), percentile (switchMs, 99), percentile (switchMs, 100));
        std::printf ("  first paint:               p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                     percentile (paintMs, 50), percentile (paintMs, 99), percentile (paintMs, 100));
        std::printf ("  total:                     p50 %.2f ms  p99 %.2f ms  max %.2f ms  (goal: under 50 ms)\n",
                     percentile (total, 50), percentile (total, 99), percentile (total, 100));

        view.getGraphPanel()->setRackSpace (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    return 0;
}

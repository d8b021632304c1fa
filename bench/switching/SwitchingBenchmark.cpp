// Plays a gig of 32 rackspaces (each a chain of internal blocks and one VST2 effect)
// through the callback hub on the manual audio device: 60 s of audio in 64-sample
// blocks, as fast as the machine allows, while another thread switches to the next
// rackspace every 50 blocks. Prints the callback time at p50, p99 and max against the
// block's duration, the number of callbacks, and the ratio of the mean callback time
// to that of a bare JUCE graph holding the same active chain.

#include "EngineTestEnvironment.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int numRackspaces = 32;
    constexpr int switchEvery = 50;
    constexpr int numBlocks = (int) (60.0 * sampleRate / blockSize);
    const char* const effectPath = "/usr/lib/vst/3BandEQ-vst.so";

    using Clock = std::chrono::steady_clock;

    double microseconds (Clock::duration d)
    {
        return std::chrono::duration<double, std::micro> (d).count();
    }

    juce::PluginDescription findEffect()
    {
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        vst.findAllTypesForFile (found, effectPath);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    /** input -> gain -> mixer -> effect -> output, both channels. */
    bool buildChain (RackSpace& r, const juce::PluginDescription& effect)
    {
        const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
        const auto mixer = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
        const auto eq = (juce::uint32) r.addPlugin (effect);

        if (gain == 0 || mixer == 0 || eq == 0)
            return false;

        bool ok = true;

        for (int c = 0; c < 2; ++c)
        {
            ok = r.addConnection (r.audioInputNodeId, c, gain, c) && ok;
            ok = r.addConnection (gain, c, mixer, c) && ok;
            ok = r.addConnection (mixer, c, eq, c) && ok;
            ok = r.addConnection (eq, c, r.audioOutputNodeId, c) && ok;
        }

        r.maxDeactivationTime = 0.05f;
        return ok;
    }

    /** The mean time of one block of a bare graph holding the same chain. */
    double bareGraphMeanMicroseconds (kvtest::EngineTestEnvironment& env, const juce::PluginDescription& effect)
    {
        using Graph = juce::AudioProcessorGraph;
        Graph graph;
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);

        auto input = graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode));
        auto output = graph.addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode));

        juce::String error;
        auto gain = env.formatManager.createPluginInstance (kvtest::internalDescription ("Gain and Balance Control"), sampleRate, blockSize, error);
        auto mixer = env.formatManager.createPluginInstance (kvtest::internalDescription ("Audio Mixer (4ch)"), sampleRate, blockSize, error);
        auto eq = env.formatManager.createPluginInstance (effect, sampleRate, blockSize, error);

        if (gain == nullptr || mixer == nullptr || eq == nullptr)
            return 0.0;

        auto g = graph.addNode (std::move (gain));
        auto m = graph.addNode (std::move (mixer));
        auto e = graph.addNode (std::move (eq));

        for (int c = 0; c < 2; ++c)
        {
            graph.addConnection ({ { input->nodeID, c }, { g->nodeID, c } });
            graph.addConnection ({ { g->nodeID, c }, { m->nodeID, c } });
            graph.addConnection ({ { m->nodeID, c }, { e->nodeID, c } });
            graph.addConnection ({ { e->nodeID, c }, { output->nodeID, c } });
        }

        graph.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // Warm up, then time the same number of blocks as the gig.
        for (int i = 0; i < 200; ++i)
            graph.processBlock (buffer, midi);

        Clock::duration total {};

        for (int i = 0; i < numBlocks; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < blockSize; ++s)
                    buffer.setSample (c, s, 0.1f * (float) ((s + c) % 7) - 0.3f);

            midi.clear();
            const auto start = Clock::now();
            graph.processBlock (buffer, midi);
            total += Clock::now() - start;
        }

        graph.releaseResources();
        return microseconds (total) / numBlocks;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto effect = findEffect();

    if (effect.fileOrIdentifier.isEmpty())
    {
        std::printf ("The VST2 effect %s is not installed.\n", effectPath);
        return 1;
    }

    kvtest::EngineTestEnvironment env (sampleRate, blockSize, 2, 2);
    env.device().inputGenerator = [] (int c, float* data, int n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = 0.1f * (float) ((i + c) % 7) - 0.3f;
    };

    auto& gig = *env.gig;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);

    const auto loadStart = Clock::now();

    for (int i = 0; i < numRackspaces; ++i)
    {
        const int index = gig.addNewRackspace ("Rackspace " + juce::String (i + 1), true);

        if (! buildChain (*gig.getRackspace (index), effect))
        {
            std::printf ("Rackspace %d could not be built.\n", i + 1);
            return 1;
        }
    }

    std::printf ("Loaded %d rackspaces in %.1f s\n", numRackspaces, microseconds (Clock::now() - loadStart) / 1.0e6);
    gig.switchToRackspace (0, -1, true, nullptr);

    // Warm up: every rackspace once, so graphs have settled their buffers.
    for (int i = 0; i < numRackspaces; ++i)
    {
        gig.switchToRackspace (i, -1, true, nullptr);

        for (int b = 0; b < 20; ++b)
            env.process (blockSize);
    }

    gig.switchToRackspace (0, -1, true, nullptr);

    // Let the fades of the warm-up end (their end is noticed by a message-thread timer),
    // so the run starts with the background, global and current rackspaces only.
    for (int i = 0; i < 200 && env.hub->getNumCallbacks() > 3; ++i)
    {
        env.process (blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    std::printf ("Players before the run: %d\n", env.hub->getNumCallbacks());

    // The switching thread: one switch every 50 blocks, asked for by the audio side.
    std::atomic<int> switchesAsked { 0 }, switchesDone { 0 }, switchesRefused { 0 };
    std::atomic<bool> finished { false };
    juce::WaitableEvent switchWanted;

    std::thread switcher ([&]
    {
        int next = 1;

        while (! finished.load())
        {
            if (! switchWanted.wait (100))
                continue;

            if (gig.switchToRackspace (next, -1, true, nullptr))
                ++switchesDone;
            else
                ++switchesRefused;

            next = (next + 1) % numRackspaces;
        }
    });

    std::vector<double> times;
    times.reserve ((size_t) numBlocks);
    juce::int64 playersSum = 0;
    int maxPlayers = 0;
    const auto runStart = Clock::now();

    for (int block = 0; block < numBlocks; ++block)
    {
        if (block > 0 && block % switchEvery == 0)
        {
            ++switchesAsked;
            switchWanted.signal();

            // Let the message thread run the fade-out timers and posted parts.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        }

        const auto start = Clock::now();
        env.process (blockSize);
        times.push_back (microseconds (Clock::now() - start));

        const int players = env.hub->getNumCallbacks();
        playersSum += players;
        maxPlayers = std::max (maxPlayers, players);
    }

    const double wall = microseconds (Clock::now() - runStart) / 1.0e6;
    finished = true;
    switchWanted.signal();
    switcher.join();

    std::vector<double> sorted (times);
    std::sort (sorted.begin(), sorted.end());
    const double deadline = blockSize / sampleRate * 1.0e6;
    double sum = 0.0;
    int overDeadline = 0;

    for (auto t : times)
    {
        sum += t;

        if (t > deadline)
            ++overDeadline;
    }

    const double mean = sum / (double) times.size();
    auto percentile = [&sorted] (double p) { return sorted[(size_t) juce::jlimit (0.0, (double) sorted.size() - 1, p * (double) (sorted.size() - 1))]; };

    // The same gig without switching, once the fades have ended: the host's own cost
    // around one active chain (background, global and current rackspace).
    for (int i = 0; i < 200 && env.hub->getNumCallbacks() > 3; ++i)
    {
        env.process (blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    const int steadyPlayers = env.hub->getNumCallbacks();
    Clock::duration steadyTotal {};

    for (int i = 0; i < numBlocks / 4; ++i)
    {
        const auto start = Clock::now();
        env.process (blockSize);
        steadyTotal += Clock::now() - start;
    }

    const double steadyMean = microseconds (steadyTotal) / (numBlocks / 4);

    gig.deleteAllRackspaces (true);
    const double bare = bareGraphMeanMicroseconds (env, effect);

    std::printf ("Audio: %.1f s in %d callbacks of %d samples at %.0f Hz (deadline %.1f us), run in %.1f s of wall time\n",
                 numBlocks * blockSize / sampleRate, (int) times.size(), blockSize, sampleRate, deadline, wall);
    std::printf ("Switches: %d asked, %d done, %d refused (busy)\n", switchesAsked.load(), switchesDone.load(), switchesRefused.load());
    std::printf ("Callback time: p50 %.1f us (%.1f%% of the deadline), p99 %.1f us (%.1f%%), max %.1f us (%.1f%%), mean %.2f us\n",
                 percentile (0.5), 100.0 * percentile (0.5) / deadline, percentile (0.99), 100.0 * percentile (0.99) / deadline,
                 sorted.back(), 100.0 * sorted.back() / deadline, mean);
    std::printf ("Callbacks over the deadline: %d\n", overDeadline);
    std::printf ("Players in the callback: mean %.2f, max %d (background, global, active and fading rackspaces)\n",
                 (double) playersSum / (double) times.size(), maxPlayers);
    std::printf ("Bare graph with the same chain: mean %.2f us; host overhead ratio %.3f\n", bare, bare > 0.0 ? mean / bare : 0.0);
    std::printf ("Without switching (%d players): mean %.2f us; ratio to the bare graph %.3f\n",
                 steadyPlayers, steadyMean, bare > 0.0 ? steadyMean / bare : 0.0);

    gig.deleteGlobalRackspace();
    gig.deleteBackgroundRackspace();
    return 0;
}

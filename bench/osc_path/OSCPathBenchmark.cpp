// The OSC path of this process on loopback, with the real server, a real rackspace and a
// UDP client sending liblo-encoded datagrams.
//
// 1. Set: 10,000 "/synth/SetParam" (int32 index, float32 value) from the client, each
//    timed from just before its datagram is sent to the moment the block's parameter
//    holds the new value (the command runs on the OSC receive thread).
// 2. Query: 10,000 "/synth/GetParam" (int32 index), each timed from the send to the
//    client's receipt of the reply (the command runs on the message thread).
// 3. Push: 100,000 parameter-feedback pushes on a thread marked as the audio thread, in
//    blocks of 64 (one per millisecond, as an audio callback would), each timed alone.
//
// Prints p50, p99 and max in microseconds for each. Goals: p99 under 1 ms for 1 and 2,
// under 1 us for 3.
//
// A change or reply that does not come within a second is counted as lost (a datagram
// the loopback dropped, or a message the program did not handle) and printed; after
// 50 losses in a row the phase stops, the program having stopped answering, and the
// benchmark exits with 1 instead of waiting a second for each of the rest.
//
// Options: --count <n> (default 10000).

#include "EngineTestEnvironment.h"
#include "OSCTestPeer.h"

#include "base/AudioThreadMark.h"
#include "base/OptionKeys.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "osc/OSCServer.h"

#include "QuietProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double microseconds (Clock::duration d)   { return std::chrono::duration<double, std::micro> (d).count(); }

void printFigures (const char* what, std::vector<double> times, size_t expected)
{
    if (times.empty())
    {
        std::printf ("%-34s no samples\n", what);
        return;
    }
    std::sort (times.begin(), times.end());
    auto at = [&times] (double p) { return times[(size_t) (p * (double) (times.size() - 1))]; };
    std::printf ("%-34s n=%zu/%zu  p50 %9.3f us  p99 %9.3f us  max %9.3f us\n",
                 what, times.size(), expected, at (0.5), at (0.99), times.back());
}

/** A block with one parameter that tells when its value changes. */
struct TimedBlock : kvtest::QuietProcessor<juce::AudioProcessor>, private juce::AudioProcessorParameter::Listener
{
    TimedBlock()
    {
        auto* p = new juce::AudioParameterFloat (juce::ParameterID ("level", 1), "Level", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);
        addParameter (p);
        p->addListener (this);
    }

    const juce::String getName() const override   { return "Timed"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    void parameterValueChanged (int, float) override   { changes.fetch_add (1, std::memory_order_release); }
    void parameterGestureChanged (int, bool) override {}

    std::atomic<int> changes { 0 };
};

constexpr int lossesInARowThatEndAPhase = 50;

/** What a phase lost: every loss, and whether so many came in a row that it stopped. */
struct Losses
{
    int lost = 0, inARow = 0;
    bool gaveUp = false;

    /** Counts one exchange; false when the phase must stop. */
    bool note (bool answered)
    {
        inARow = answered ? 0 : inARow + 1;
        lost += answered ? 0 : 1;
        gaveUp = inARow >= lossesInARowThatEndAPhase;
        return ! gaveUp;
    }

    void print (const char* what) const
    {
        std::printf ("%-34s lost %d%s\n", what, lost, gaveUp ? " (stopped: the program no longer answered)" : "");
    }
};

int argument (int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], name) == 0)
            return std::atoi (argv[i + 1]);
    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    const int count = std::max (1, argument (argc, argv, "--count", 10000));

    // The message loop first: the blocks the environment makes start timers, and the
    // timer thread is started by a message posted when the first timer starts; posted
    // before a message manager exists, that message is lost, no timer ever fires, and
    // the OSC server's drain of a backlog (a timer) never runs.
    juce::ScopedJuceInitialiser_GUI juce;
    kvtest::EngineTestEnvironment env;
    kvtest::OSCTestPeer client;   // the remote client
    kvtest::OSCTestPeer sender;   // the control surface
    kvtest::OSCTestPeer probe;
    const int listeningPort = probe.getPort() + 1;

    env.options.setValue (OptionKeys::OSCEnabled, true);
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, listeningPort);
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    OSCServer::getInstance (env.context())->applySettings();

    const int index = env.gig->addNewRackspace ("OSC", true);
    env.gig->setCurrentRackspaceIndex (index);
    auto* rack = env.gig->getRackspace (index);
    auto* node = rack->addProcessorNode (std::make_unique<TimedBlock>());
    auto& block = *dynamic_cast<TimedBlock*> (node->getProcessor());
    rack->setNodeHandleName (node->nodeID.uid, "synth");
    rack->setNodeOSCEnabled (node->nodeID.uid, "synth", true);

    if (! OSCServer::getInstance (env.context())->isConnected())
    {
        std::printf ("the OSC server is not listening on %d\n", listeningPort);
        return 1;
    }

    std::vector<double> setTimes, queryTimes, pushTimes;
    Losses setLosses, queryLosses;
    setTimes.reserve ((size_t) count);
    queryTimes.reserve ((size_t) count);
    pushTimes.reserve (100000);

    // The message loop runs on this thread; the measurements on another.
    std::thread bench ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));

        // 1. Set.
        for (int i = 0; i < count; ++i)
        {
            const float value = (float) ((i % 1000) + 1) / 1001.0f;
            const int before = block.changes.load (std::memory_order_acquire);
            lo_message m = lo_message_new();
            lo_message_add_int32 (m, 0);
            lo_message_add_float (m, value);
            const auto start = Clock::now();
            sender.send (listeningPort, "/synth/SetParam", m);

            const auto deadline = start + std::chrono::seconds (1);
            while (block.changes.load (std::memory_order_acquire) == before && Clock::now() < deadline)
                std::this_thread::yield();

            const bool changed = block.changes.load (std::memory_order_acquire) != before;
            if (changed)
                setTimes.push_back (microseconds (Clock::now() - start));
            if (! setLosses.note (changed))
                break;
        }

        client.receiveAll (300);   // the echoes of the changes

        // 2. Query.
        for (int i = 0; i < count; ++i)
        {
            lo_message m = lo_message_new();
            lo_message_add_int32 (m, 0);
            const auto start = Clock::now();
            sender.send (listeningPort, "/synth/GetParam", m);

            // The reply, passing over anything else that reaches the client (a late echo
            // of phase 1), within a second of the question.
            const auto deadline = start + std::chrono::seconds (1);
            bool answered = false;
            for (auto now = Clock::now(); ! answered && now < deadline; now = Clock::now())
            {
                const auto left = (int) std::chrono::duration_cast<std::chrono::milliseconds> (deadline - now).count();
                for (auto& reply : client.receive (std::max (1, left)))
                    answered = answered || reply.getAddressPattern().toString() == "/synth/GetParam";
            }

            if (answered)
                queryTimes.push_back (microseconds (Clock::now() - start));
            if (! queryLosses.note (answered))
                break;
        }

        // 3. Push.
        {
            const AudioThreadMark::Scope audio;
            auto* server = OSCServer::getInstance (env.context());
            for (int i = 0; i < 100000; ++i)
            {
                const auto start = Clock::now();
                server->pushParameterFeedback ("synth", 0, 0.5f);
                pushTimes.push_back (microseconds (Clock::now() - start));

                if (i % 64 == 63)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    bench.join();

    printFigures ("/SetParam to the parameter change", setTimes, (size_t) count);
    printFigures ("/GetParam to its reply", queryTimes, (size_t) count);
    printFigures ("audio-thread feedback push", pushTimes, 100000);
    setLosses.print ("/SetParam changes not seen:");
    queryLosses.print ("/GetParam replies not received:");

    const auto counters = OSCServer::getInstance (env.context())->getCounters();
    std::printf ("feedback records dropped (queue full): %lld\n", (long long) counters.droppedRealtime);
    std::printf ("pushes that woke the sleeping sender: %lld\n", (long long) counters.realtimeWakeUps);

    std::printf ("incoming messages the server dropped (queue full): %lld\n", (long long) counters.droppedInbound);

    OSCServer::deleteInstance();
    return setLosses.gaveUp || queryLosses.gaveUp ? 1 : 0;
}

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
    rack->blockNames().setNodeHandleName (node->nodeID.uid, "synth");
    rack->blockNames().setNodeOSCEnabled (node->nodeID.uid, "synth", true);

    if (! OSCServer::getInstance (env.context())->isConnected())
    {
        std::printf ("the OSC server is not listening on %d\n", listeningPort);
        return 1;
    }

    std::vector<double> setTimes, queryTimes, pushTimes;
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

            if (block.changes.load (std::memory_order_acquire) != before)
                setTimes.push_back (microseconds (Clock::now() - start));
        }

        client.receiveAll (300);   // the echoes of the changes

        // 2. Query.
        for (int i = 0; i < count; ++i)
        {
            lo_message m = lo_message_new();
            lo_message_add_int32 (m, 0);
            const auto start = Clock::now();
            sender.send (listeningPort, "/synth/GetParam", m);
            auto replies = client.receive (1000);

            if (! replies.empty())
                queryTimes.push_back (microseconds (Clock::now() - start));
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

    const auto counters = OSCServer::getInstance (env.context())->getCounters();
    std::printf ("feedback records dropped (queue full): %lld\n", (long long) counters.droppedRealtime);
    std::printf ("pushes that woke the sleeping sender: %lld\n", (long long) counters.realtimeWakeUps);

    OSCServer::deleteInstance();
    return 0;
}

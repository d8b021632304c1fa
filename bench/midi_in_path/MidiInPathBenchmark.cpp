// The MIDI In block's input path under a performer's load: two MIDI input threads
// ("Keys" and "Pads") hand notes, controllers and pitch bends to the collector of a
// rackspace's MIDI In block while the rackspace plays in 64-sample blocks at 48 kHz on
// an audio thread of its own, paced like a sound card.
//
// It prints the time of the input path per message (the collector's handling of one
// message on its input thread: the filter chain and the pending buffer) and of each
// audio block of the rackspace (the MIDI In block's processBlock and the graph around
// it), each at p50, p99 and max; how many messages the block's fixed buffers dropped;
// and how often the audio thread allocated after its first blocks.
//
// Options: --messages <n> (default 100000, split over the two threads), --gap <µs
// between one thread's messages> (default 100).

#include "EngineTestEnvironment.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"

#include "../support/AudioThreadBench.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace bench;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

using Clock = std::chrono::steady_clock;

/** The i-th message of a thread: a note on, its note off, a controller, a pitch bend. */
juce::MidiMessage messageNumber (int i, int channel)
{
    const int note = 36 + (i / 4) % 48;
    switch (i % 4)
    {
        case 0:  return juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + i % 127));
        case 1:  return juce::MidiMessage::noteOff (channel, note);
        case 2:  return juce::MidiMessage::controllerEvent (channel, 1, i % 128);
        default: return juce::MidiMessage::pitchWheel (channel, (i * 37) % 16384);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int numMessages = 100000;
    double gapUs = 100.0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--messages" && i + 1 < argc)
            numMessages = juce::jlimit (2, 10000000, juce::String (argv[++i]).getIntValue());
        else if (arg == "--gap" && i + 1 < argc)
            gapUs = juce::jlimit (1.0, 100000.0, juce::String (argv[++i]).getDoubleValue());
        else
        {
            std::printf ("Usage: kvbench_midi_in_path [--messages <n>] [--gap <µs>]\n");
            return 2;
        }
    }

    kvtest::EngineTestEnvironment env (sampleRate, blockSize);
    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("In", true));
    auto in = kvtest::internalDescription ("MIDI In");
    in.name = "MIDI In (OMNI)";
    in.descriptiveName = "OMNI";
    const auto inId = (juce::uint32) rack->addPlugin (in);
    gig.switchToRackspace (0, -1, true, nullptr);

    auto* block = dynamic_cast<MIDIMessageReceiver*> (rack->getProcessorForNode (inId));
    if (block == nullptr)
    {
        std::printf ("no MIDI In block\n");
        return 1;
    }
    auto& collector = block->getCollector();

    // The audio thread: one block every 1.33 ms, each timed.
    std::atomic<bool> stop { false };
    std::vector<double> blockUs;
    blockUs.reserve ((size_t) (numMessages / 2 * gapUs / 1000.0 / (1000.0 * blockSize / sampleRate)) + 100000);
    std::thread audio ([&]
    {
        onAudioThread = true;
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        auto next = Clock::now();
        for (int blocks = 0; ! stop.load(); ++blocks)
        {
            const auto started = Clock::now();
            env.process (blockSize);
            if (blocks >= 200 && blockUs.size() < blockUs.capacity())
                blockUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - started).count());
            if (blocks == 200)
                countAllocations = true;
            next += period;
            std::this_thread::sleep_until (next);
        }
        countAllocations = false;
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    // Two MIDI threads, each timing its own calls into the input path.
    const int perThread = numMessages / 2;
    std::vector<double> pathUs[2];
    auto player = [&] (int which, const juce::String source)
    {
        auto& times = pathUs[which];
        times.reserve ((size_t) perThread);
        auto next = Clock::now();
        for (int i = 0; i < perThread; ++i)
        {
            const auto m = messageNumber (i, 1 + which);
            const auto started = Clock::now();
            collector.handleIncomingMidiMessage (source, m);
            times.push_back (std::chrono::duration<double, std::micro> (Clock::now() - started).count());
            next += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::micro> (gapUs));
            std::this_thread::sleep_until (next);
        }
    };
    std::thread keys (player, 0, juce::String ("Keys")), pads (player, 1, juce::String ("Pads"));
    keys.join();
    pads.join();

    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    stop = true;
    audio.join();

    std::vector<double> path (pathUs[0]);
    path.insert (path.end(), pathUs[1].begin(), pathUs[1].end());
    const double blockBudgetUs = 1.0e6 * blockSize / sampleRate;
    const double pathP99 = percentile (path, 0.99), blockP99 = percentile (blockUs, 0.99);

    std::printf ("MIDI In input path: %d messages from two MIDI threads, one every %.0f µs each; %d-sample blocks at %.0f Hz (%.0f µs)\n",
                 perThread * 2, gapUs, blockSize, sampleRate, blockBudgetUs);
    std::printf ("input path per message: p50 %.2f µs, p99 %.2f µs, max %.2f µs\n", percentile (path, 0.5), pathP99, maxOf (path));
    std::printf ("audio block (the rackspace with its MIDI In block): p50 %.2f µs, p99 %.2f µs, max %.2f µs (p99 %.2f%% of a block)\n",
                 percentile (blockUs, 0.5), blockP99, maxOf (blockUs), 100.0 * blockP99 / blockBudgetUs);
    std::printf ("messages dropped by the block's fixed buffers: %d\n", collector.getNumDropped());
    std::printf ("audio thread: %ld allocations after its first 200 blocks\n", audioThreadAllocations.load());
    std::printf ("machine load (1 min): %.2f\n", loadAverage());
    std::printf ("goals: input path p99 under 5 µs %s; block p99 under 2%% of a block %s; no allocation %s\n",
                 pathP99 < 5.0 ? "met" : "missed", blockP99 < 0.02 * blockBudgetUs ? "met" : "missed",
                 audioThreadAllocations.load() == 0 ? "met" : "missed");

    gig.deleteAllRackspaces (true);
    return 0;
}

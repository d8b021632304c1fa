// MIDI through a rackspace as a performer's keyboard drives an outside synthesizer:
// a note arrives at an injected input ("Keys") on a MIDI thread of its own, takes the
// device layer's road into the rackspace's MIDI In block, the rackspace plays in
// 64-sample blocks at 48 kHz (one block every 1.33 ms on an audio thread of its own,
// paced like a sound card), and its MIDI Out block sends it to an injected output
// ("Synth"). By default that output takes messages on the audio thread, as a JACK MIDI
// port does (the message is handed over in the block, with its frame); with
// --sender-thread-port it is a port like the platform's MIDI ports, which the MIDI Out
// block's sender thread sends to once the block woke it.
//
// It prints the time from each note's arrival at the input to its send on the output,
// at p50, p99 and max, in milliseconds and in blocks; how many notes were lost; how
// often the audio thread allocated after its first blocks; and how many sends of the
// platform's kind happened on the audio thread (none: the MIDI Out block only queues
// there for such a port).
//
// The audio thread asks for a real-time priority, as a sound card's or JACK's does;
// --ordinary-audio-thread leaves it an ordinary thread. The figures also give the wait
// for the block that took the note (the input's road included) and the block start to
// send (the block's run and, for a port of the platform's kind, the sender's wake-up)
// apart, how many notes were still on the input's road when the first block after their
// arrival started, which threads got real-time priority, and the machine's load.
//
// Options: --seconds <n> (default 10), --gap <ms between notes> (default 5),
// --ordinary-audio-thread, --sender-thread-port.

#include "EngineTestEnvironment.h"
#include "InjectedMidiBackend.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "midi/MidiOutSendQueue.h"
#include "mididevice/KVAudioDeviceManager.h"

#include "../support/AudioThreadBench.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

using namespace bench;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

using Clock = std::chrono::steady_clock;

/** Each note says which one it is (note 36 .. 83 and velocity 1 .. 127), so a lost
    note never shifts the pairing of the others with their arrivals. */
juce::MidiMessage numberedNote (int index)
{
    return juce::MidiMessage::noteOn (1, 36 + index % 48, (juce::uint8) (1 + (index / 48) % 127));
}

int noteIndexOf (const juce::MidiMessage& m)
{
    return (m.getVelocity() - 1) * 48 + m.getNoteNumber() - 36;
}

constexpr int maxNotes = 48 * 127;

/** The output the MIDI Out block sends to: stamps each send, then passes it on. */
struct StampingOutput : KVMidiOutput
{
    StampingOutput (std::shared_ptr<KVMidiOutput> device, int capacity) : inner (std::move (device))
    {
        stamps.resize ((size_t) capacity);
    }

    juce::String getName() const override   { return inner->getName(); }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const auto now = Clock::now();
        if (onAudioThread)
            ++sendsOnAudioThread;
        if (message.isNoteOn())
            stamp (noteIndexOf (message), now);
        inner->sendMessageNow (message);
    }

    bool takesMessagesFromAudioThread() const noexcept override   { return inner->takesMessagesFromAudioThread(); }

    bool sendFromAudioThread (const juce::uint8* data, int numBytes, int sample) noexcept override
    {
        const auto now = Clock::now();
        if (! inner->sendFromAudioThread (data, numBytes, sample))
            return false;
        ++handedOverOnAudioThread;
        if (numBytes == 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0)
            stamp ((data[2] - 1) * 48 + data[1] - 36, now);
        return true;
    }

    void stamp (int index, Clock::time_point now) noexcept
    {
        count.fetch_add (1);
        if (index >= 0 && index < (int) stamps.size())
            stamps[(size_t) index] = now;
    }

    std::shared_ptr<KVMidiOutput> inner;
    std::vector<Clock::time_point> stamps;
    std::atomic<int> count { 0 };
    std::atomic<int> sendsOnAudioThread { 0 };
    std::atomic<int> handedOverOnAudioThread { 0 };
};

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    double seconds = 10.0, gapMs = 5.0;
    bool realTimeAudio = true, senderThreadPort = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jlimit (1.0, 600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--ordinary-audio-thread")
            realTimeAudio = false;
        else if (arg == "--sender-thread-port")
            senderThreadPort = true;
        else if (arg == "--gap" && i + 1 < argc)
            gapMs = juce::jlimit (1.0, 1000.0, juce::String (argv[++i]).getDoubleValue());
        else
        {
            std::printf ("Usage: kvbench_midi_through [--seconds <n>] [--gap <ms>] [--ordinary-audio-thread] [--sender-thread-port]\n");
            return 2;
        }
    }

    const int numNotes = std::min (maxNotes, (int) (seconds * 1000.0 / gapMs));

    kvtest::EngineTestEnvironment env (sampleRate, blockSize);

    // The device layer with injected ports; the MIDI In block listens through it.
    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    midi->setOutputTakesAudioThreadMessages ("Synth", ! senderThreadPort);
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);
    devices.setMidiInputEnabled ("Keys", true);


    auto output = std::make_shared<StampingOutput> (devices.openMidiOutput (0), numNotes + 16);
    MIDIMessageSender::setOutputLookup ([output] (const juce::String& name)
                                        { return name == "Synth" ? std::static_pointer_cast<KVMidiOutput> (output) : nullptr; });

    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("Through", true));
    auto in = kvtest::internalDescription ("MIDI In");
    in.name = "MIDI In (Keys)";
    in.descriptiveName = "Keys";
    auto outDescription = kvtest::internalDescription ("MIDI Out");
    outDescription.name = "MIDI Out (Synth)";
    outDescription.descriptiveName = "Synth";
    const auto inId = (juce::uint32) rack->addPlugin (in);
    const auto outId = (juce::uint32) rack->addPlugin (outDescription);
    if (! rack->addConnection (inId, RackSpace::midiChannelIndex, outId, RackSpace::midiChannelIndex))
    {
        std::printf ("MIDI In and MIDI Out could not be connected\n");
        return 1;
    }
    gig.switchToRackspace (0, -1, true, nullptr);

    // The rackspace plays on the environment's manual audio device, whose manager has no
    // MIDI ports of ours: the MIDI In block listens to the injected device layer here,
    // as the application's device manager would connect it.
    auto* inBlock = dynamic_cast<MIDIMessageReceiver*> (rack->getProcessorForNode (inId));
    if (inBlock == nullptr)
    {
        std::printf ("no MIDI In block\n");
        return 1;
    }
    struct IntoBlock : KVMidiInputCallback
    {
        explicit IntoBlock (MIDIMessageReceiver& b) : block (b) {}
        void handleIncomingMidiMessage (const juce::String& device, const juce::MidiMessage& m) override
        {
            block.getCollector().handleIncomingMidiMessage (device, m);
            const int index = noteIndexOf (m);
            if (m.isNoteOn() && index >= 0 && index < (int) inBuffer.size())
                inBuffer[(size_t) index] = Clock::now();
        }
        MIDIMessageReceiver& block;
        // When each note was in the MIDI In block's buffer (it went in before this).
        std::vector<Clock::time_point> inBuffer = std::vector<Clock::time_point> ((size_t) maxNotes);
    } intoBlock (*inBlock);
    devices.addMidiInputDeviceCallback ("Keys", &intoBlock);

    // The audio thread, paced like a sound card and, like a sound card's or JACK's
    // thread, at a real-time priority where the system grants one. It notes when each
    // block starts, so a note's time splits into the wait for the next block and the
    // rest (that block's run, the sender thread's wake-up and the send).
    std::atomic<bool> stop { false };
    std::vector<Clock::time_point> blockStarts ((size_t) ((seconds + 5.0) * sampleRate / blockSize));
    std::atomic<int> numBlockStarts { 0 };
    std::atomic<bool> audioRealTime { false };
    std::atomic<int> lateBlocks { 0 };
    std::atomic<long> longestBlockUs { 0 };
    std::thread audio ([&]
    {
        onAudioThread = true;
        if (realTimeAudio)
        {
            sched_param param {};
            param.sched_priority = 80;
            audioRealTime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
        }
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        auto next = Clock::now();
        int blocks = 0;
        while (! stop.load())
        {
            if (blocks < (int) blockStarts.size())
            {
                blockStarts[(size_t) blocks] = Clock::now();
                numBlockStarts.store (blocks + 1, std::memory_order_release);
            }
            const auto started = Clock::now();
            if (started - next > period)
                ++lateBlocks;
            env.process (blockSize);
            const auto took = (long) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - started).count();
            if (blocks > 200 && took > longestBlockUs.load())
                longestBlockUs = took;
            if (++blocks == 200)
                countAllocations = true;
            next += period;
            std::this_thread::sleep_until (next);
        }
        countAllocations = false;
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    // The MIDI thread: one note every gap, stamped as it arrives.
    std::vector<Clock::time_point> arrivals ((size_t) numNotes);
    std::atomic<int> refused { 0 };
    std::thread input ([&]
    {
        auto next = Clock::now();
        for (int i = 0; i < numNotes; ++i)
        {
            arrivals[(size_t) i] = Clock::now();
            if (! midi->sendFromInput ("Keys", numberedNote (i)))
                ++refused;
            next += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (gapMs));
            std::this_thread::sleep_until (next);
        }
    });
    input.join();

    const auto waitUntil = Clock::now() + std::chrono::seconds (2);
    while (output->count.load() < numNotes && Clock::now() < waitUntil)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    stop = true;
    audio.join();

    const int sent = std::min (output->count.load(), numNotes);
    std::vector<double> latencies;
    std::vector<int> arrived;   // the notes that were sent
    for (int i = 0; i < numNotes; ++i)
    {
        if (output->stamps[(size_t) i] == Clock::time_point())
            continue;
        arrived.push_back (i);
        latencies.push_back (std::chrono::duration<double, std::milli> (output->stamps[(size_t) i] - arrivals[(size_t) i]).count());
    }

    // The block that took each note: the first one to start once the note was in the MIDI
    // In block's buffer, or, when the stamp of that came late (the input thread put the
    // note in and was then held up), the last one to start before the note was sent (a
    // port of JACK MIDI's kind sends in the run of the block that took it). A note that
    // arrives just before a block starts may still be on the input's road (the device
    // layer) when that block takes its messages, and so goes out with the next one: the
    // block start to send is the output side alone, from the start of the block that
    // took the note; the wait for that block (the input's road included) is part of the
    // arrival's figure. How many notes missed the first block after their arrival so is
    // counted.
    std::vector<double> toBlock, blockToSend;
    int stillOnTheRoad = 0;
    {
        const auto starts = blockStarts.begin() + numBlockStarts.load();
        for (int i : arrived)
        {
            const auto in = intoBlock.inBuffer[(size_t) i];
            const auto sentAt = output->stamps[(size_t) i];
            if (in == Clock::time_point())
                continue;
            auto taking = std::upper_bound (blockStarts.begin(), starts, in);
            auto lastBeforeSend = std::upper_bound (blockStarts.begin(), starts, sentAt);
            if (lastBeforeSend != blockStarts.begin())
                taking = std::min (taking, lastBeforeSend - 1);
            auto afterArrival = std::upper_bound (blockStarts.begin(), starts, arrivals[(size_t) i]);
            if (taking == starts)
                continue;
            if (taking > afterArrival)
                ++stillOnTheRoad;
            toBlock.push_back (std::chrono::duration<double, std::milli> (*taking - arrivals[(size_t) i]).count());
            blockToSend.push_back (std::chrono::duration<double, std::milli> (sentAt - *taking).count());
        }
    }

    const double blockMs = 1000.0 * blockSize / sampleRate;
    const double p50 = percentile (latencies, 0.50), p99 = percentile (latencies, 0.99);
    const double max = latencies.empty() ? 0.0 : *std::max_element (latencies.begin(), latencies.end());

    std::printf ("MIDI through (input -> MIDI In -> MIDI Out -> output), %d-sample blocks at %.0f Hz (%.2f ms)\n",
                 blockSize, sampleRate, blockMs);
    std::printf ("output: %s\n", senderThreadPort ? "a port the MIDI Out sender thread sends to (the platform's kind)"
                                                  : "a port that takes messages on the audio thread (JACK MIDI's kind)");
    std::printf ("notes sent %d of %d (input refused %d; %d messages out in all)\n", sent, numNotes, refused.load(),
                 (int) midi->getSentMessages ("Synth").size());
    std::printf ("arrival to send: p50 %.3f ms (%.2f blocks), p99 %.3f ms (%.2f blocks), max %.3f ms (%.2f blocks)\n",
                 p50, p50 / blockMs, p99, p99 / blockMs, max, max / blockMs);
    std::printf ("  arrival to the start of the block that took it: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                 percentile (toBlock, 0.50), percentile (toBlock, 0.99), maxOf (toBlock));
    std::printf ("    notes still on the input's road when the first block after their arrival started: %d of %d (%.2f %%)\n",
                 stillOnTheRoad, (int) blockToSend.size(), blockToSend.empty() ? 0.0 : 100.0 * stillOnTheRoad / (double) blockToSend.size());
    std::printf ("  block start to send (the block's run%s): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                 senderThreadPort ? ", the sender's wake-up" : "",
                 percentile (blockToSend, 0.50), percentile (blockToSend, 0.99), maxOf (blockToSend));
    std::printf ("audio thread: %s priority; MIDI Out sender thread: %s priority\n", audioRealTime.load() ? "real-time" : "ordinary",
                 MidiOutSendQueue::senderHasRealtimePriority() ? "real-time" : "ordinary");
    std::printf ("audio blocks started more than a block late: %d; longest block %.3f ms\n", lateBlocks.load(),
                 (double) longestBlockUs.load() / 1000.0);
    std::printf ("machine load (1 min): %.2f\n", loadAverage());
    std::printf ("goal p99 under %.2f ms (1.5 blocks): %s\n", 1.5 * blockMs, p99 < 1.5 * blockMs ? "met" : "missed");
    std::printf ("goal block start to send p99 under 0.20 ms: %s\n", percentile (blockToSend, 0.99) < 0.2 ? "met" : "missed");
    std::printf ("audio thread: %ld allocations after its first 200 blocks, %d sends of the platform's kind, %d messages handed over\n",
                 audioThreadAllocations.load(), output->sendsOnAudioThread.load(), output->handedOverOnAudioThread.load());

    devices.removeMidiInputDeviceCallback ({}, &intoBlock);
    gig.deleteAllRackspaces (true);
    MIDIMessageSender::setOutputLookup (nullptr);
    return 0;
}

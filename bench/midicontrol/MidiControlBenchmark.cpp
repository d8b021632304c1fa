// The MIDI control listener under load, on the manual audio device of the engine tests.
//
// 1. Controllers: 2,000 learned events (two inputs, sixteen channels, 63 controllers
//    each; half in the active rackspace, half global actions' and global-rackspace
//    tables), then 200,000 controller messages picked at random among them, each
//    handed to the listener under the MIDI-callback lock as a MIDI input thread does.
//    Prints the time per message at p50, p99 and max.
//
// 2. Program changes: 32 rackspaces (input -> gain -> effect -> output) play in
//    64-sample blocks at 48 kHz, paced like a sound card on a thread of its own, while
//    a MIDI thread sends a program change every 10 ms (100 a second) that switches to
//    another rackspace. For each program change it measures the time from its arrival
//    to the end of the first audio block that plays the new rackspace (goal: within
//    two blocks, 2.67 ms, at p99), and it counts the blocks that took longer than
//    their period.
//
// Options: --effect <VST2 file> (default the 3-band EQ), --seconds <n> (default 20).

#include "EngineTestEnvironment.h"
#include "base/MidiEventIdentity.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midicontrol/MIDIControlListener.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <pthread.h>
#include <random>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int numRackspaces = 32;

using Clock = std::chrono::steady_clock;

double microseconds (Clock::duration d)   { return std::chrono::duration<double, std::micro> (d).count(); }

struct Figures { double p50 = 0, p99 = 0, max = 0; };

Figures summarise (std::vector<double> times)
{
    Figures f;
    if (times.empty())
        return f;
    std::sort (times.begin(), times.end());
    auto at = [&times] (double p) { return times[(size_t) (p * (double) (times.size() - 1))]; };
    f.p50 = at (0.5);
    f.p99 = at (0.99);
    f.max = times.back();
    return f;
}

bool makeThisThreadRealtime (int priority)
{
    sched_param p {};
    p.sched_priority = priority;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &p) == 0;
}

/** A learned widget: it keeps the value, as a widget writes its parameter. */
struct Learned : MIDIControlListenerCallback
{
    explicit Learned (MIDIControlListener& l) : MIDIControlListenerCallback (&l) {}
    void handleMidiControlValue (float v) override   { value = v; }
    juce::String getControlName() const override      { return "Learned"; }
    float value = 0.0f;
};

juce::PluginDescription findEffect (const juce::String& path)
{
    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, path);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

bool buildChain (RackSpace& r, const juce::PluginDescription& effect)
{
    const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    const auto fx = (juce::uint32) r.addPlugin (effect);
    if (gain == 0 || fx == 0)
        return false;

    bool ok = true;
    for (int c = 0; c < 2; ++c)
    {
        ok = r.addConnection (r.getState().getAudioInputNodeId(), c, gain, c) && ok;
        ok = r.addConnection (gain, c, fx, c) && ok;
        ok = r.addConnection (fx, c, r.getState().getAudioOutputNodeId(), c) && ok;
    }
    r.getSettings().maxDeactivationTime = 0.05f;
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::String effectPath ("/usr/lib/vst/3BandEQ-vst.so");
    double seconds = 20.0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--effect" && i + 1 < argc)
            effectPath = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jlimit (1.0, 3600.0, juce::String (argv[++i]).getDoubleValue());
        else
        {
            std::printf ("Usage: kvbench_midicontrol [--effect <VST2 file>] [--seconds <n>]\n");
            return 2;
        }
    }

    const auto effect = findEffect (effectPath);
    if (effect.fileOrIdentifier.isEmpty())
    {
        std::printf ("The VST2 effect %s is not installed.\n", effectPath.toRawUTF8());
        return 1;
    }

    kvtest::EngineTestEnvironment env (sampleRate, blockSize, 2, 2);
    env.device().inputGenerator = [] (int c, float* data, int n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = 0.1f * (float) ((i + c) % 7) - 0.3f;
    };

    auto& gig = *env.gig;
    auto& listener = env.midiControlListener;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);

    for (int i = 0; i < numRackspaces; ++i)
    {
        const int index = gig.addNewRackspace ("Rackspace " + juce::String (i + 1), true);
        if (! buildChain (*gig.getRackspace (index), effect))
        {
            std::printf ("Rackspace %d could not be built.\n", i + 1);
            return 1;
        }
    }
    gig.switchToRackspace (0, -1, true, nullptr);

    auto& midiLock = env.context().getMidiCallbackLock();

    //==============================================================================
    // 1. Controllers
    {
        auto* active = gig.getRackspace (0);
        auto* globalRack = gig.getGlobalRackspace();
        juce::OwnedArray<Learned> learned;
        std::vector<std::pair<juce::String, juce::MidiMessage>> events;

        for (auto device : { "Keys", "Pads" })
            for (int channel = 1; channel <= 16 && events.size() < 2000; ++channel)
                for (int number = 1; number < 128 && events.size() < 2000; number += 2)
                {
                    if (number == 32)
                        continue;
                    const auto m = juce::MidiMessage::controllerEvent (channel, number, 0);
                    auto* target = learned.add (new Learned (env.midiControlListener));
                    const bool inActive = events.size() % 2 == 0;
                    target->assignMidiMessage (m, getMidiEventIdentity (device, m), device, 0,
                                               inActive ? &active->getState().getMidiAssignments() : &globalRack->getState().getMidiAssignments(),
                                               inActive ? &active->getState().getConsumedMidiEvents() : &globalRack->getState().getConsumedMidiEvents(), false);
                    events.push_back ({ device, m });
                }

        std::mt19937 random (29);
        std::uniform_int_distribution<size_t> pick (0, events.size() - 1);
        constexpr int numMessages = 200000;
        std::vector<double> times;
        times.reserve (numMessages);

        std::thread midiThread ([&]
        {
            for (int i = 0; i < numMessages; ++i)
            {
                const auto& e = events[pick (random)];
                const auto m = juce::MidiMessage::controllerEvent (e.second.getChannel(), e.second.getControllerNumber(), i % 128);
                const auto start = Clock::now();
                {
                    const juce::ScopedLock sl (midiLock);
                    listener.handleIncomingMidiMessage (e.first, m);
                }
                times.push_back (microseconds (Clock::now() - start));
            }
        });
        midiThread.join();

        const auto f = summarise (times);
        std::printf ("Controllers: %d learned events, %d messages: p50 %.2f us, p99 %.2f us, max %.1f us (goal p99 < 20 us)\n",
                     (int) events.size(), numMessages, f.p50, f.p99, f.max);

        for (auto* t : learned)
            MIDIControlListenerCallback::clearAssignment (*t);
    }

    //==============================================================================
    // 2. Program changes while the rackspaces play
    {
        const double period = blockSize / sampleRate;
        const int numBlocks = (int) (seconds / period);
        const double deadline = period * 1.0e6;

        // Warm up every rackspace once.
        for (int i = 0; i < numRackspaces; ++i)
        {
            gig.switchToRackspace (i, -1, true, nullptr);
            for (int b = 0; b < 10; ++b)
                env.process (blockSize);
        }
        gig.switchToRackspace (0, -1, true, nullptr);

        std::vector<Clock::time_point> blockStart ((size_t) numBlocks), blockEnd ((size_t) numBlocks);
        std::atomic<int> blocksDone { 0 };
        std::atomic<bool> audioRunning { true }, realtimeAudio { false };

        std::thread audio ([&]
        {
            realtimeAudio = makeThisThreadRealtime (80);
            const auto step = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (period));
            const auto start = Clock::now();

            for (int b = 0; b < numBlocks; ++b)
            {
                std::this_thread::sleep_until (start + b * step);
                blockStart[(size_t) b] = Clock::now();
                env.process (blockSize);
                blockEnd[(size_t) b] = Clock::now();
                blocksDone = b + 1;
            }
            audioRunning = false;
        });

        struct Change { Clock::time_point in, switched; bool ok; };
        std::vector<Change> changes;
        changes.reserve ((size_t) (seconds * 100) + 10);

        std::thread midiThread ([&]
        {
            makeThisThreadRealtime (70);
            int program = 1;
            auto next = Clock::now() + std::chrono::milliseconds (100);

            while (audioRunning.load())
            {
                std::this_thread::sleep_until (next);
                next += std::chrono::milliseconds (10);

                const auto in = Clock::now();
                {
                    const juce::ScopedLock sl (midiLock);
                    listener.handleIncomingMidiMessage ("Keys", juce::MidiMessage::programChange (1, program));
                }
                const auto done = Clock::now();
                changes.push_back ({ in, done, gig.getCurrentRackspaceIndex() == program });
                program = (program + 1) % numRackspaces;
            }
        });

        // The message thread goes on meanwhile (fades, posted parts).
        while (audioRunning.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        audio.join();
        midiThread.join();

        const int blocks = blocksDone.load();
        std::vector<double> blockTimes, latencies;
        int over = 0;
        for (int b = 0; b < blocks; ++b)
        {
            const double t = microseconds (blockEnd[(size_t) b] - blockStart[(size_t) b]);
            blockTimes.push_back (t);
            over += t > deadline ? 1 : 0;
        }

        int refused = 0;
        std::vector<double> handling, startGaps;
        for (int b = 1; b < blocks; ++b)
            startGaps.push_back (microseconds (blockStart[(size_t) b] - blockStart[(size_t) b - 1]));
        for (auto& c : changes)
        {
            handling.push_back (microseconds (c.switched - c.in));
            if (! c.ok)
            {
                ++refused;
                continue;
            }
            // The first block that began after the switch plays the new rackspace.
            auto it = std::lower_bound (blockStart.begin(), blockStart.begin() + blocks, c.switched);
            if (it == blockStart.begin() + blocks)
                continue;
            const auto b = (size_t) (it - blockStart.begin());
            latencies.push_back (microseconds (blockEnd[b] - c.in));
        }

        const auto lat = summarise (latencies);
        const auto cb = summarise (blockTimes);
        std::printf ("Program changes: %d sent (%d not switched), 32 rackspaces of %s, real-time threads: %s\n",
                     (int) changes.size(), refused, effect.name.toRawUTF8(), realtimeAudio.load() ? "yes" : "no");
        std::printf ("  in to the new rackspace playing: p50 %.0f us, p99 %.0f us, max %.0f us (goal p99 < %.0f us)\n",
                     lat.p50, lat.p99, lat.max, 2 * deadline);
        std::printf ("  audio blocks: %d, p50 %.0f us, p99 %.0f us, max %.0f us, over the %.0f us period: %d\n",
                     blocks, cb.p50, cb.p99, cb.max, deadline, over);

        // Where a long wait comes from: the MIDI thread inside the listener (the switch
        // itself), or the audio thread starting its next block late.
        const auto h = summarise (handling);
        const auto g = summarise (startGaps);
        std::printf ("  program change handled on the MIDI thread: p50 %.0f us, p99 %.0f us, max %.0f us\n",
                     h.p50, h.p99, h.max);
        std::printf ("  time between block starts: p50 %.0f us, p99 %.0f us, max %.0f us\n", g.p50, g.p99, g.max);
    }

    return 0;
}

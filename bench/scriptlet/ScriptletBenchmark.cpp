// A Scriptlet block whose script transposes every note by an octave, played by an audio
// thread of its own in 64-sample blocks at 48 kHz, paced like a sound card.
//
// It prints the time from a note handed to the block's input to its transposed note
// leaving the block (p50, p99, max, in ms and in blocks), over 10,000 notes; the audio
// thread's time for a block that carries 100 messages (50 notes the script takes, 50
// controllers that pass), at p50 and p99; and how often the audio thread allocated.
//
// Options: --notes <n> (default 10000).

#include "internalplugins/ScriptletProcessor.h"
#include "scriptsystem/SystemFunctionCatalogue.h"
#include "script/vm/ScriptCallbackScheduler.h"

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
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int numNotes = 10000;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--notes" && i + 1 < argc)
            numNotes = juce::jlimit (10, 1000000, juce::String (argv[++i]).getIntValue());
        else
        {
            std::printf ("Usage: kvbench_scriptlet [--notes <n>]\n");
            return 2;
        }
    }

    SystemFunctionCatalogue::installAsSystemFunctionSource();
    ScriptCallbackScheduler scheduler;
    ScriptletProcessor block;
    block.prepareToPlay (sampleRate, blockSize);
    block.setSource ("On NoteEvent(m : NoteMessage)\n    SendNow(WithTranspose(m, 12))\nEnd\n");
    KVScriptManager::CompileResult result;
    block.compile (result, true);

    if (result.status != CompileStatus::succeeded)
    {
        std::printf ("compile failed: %s\n", result.message.toRawUTF8());
        return 1;
    }

    std::vector<double> latencyMs, loadedBlockUs;
    latencyMs.reserve ((size_t) numNotes);
    loadedBlockUs.reserve (2000);

    std::thread audio ([&]
    {
        onAudioThread = true;
        juce::AudioBuffer<float> buffer (1, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        auto next = Clock::now();
        Clock::time_point sentAt;
        bool waiting = false;
        int notesDone = 0, loaded = 0;

        for (int blocks = 0; notesDone < numNotes || loaded < 2000; ++blocks)
        {
            midi.clear();
            const bool loadedBlock = notesDone >= numNotes;

            if (loadedBlock)
            {
                // 100 messages: 50 notes for the script, 50 controllers passing through.
                for (int i = 0; i < 50; ++i)
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, 30 + i, (juce::uint8) 90), i);
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i), i);
                }
            }
            else if (! waiting && blocks % 4 == 0)
            {
                const int note = 36 + notesDone % 48;
                midi.addEvent (notesDone % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                                  : juce::MidiMessage::noteOff (1, note), 0);
                sentAt = Clock::now();
                waiting = true;
            }

            const auto started = Clock::now();
            block.processBlock (buffer, midi);
            const auto ended = Clock::now();

            if (loadedBlock)
            {
                if (++loaded > 100)
                    loadedBlockUs.push_back (std::chrono::duration<double, std::micro> (ended - started).count());
            }
            else if (waiting && ! midi.isEmpty())
            {
                latencyMs.push_back (std::chrono::duration<double, std::milli> (ended - sentAt).count());
                waiting = false;
                ++notesDone;
            }

            if (blocks == 200)
                countAllocations = true;

            next += period;
            std::this_thread::sleep_until (next);
        }

        countAllocations = false;
    });

    audio.join();

    const double blockMs = 1000.0 * blockSize / sampleRate;
    const double p50 = percentile (latencyMs, 0.5), p99 = percentile (latencyMs, 0.99);
    const double blockP50 = percentile (loadedBlockUs, 0.5), blockP99 = percentile (loadedBlockUs, 0.99);

    std::printf ("Scriptlet transposing notes: %d notes, %d-sample blocks at %.0f Hz (%.3f ms)\n",
                 (int) latencyMs.size(), blockSize, sampleRate, blockMs);
    std::printf ("note in to transposed note out: p50 %.3f ms (%.2f blocks), p99 %.3f ms (%.2f blocks), max %.3f ms\n",
                 p50, p50 / blockMs, p99, p99 / blockMs, maxOf (latencyMs));
    std::printf ("audio thread per block with 100 messages: p50 %.2f us, p99 %.2f us (p99 %.2f%% of a block)\n",
                 blockP50, blockP99, 100.0 * blockP99 / (blockMs * 1000.0));
    std::printf ("callbacks dropped: %d\n", block.getCallbackRouter().getNumDropped());
    std::printf ("audio thread: %ld allocations after its first 200 blocks\n", audioThreadAllocations.load());
    std::printf ("machine load (1 min): %.2f\n", loadAverage());
    std::printf ("goals: p99 within two blocks %s; no allocation %s\n",
                 p99 <= 2.0 * blockMs ? "met" : "missed", audioThreadAllocations.load() == 0 ? "met" : "missed");
    return 0;
}

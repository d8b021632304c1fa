// A rackspace script as a performer writes one: every note that reaches its MIDI In
// block runs the script's note callback, which sends the note on an octave higher
// into the block's timed queue.
//
// A MIDI thread hands the block one note at a time and waits until the transposed
// note waits in the block's queue; it prints that time at p50, p99 and max, and the
// notes (callbacks and system-function calls) handled per second.
//
// Options: --notes <n> (default 100000).

#include "EngineTestEnvironment.h"
#include "RackSpaceScriptFixture.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"
#include "scriptsystem/SystemFunctionCatalogue.h"

#include "../support/AudioThreadBench.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace bench;

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int numNotes = 100000;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--notes" && i + 1 < argc)
            numNotes = juce::jlimit (1, 10000000, juce::String (argv[++i]).getIntValue());
        else
        {
            std::printf ("Usage: kvbench_scriptmidi [--notes <n>]\n");
            return 2;
        }
    }

    // The system functions, as the application offers them to scripts at start-up.
    SystemFunctionCatalogue::installAsSystemFunctionSource();
    kvtest::EngineTestEnvironment env;
    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("Transposer", true));
    auto in = kvtest::internalDescription ("MIDI In");
    in.name = "MIDI In (OMNI)";
    in.descriptiveName = "OMNI";
    const auto inId = (juce::uint32) rack->addPlugin (in);
    rack->blockNames().setNodeHandleName (inId, "kb");
    rack->blockNames().setNodeKVScriptEnabled (inId, true);
    gig.switchToRackspace (0, -1, true, nullptr);

    const auto result = kvtest::compileRackspaceScript (*rack,
        "var kb : MidiInBlock\n"
        "On NoteEvent(m : NoteMessage) From kb\n"
        "    SendNow(kb, WithTranspose(m, 12))\n"
        "End\n");

    auto* block = dynamic_cast<MIDIMessageReceiver*> (rack->getProcessorForNode (inId));

    if (result.status != CompileStatus::succeeded || block == nullptr)
    {
        std::printf ("no scripted MIDI In block: %s\n", result.message.toRawUTF8());
        return 1;
    }

    auto& collector = block->getCollector();
    std::vector<double> latencyUs;
    latencyUs.reserve ((size_t) numNotes);
    int lost = 0;

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();

    std::thread keys ([&]
    {
        for (int i = 0; i < numNotes; ++i)
        {
            const auto note = juce::MidiMessage::noteOn (1, 36 + i % 48, (juce::uint8) (1 + i % 127));
            const auto sent = Clock::now();
            collector.handleIncomingMidiMessage ("Keys", note);

            // Wait for the transposed note, then take it out again.
            bool arrived = false;

            while (! arrived)
            {
                if (block->getNumTimedMessages() > 0)
                {
                    arrived = true;
                    latencyUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - sent).count());
                    block->drainDueTimed (1.0e300, [] (const MidiMessagePriorityQueue::Entry&) {});
                }
                else if (Clock::now() - sent > std::chrono::seconds (1))
                {
                    ++lost;
                    break;
                }
            }
        }
    });
    keys.join();

    const auto seconds = std::chrono::duration<double> (Clock::now() - started).count();
    const double p99Ms = percentile (latencyUs, 0.99) / 1000.0;

    std::printf ("rackspace script transposing each note of its MIDI In block: %d notes, one at a time\n", numNotes);
    std::printf ("note in the block -> transposed note in its queue: p50 %.1f µs, p99 %.1f µs, max %.1f µs\n",
                 percentile (latencyUs, 0.5), percentile (latencyUs, 0.99), maxOf (latencyUs));
    std::printf ("calls per second (callback and SendNow): %.0f; notes that never arrived: %d\n",
                 (double) latencyUs.size() / seconds, lost);
    std::printf ("machine load (1 min): %.2f\n", loadAverage());
    std::printf ("goal: p99 under 1 ms %s\n", p99Ms < 1.0 ? "met" : "missed");

    gig.deleteAllRackspaces (true);
    return 0;
}

// A rackspace script on the engine of the tests: its controller callback sets a
// parameter of the equaliser and a widget mapped to another of its parameters. Each of
// 10,000 controllers is handed to the MIDI In block's script dispatch as a MIDI input
// thread does; the time runs until the equaliser reports the parameter set on the
// script callback thread. Prints p50, p99 and max (goal: p99 under 1 ms).
//
// Options: --count <n> (default 10000).

#include "EngineTestEnvironment.h"
#include "EqualiserRack.h"
#include "midi/MIDIMessageReceiver.h"
#include "scriptsystem/SystemFunctionCatalogue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

/** Stamps the moment the parameter changes. */
struct Stamp : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override     { at.store (Clock::now().time_since_epoch().count()); ++changes; }
    void parameterGestureChanged (int, bool) override   {}

    std::atomic<Clock::rep> at { 0 };
    std::atomic<int> changes { 0 };
};
}

int main (int argc, char** argv)
{
    int count = 10000;

    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--count")
            count = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI gui;
    // The system functions, as the application offers them to scripts at start-up.
    SystemFunctionCatalogue::installAsSystemFunctionSource();
    kvtest::EngineTestEnvironment env;
    kvtest::EqualiserRack rack (env);
    auto& r = rack.rack;
    r.blockNames().setNodeHandleName (rack.eqId, "eq");
    r.blockNames().setNodeKVScriptEnabled (rack.eqId, true);
    rack.addWidget (1).handle = "dial";

    auto in = kvtest::internalDescription ("MIDI In");
    in.name = "MIDI In (OMNI)";
    in.descriptiveName = "OMNI";
    const auto inId = (juce::uint32) r.addPlugin (in);
    r.blockNames().setNodeHandleName (inId, "kbd");
    r.blockNames().setNodeKVScriptEnabled (inId, true);
    env.gig->switchToRackspace (env.gig->getRackspaceIndexByName ("Widgets"), -1, true, nullptr);
    auto* receiver = dynamic_cast<MIDIMessageReceiver*> (r.getProcessorForNode (inId));

    if (receiver == nullptr)
    {
        std::printf ("the rackspace has no MIDI In block\n");
        return 1;
    }

    r.getScriptOwner().setSource (
        "var kbd : MidiInBlock\nvar eq : PluginBlock\nvar dial : Widget\nvar v : Double\n"
        "On ControlChangeEvent(c : ControlChangeMessage) From kbd\n"
        "  v = 1.0 - v\n"
        "  SetParameter(eq, 0, v)\n"
        "  SetWidgetValue(dial, v)\n"
        "End\n");
    KVScriptManager::CompileResult result;
    r.getScriptOwner().compile (result, true);

    if (result.status != CompileStatus::succeeded)
    {
        std::printf ("the script does not compile: %s\n", result.message.toRawUTF8());
        return 1;
    }

    Stamp stamp;
    rack.parameter (0).addListener (&stamp);
    std::vector<double> times;
    times.reserve ((size_t) count);
    int lost = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto before = stamp.changes.load();
        const auto sent = Clock::now();
        receiver->getScriptCallbacks().dispatchMessage (juce::MidiMessage::controllerEvent (1, 1, i % 128));

        const auto deadline = sent + std::chrono::seconds (1);
        while (stamp.changes.load() == before && Clock::now() < deadline)
            std::this_thread::yield();

        if (stamp.changes.load() == before)
        {
            ++lost;
            continue;
        }

        times.push_back (std::chrono::duration<double, std::micro> (Clock::duration (stamp.at.load()) - sent.time_since_epoch()).count());

        if (i % 500 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    rack.parameter (0).removeListener (&stamp);
    std::sort (times.begin(), times.end());
    auto at = [&times] (double p) { return times.empty() ? 0.0 : times[(size_t) (p * (double) (times.size() - 1))]; };
    std::printf ("controller to parameter, %d controllers (%d without an answer): p50 %.1f us, p99 %.1f us, max %.1f us (goal p99 < 1000 us)\n",
                 count, lost, at (0.5), at (0.99), times.empty() ? 0.0 : times.back());
    return 0;
}

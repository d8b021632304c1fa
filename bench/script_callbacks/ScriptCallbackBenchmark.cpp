// kvbench_script_callbacks [--callbacks N] [--messages N]
//
// Callbacks as a performer's script has them, compiled from KVScript:
//  - a MIDI note callback that transposes the note, keeps it only inside a key range
//    and sends it twice (the note and its octave);
//  - a widget callback's work: a value (here a controller's, as a scriptlet has no
//    widgets) scaled through a curve (a table of breakpoints, interpolated) and two
//    parameters set from it.
// Each runs N times (default 10,000) on the calling thread; the table gives the time
// per callback (median of 7 rounds, and the range). The host's functions the scripts
// call (read the note, send a note, set a parameter) are the benchmark's own stand-ins
// that record what they are given, so the figures are the script's and the engine's.
//
// Then the latency of the road a MIDI message takes to a script: the message is handed
// to the engine's dispatch as the MIDI callback tables hand it (a callback job with the
// message, queued on the script callback thread); the callback's first statement reads
// the clock. (Finding the callback in the tables, an array lookup, is not included.) One message at a time (the next after the callback ended),
// M messages (default 100,000): p50, p99 and max of the time to the first statement,
// and of the callback's run.
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/compiler/SourceFileManager.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
const char* const stubDeclarations =
    "function NoteNumber(m : NoteMessage) returns Integer system\n"
    "function Velocity(m : NoteMessage) returns Integer system\n"
    "function ControllerValue(m : ControlChangeMessage) returns Integer system\n"
    "function SendNote(number : Integer, velocity : Integer) system\n"
    "function SetParameter(index : Integer, value : Double) system\n"
    "function Stamp() system\n";

const char* const performerScript =
    "var lowest, highest, shift : Integer\n"
    "var curveX, curveY : Double Array\n"
    "Initialization\n"
    "  lowest = 36\n"
    "  highest = 96\n"
    "  shift = 5\n"
    "  curveX = [0.0, 0.25, 0.5, 0.75, 1.0]\n"
    "  curveY = [0.0, 0.1, 0.35, 0.7, 1.0]\n"
    "End\n"
    "function Curve(x : Double) returns Double\n"
    "  var i : Integer\n"
    "  var t : Double\n"
    "  i = 1\n"
    "  While i < 4 And x > curveX[i] Do\n"
    "    i = i + 1\n"
    "  End\n"
    "  t = (x - curveX[i - 1]) / (curveX[i] - curveX[i - 1])\n"
    "  result = curveY[i - 1] + t * (curveY[i] - curveY[i - 1])\n"
    "End\n"
    "On NoteEvent(m : NoteMessage)\n"
    "  var n, v : Integer\n"
    "  Stamp()\n"
    "  n = NoteNumber(m) + shift\n"
    "  v = Velocity(m)\n"
    "  If n >= lowest And n <= highest Then\n"
    "    SendNote(n, v)\n"
    "    SendNote(n + 12, v / 2)\n"
    "  End\n"
    "  Stamp()\n"
    "End\n"
    "On ControlChangeEvent(m : ControlChangeMessage)\n"
    "  var y : Double\n"
    "  y = Curve(ControllerValue(m) / 127.0)\n"
    "  SetParameter(0, y)\n"
    "  SetParameter(1, 1.0 - y * 0.5)\n"
    "End\n";

using Clock = std::chrono::steady_clock;

std::atomic<std::int64_t> stamps[2];
std::atomic<int> stampCount { 0 };
std::atomic<int> sent { 0 };
double parameterSum = 0.0;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count();
}

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

void registerStubs (RuntimeEngine& engine)
{
    auto& functions = engine.getSystemFunctionMap();
    functions["NoteNumber"] = [] (RuntimeEngine& e) { e.pushInt (e.popMidiMessage().getRawData()[1]); };
    functions["Velocity"] = [] (RuntimeEngine& e)
    {
        const auto m = e.popMidiMessage();
        e.pushInt (m.getRawDataSize() > 2 ? m.getRawData()[2] : 0);
    };
    functions["ControllerValue"] = [] (RuntimeEngine& e) { e.pushInt (e.popMidiMessage().getControllerValue()); };
    functions["SendNote"] = [] (RuntimeEngine& e) { e.popInt(); e.popInt(); sent.fetch_add (1, std::memory_order_relaxed); };
    functions["SetParameter"] = [] (RuntimeEngine& e) { parameterSum += e.popDouble(); e.popInt(); };
    functions["Stamp"] = [] (RuntimeEngine&)
    {
        const int n = stampCount.load (std::memory_order_relaxed);
        stamps[n & 1].store (nowNs(), std::memory_order_relaxed);
        stampCount.store (n + 1, std::memory_order_release);
    };
}

template <typename T>
T percentile (std::vector<T> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, (size_t) (p * (double) (values.size() - 1) + 0.5))];
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    int callbacks = 10000, messages = 100000;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);

        if (option == "--callbacks")
            callbacks = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (option == "--messages")
            messages = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
    }

    RuntimeEngine engine;
    DevelopmentScriptRunner runner (ScriptOwnerKind::scriptlet, engine, "Benchmark");
    registerStubs (engine);
    runner.setPrelude (SourceFileManager::makePragmaLine ("Start System Scope") + stubDeclarations
                       + SourceFileManager::makePragmaLine ("Start Global Scope") + "var this : ScriptBlock\n");
    auto result = runner.compile (performerScript);
    runner.load (result);

    if (! result.succeeded())
    {
        std::fprintf (stderr, "compile failed: %s\n", result.message.toRawUTF8());
        return 1;
    }

    runner.runInitialization();
    int noteAddress = -1, ccAddress = -1, extra = 0;
    engine.findCallbackFunction ("$this_NoteEvent", noteAddress, extra);
    engine.findCallbackFunction ("$this_ControlChangeEvent", ccAddress, extra);

    if (noteAddress < 0 || ccAddress < 0)
    {
        std::fprintf (stderr, "callbacks not found: %s\n", engine.getCallbackNamesStartingWith ("$").joinIntoString (", ").toRawUTF8());
        return 1;
    }

    //==============================================================================
    // The runs of the callbacks themselves, on this thread.
    std::printf ("%-52s %14s %16s\n", "callback (run on the calling thread)", "us / callback", "range (7 rounds)");

    auto timeCallback = [&] (const char* name, int address, const juce::MidiMessage& message)
    {
        std::vector<double> perCallback;

        for (int round = 0; round < 7; ++round)
        {
            const auto start = threadSeconds();

            for (int i = 0; i < callbacks; ++i)
                engine.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::midiMessage (message) })();

            perCallback.push_back ((threadSeconds() - start) * 1.0e6 / callbacks);
        }

        std::sort (perCallback.begin(), perCallback.end());
        std::printf ("%-52s %14.3f %9.3f-%.3f\n", name, perCallback[3], perCallback.front(), perCallback.back());
    };

    sent = 0;
    timeCallback ("note: transpose, key range, send note and octave", noteAddress, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    const int sentPerNote = sent.load() / (7 * callbacks);
    timeCallback ("widget: value through a curve, set two parameters", ccAddress, juce::MidiMessage::controllerEvent (1, 7, 90));

    if (sentPerNote != 2)
    {
        std::fprintf (stderr, "the note callback sent %d notes per call, not 2\n", sentPerNote);
        return 1;
    }

    //==============================================================================
    // The road of a MIDI message to its callback on the script callback thread.
    ScriptCallbackScheduler scheduler;

    std::vector<std::int64_t> toFirst, runs;
    toFirst.reserve ((size_t) messages);
    runs.reserve ((size_t) messages);
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    for (int i = 0; i < messages; ++i)
    {
        const int before = stampCount.load();
        const auto handed = nowNs();

        engine.executeAsyncWithMidiMessage (noteAddress, note);

        while (stampCount.load (std::memory_order_acquire) < before + 2)
            std::this_thread::yield();

        const auto first = stamps[before & 1].load(), last = stamps[(before + 1) & 1].load();
        toFirst.push_back (first - handed);
        runs.push_back (last - first);
    }

    std::printf ("\nMIDI message to its note callback (%d messages, one at a time)\n", messages);
    std::printf ("%-40s %10s %10s %10s\n", "", "p50 us", "p99 us", "max us");
    std::printf ("%-40s %10.1f %10.1f %10.1f\n", "handed to dispatch -> first statement",
                 percentile (toFirst, 0.5) / 1000.0, percentile (toFirst, 0.99) / 1000.0, percentile (toFirst, 1.0) / 1000.0);
    std::printf ("%-40s %10.1f %10.1f %10.1f\n", "first statement -> last statement",
                 percentile (runs, 0.5) / 1000.0, percentile (runs, 0.99) / 1000.0, percentile (runs, 1.0) / 1000.0);
    return 0;
}

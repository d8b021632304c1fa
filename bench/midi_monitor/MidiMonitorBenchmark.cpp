// The cost to the audio thread of handing one MIDI message to the monitor.
//
// A thread marked as the audio thread adds --count messages (default 200,000) to a
// shown monitor panel in blocks of 32 (one block per millisecond, as an audio callback
// would), each add timed alone, while two MIDI threads add messages of their own and
// the message thread lists what arrives (the panel off screen). Prints p50, p99 and max in microseconds, the
// messages listed and the load average. Goal: p99 under 1 us.

#include "base/AudioThreadMark.h"
#include "ui/MIDIMonitorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double microseconds (Clock::duration d)   { return std::chrono::duration<double, std::micro> (d).count(); }

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}
} // namespace

int main (int argc, char** argv)
{
    int count = 200000;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--count")
            count = juce::jmax (1000, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI gui;
    // The panel is not put on a screen: its timer lists what arrives all the same, and
    // a window of its own fails on a display without the program's window settings.
    MIDIMonitorPanel panel;
    panel.setSize (600, 400);

    std::atomic<bool> running { true };
    std::vector<double> times;
    times.reserve ((size_t) count);

    std::thread audio ([&]
    {
        const AudioThreadMark::Scope mark;
        const juce::String source ("MIDI Monitor");
        juce::MidiMessage message = juce::MidiMessage::controllerEvent (1, 7, 64);

        for (int i = 0; i < count; i += 32)
        {
            for (int k = 0; k < 32 && i + k < count; ++k)
            {
                message = juce::MidiMessage::controllerEvent (1, 7, (i + k) % 128);
                const auto start = Clock::now();
                panel.addMidiMessage (source, message);
                times.push_back (microseconds (Clock::now() - start));
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        running = false;
    });

    std::vector<std::thread> inputs;
    for (int t = 0; t < 2; ++t)
        inputs.emplace_back ([&, t]
        {
            const juce::String source ("In " + juce::String (t + 1));
            for (int i = 0; running; ++i)
            {
                panel.addMidiMessage (source, juce::MidiMessage::noteOn (t + 1, i % 128, (juce::uint8) 100));
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });

    while (running)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    audio.join();
    for (auto& t : inputs)
        t.join();

    std::sort (times.begin(), times.end());
    auto at = [&times] (double p) { return times[(size_t) (p * (double) (times.size() - 1))]; };
    std::printf ("audio thread add (n=%zu): p50 %.3f us  p99 %.3f us  max %.3f us  (goal p99 under 1 us)\n",
                 times.size(), at (0.5), at (0.99), times.back());
    std::printf ("rows listed at the end: %d  load average: %s\n", panel.getNumItems(), loadAverage().toRawUTF8());

    return 0;
}

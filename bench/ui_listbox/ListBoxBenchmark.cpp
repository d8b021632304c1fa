// Four threads append lines to a StringVLBGUI at a steady rate (10,000 lines per
// second in all, by default) for 10 seconds, while the message thread paints the list
// sixty times a second, as a script printing in a loop does to the script log window.
//
// It prints:
// - the caller's cost per addLine at p50, p99 and max (what a printing script pays),
//   as wall time and as the thread's own CPU time (which leaves out the time the
//   thread waits for a processor on a loaded machine);
// - the delay from the last addLine until a paint of the list shows that line;
// - the most posts of the list waiting for the message thread at once;
// - the message queue's delay: probes posted every 10 ms, time until each runs.
//
// Options: --seconds <n> (default 10), --rate <lines per second in all> (default
// 10000), --threads <n> (default 4).

#include "ui/StringVLBGUI.h"
#include "ui/VirtualListBox.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double microseconds (Clock::duration d)   { return std::chrono::duration<double, std::micro> (d).count(); }

double threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec / 1000.0;
}

double percentile (std::vector<double>& values, double p)
{
    if (values.empty())
        return 0.0;

    const auto index = (size_t) std::min ((double) values.size() - 1.0, p * (double) values.size());
    std::nth_element (values.begin(), values.begin() + (long) index, values.end());
    return values[index];
}

/** The list with a record of when the awaited line was first painted. */
struct TimedList : public StringVLBGUI
{
    explicit TimedList (int maximumRows) : StringVLBGUI (maximumRows) {}

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        StringVLBGUI::paintListBoxItem (row, g, w, h, selected);

        if (row == awaitedRow && row < getNumLines() && lastLineShownAt == Clock::time_point())
            lastLineShownAt = Clock::now();
    }

    std::atomic<int> awaitedRow { -1 };
    Clock::time_point lastLineShownAt {};
};

struct Settings
{
    double seconds = 10.0;
    int rate = 10000;
    int threads = 4;

    static Settings parse (int argc, char** argv)
    {
        Settings s;
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const juce::String option (argv[i]), value (argv[i + 1]);
            if (option == "--seconds")   s.seconds = juce::jmax (0.5, value.getDoubleValue());
            if (option == "--rate")      s.rate = juce::jmax (1, value.getIntValue());
            if (option == "--threads")   s.threads = juce::jmax (1, value.getIntValue());
        }
        return s;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const auto settings = Settings::parse (argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    const int linesPerThread = (int) (settings.seconds * settings.rate / settings.threads);
    const int totalLines = linesPerThread * settings.threads;

    auto* list = new TimedList (totalLines + 1);
    VirtualListBox box (list);
    box.setSize (600, 400);
    list->setColour (juce::ListBox::textColourId, juce::Colours::white);

    std::vector<std::vector<double>> costs ((size_t) settings.threads), cpuCosts ((size_t) settings.threads);
    std::atomic<int> running { settings.threads };
    std::atomic<int> mostPending { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> writers;

    for (int t = 0; t < settings.threads; ++t)
    {
        writers.emplace_back ([&, t]
        {
            auto& mine = costs[(size_t) t];
            auto& mineCpu = cpuCosts[(size_t) t];
            mine.reserve ((size_t) linesPerThread);
            mineCpu.reserve ((size_t) linesPerThread);
            const auto interval = std::chrono::duration_cast<Clock::duration> (
                std::chrono::duration<double> ((double) settings.threads / settings.rate));

            while (! go)
                std::this_thread::yield();

            auto next = Clock::now();

            for (int i = 0; i < linesPerThread; ++i)
            {
                const auto text = "writer " + juce::String (t) + " line " + juce::String (i) + " value " + juce::String (i * 7);

                const auto cpuBefore = threadCpuMicroseconds();
                const auto before = Clock::now();
                list->addLine (text);
                mine.push_back (microseconds (Clock::now() - before));
                mineCpu.push_back (threadCpuMicroseconds() - cpuBefore);

                const int pending = list->isUpdatePending() ? 1 : 0;
                int seen = mostPending.load();
                while (pending > seen && ! mostPending.compare_exchange_weak (seen, pending)) {}

                next += interval;
                std::this_thread::sleep_until (next);
            }

            --running;
        });
    }

    // The message thread: paints at 60 Hz and posts a probe every 10 ms.
    std::vector<double> probeDelays;
    Clock::time_point lastAddLineDone {};
    const juce::String lastText = "the last line";

    go = true;
    auto nextPaint = Clock::now();
    auto nextProbe = Clock::now();

    while (running > 0)
    {
        const auto now = Clock::now();

        if (now >= nextProbe)
        {
            const auto posted = Clock::now();
            juce::MessageManager::callAsync ([&probeDelays, posted] { probeDelays.push_back (microseconds (Clock::now() - posted)); });
            nextProbe += std::chrono::milliseconds (10);
        }

        if (now >= nextPaint)
        {
            box.createComponentSnapshot (box.getLocalBounds());
            nextPaint += std::chrono::microseconds (16667);
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    for (auto& w : writers)
        w.join();

    // The last line: how soon a paint shows it.
    list->awaitedRow = list->getNumLines();
    std::thread last ([&] { list->addLine (lastText); lastAddLineDone = Clock::now(); });
    last.join();

    const auto deadline = Clock::now() + std::chrono::seconds (5);
    while (list->lastLineShownAt == Clock::time_point() && Clock::now() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        box.createComponentSnapshot (box.getLocalBounds());
    }

    std::vector<double> all, allCpu;
    for (auto& c : costs)
        all.insert (all.end(), c.begin(), c.end());
    for (auto& c : cpuCosts)
        allCpu.insert (allCpu.end(), c.begin(), c.end());

    const double shownAfterMs = list->lastLineShownAt == Clock::time_point()
                                    ? -1.0 : microseconds (list->lastLineShownAt - lastAddLineDone) / 1000.0;

    std::printf ("ui_listbox: %d threads, %d lines/s in all, %.1f s, %d lines\n",
                 settings.threads, settings.rate, settings.seconds, totalLines);
    std::printf ("addLine cost: p50 %.2f us, p99 %.2f us, max %.1f us\n",
                 percentile (all, 0.5), percentile (all, 0.99), *std::max_element (all.begin(), all.end()));
    std::printf ("addLine thread CPU time: p50 %.2f us, p99 %.2f us\n",
                 percentile (allCpu, 0.5), percentile (allCpu, 0.99));
    std::printf ("machine load average while measuring: %s\n",
                 juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).toRawUTF8());
    std::printf ("last line shown after: %.2f ms (painting at 60 Hz)\n", shownAfterMs);
    std::printf ("most posts of the list pending at once: %d\n", mostPending.load());
    std::printf ("message queue delay of probes: p50 %.0f us, p99 %.0f us, max %.0f us (%d probes)\n",
                 percentile (probeDelays, 0.5), percentile (probeDelays, 0.99),
                 probeDelays.empty() ? 0.0 : *std::max_element (probeDelays.begin(), probeDelays.end()),
                 (int) probeDelays.size());
    std::printf ("rows kept: %d\n", list->getNumLines());
    return 0;
}

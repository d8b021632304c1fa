// A gig of 32 rackspaces (4 variations each) and 500 songs of 4 parts, each part on a
// rackspace and variation and every part numbered with program changes across banks.
// The callback hub plays 64-sample blocks at 48 kHz, paced like a sound card on a
// thread of its own; a "MIDI input" thread sends a program change (bank and program of
// a random part) every 50 blocks through the setlists, in setlist mode, as the MIDI
// control listener does, holding the MIDI-callback lock.
//
// Prints the time from the program change to the switch done (p50, p99, max), the
// number of program changes that did not switch, and the callback times against the
// block's duration with the number of callbacks over it.
//
// The audio thread asks for real-time scheduling, as a sound card's callback thread has
// it (where the system refuses, it says so and runs at normal priority, where other
// threads of the machine can hold it off the processor).
//
// Options: --seconds <audio seconds> (default 20).

#include "EngineTestEnvironment.h"
#include "engine/RackSpace.h"
#include "setlist/SetlistCollection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <random>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int numRackspaces = 32;
constexpr int numSongs = 500;
constexpr int partsPerSong = 4;
constexpr int switchEvery = 50;

using Clock = std::chrono::steady_clock;

double microseconds (Clock::duration d)   { return std::chrono::duration<double, std::micro> (d).count(); }

void printFigures (const char* what, std::vector<double> values, double deadline)
{
    if (values.empty())
    {
        std::printf ("%s: none\n", what);
        return;
    }

    std::sort (values.begin(), values.end());
    auto at = [&] (double q) { return values[(size_t) std::min ((double) values.size() - 1, q * (double) values.size())]; };
    const auto over = std::count_if (values.begin(), values.end(), [deadline] (double v) { return v > deadline; });
    std::printf ("%s: n=%zu p50=%.1f us p99=%.1f us max=%.1f us, over %.0f us: %ld\n",
                 what, values.size(), at (0.5), at (0.99), values.back(), deadline, (long) over);
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--seconds")
            seconds = juce::String (argv[i + 1]).getDoubleValue();

    juce::ScopedJuceInitialiser_GUI juce;
    kvtest::EngineTestEnvironment env (sampleRate, blockSize);
    auto& gig = *env.gig;

    for (int r = 0; r < numRackspaces; ++r)
    {
        auto* rack = gig.getRackspace (gig.addNewRackspace ("R" + juce::String (r), true));
        while (rack->variations().getNumVariations() < 4)
            rack->variations().addVariation ("V");
    }

    gig.switchToRackspace (0, 0, false, nullptr);

    SetlistCollection setlists (env.context(), "Song", "Setlist");
    env.attachGigParts (&setlists, nullptr);
    env.options.setValue ("defaultParts", "A,B,C,D");
    auto* all = setlists.getAllSongsList();

    for (int s = 0; s < numSongs; ++s)
    {
        auto* song = all->addNewSong ("Song " + juce::String (s));
        for (int p = 0; p < partsPerSong; ++p)
        {
            song->getPart (p)->rackspaceIndex = (s * partsPerSong + p) % numRackspaces;
            song->getPart (p)->variationIndex = p;
        }
    }

    all->numberEveryPart (0, 0);
    env.context().setSetlistMode (true);

    const int numBlocks = (int) (seconds * sampleRate / blockSize);
    const auto period = std::chrono::duration<double> (blockSize / sampleRate);
    const double deadline = microseconds (std::chrono::duration_cast<Clock::duration> (period));

    std::vector<double> callbackTimes, switchTimes;
    callbackTimes.reserve ((size_t) numBlocks);
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> finished { false };
    std::atomic<bool> realtime { false };
    int unused = 0;

    std::thread audio ([&]
    {
        sched_param priority {};
        priority.sched_priority = 70;
        realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

        auto next = Clock::now();
        for (int b = 0; b < numBlocks; ++b)
        {
            next += std::chrono::duration_cast<Clock::duration> (period);
            const auto start = Clock::now();
            env.process (blockSize);
            callbackTimes.push_back (microseconds (Clock::now() - start));
            blocksDone = b + 1;
            std::this_thread::sleep_until (next);
        }
        finished = true;
    });

    std::thread midiThread ([&]
    {
        std::mt19937 random (38);
        int nextAt = switchEvery;

        while (! finished.load())
        {
            if (blocksDone.load() < nextAt)
            {
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                continue;
            }

            nextAt += switchEvery;
            const int value = (int) (random() % (numSongs * partsPerSong));
            const int program = value % 128, bank = value / 128;
            gig.setBankSelectMSB (bank / 128);
            gig.setBankSelectLSB (bank % 128);

            const juce::ScopedLock midiLock (env.context().getMidiCallbackLock());
            const auto start = Clock::now();
            if (setlists.handleProgramChange (program))
                switchTimes.push_back (microseconds (Clock::now() - start));
            else
                ++unused;
        }
    });

    while (! finished.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    audio.join();
    midiThread.join();

    std::printf ("setlist switch: %d songs x %d parts over %d rackspaces, %d-sample blocks at %.0f Hz, %.0f s\n",
                 numSongs, partsPerSong, numRackspaces, blockSize, sampleRate, seconds);
    std::printf ("audio thread: %s\n", realtime.load() ? "real-time (SCHED_FIFO 70)" : "normal priority (real-time refused)");
    printFigures ("program change to switch done", switchTimes, deadline);
    std::printf ("program changes not used: %d\n", unused);
    printFigures ("audio callback", callbackTimes, deadline);

    env.context().setSetlistMode (false);
    env.attachGigParts (nullptr, nullptr);
    return 0;
}

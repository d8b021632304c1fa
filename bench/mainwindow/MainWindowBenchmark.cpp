// The main window's share of the message thread, and what the window does to the
// audio while a performer works it.
//
// 1. The 50 ms tick: a main window over an engine with 32 input and 32 output
//    channels (their levels published by the callback hub), the CPU read-out, and a
//    MIDI device layer of 16 injected ports (8 inputs, 8 outputs) of which one comes or
//    goes every second poll. It runs the tick 4000 times and prints the time of a tick
//    at p50, p99 and max, all ticks and the ticks that poll the devices (every 40th).
//    Goal: p99 under 1 ms.
//
// 2. Xruns: the application binary on a private JACK server with the dummy backend,
//    playing a gig of a Debian VST2 synth into a reverb, while the menus open and
//    close and the views cycle for 60 s (keys and clicks through tools/kvxwin).
//    A JACK client of our own counts the server's xruns meanwhile. Goal: 0. For
//    comparison it counts them first for the dummy server alone and for the
//    application playing untouched, each with the machine's load average: the dummy
//    server runs without real-time priority, so a busy machine costs xruns of its own.
//
// Options: --ticks <n>, --seconds <s> (part 2), --ticks-only, --xruns-only.

#include "../../tests/app/KorvaneProcess.h"
#include "../../tests/engine/GigFileBuilder.h"
#include "../../tests/mainwindow/MainWindowTestHost.h"
#include "JackServer.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include "base/WindowSystemPreparation.h"
#include "base/DialogService.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "mainwindow/MainWindow.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"
#include "TestPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, p / 100.0 * (double) values.size())];
}

void report (const char* what, const std::vector<double>& micros)
{
    std::printf ("%-24s n=%5zu  p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", what, micros.size(),
                 percentile (micros, 50.0), percentile (micros, 99.0),
                 micros.empty() ? 0.0 : *std::max_element (micros.begin(), micros.end()));
}

//==============================================================================
void measureTicks (int ticks)
{
    kvtest::MainWindowTestHost host (32, 32);

    juce::StringArray ins, outs;
    for (int i = 0; i < 8; ++i)
    {
        ins.add ("Input " + juce::String (i + 1));
        outs.add ("Output " + juce::String (i + 1));
    }
    host.midi->setInputDevices (ins);
    host.midi->setOutputDevices (outs);

    MainWindow window (host);
    window.setSize (1280, 800);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    // Some signal on every channel, so the meters have levels to hand over.
    for (int i = 0; i < 20; ++i)
        host.env.process (256);

    std::vector<double> all, polls;
    int pollsSeen = 0;

    for (int t = 0; t < ticks; ++t)
    {
        // A device comes or goes every second poll.
        if (t % 80 == 79)
        {
            auto changed = ins;
            if ((t / 80) % 2 == 0)
                changed.add ("Hot-plugged");
            host.midi->setInputDevices (changed);
        }

        host.cpu = 0.1 + 0.01 * (t % 7);
        const auto start = Clock::now();
        window.timerCallback();
        const double us = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
        all.push_back (us);
        if (t % window.getMidiPollPeriod() == window.getMidiPollPeriod() - 1)
        {
            polls.push_back (us);
            ++pollsSeen;
        }

        // The message thread also delivers what the tick posted (status lines, bus).
        if (t % 10 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    std::printf ("main window tick: 32 input and 32 output levels, CPU read-out, 16 MIDI ports\n");
    report ("every tick", all);
    report ("ticks that poll", polls);
    std::printf ("goal: p99 under 1000 us: %s\n", percentile (all, 99.0) < 1000.0 ? "met" : "NOT met");
}

//==============================================================================
bool writeSynthGig (const juce::File& file)
{
    kvtest::GigFileBuilder builder;
    auto* r = builder.addRackspace ("Synth");
    const int synth = r->addPlugin (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"));
    const int reverb = r->addPlugin (kvtest::vstDescription ("/usr/lib/vst/MVerb-vst.so"));
    if (synth < 0 || reverb < 0)
        return false;

    r->addConnection (r->getState().getOmniMidiInNodeId(), 4096, (juce::uint32) synth, 4096);
    for (int ch = 0; ch < 2; ++ch)
    {
        r->addConnection ((juce::uint32) synth, ch, (juce::uint32) reverb, ch);
        r->addConnection ((juce::uint32) reverb, ch, r->getState().getAudioOutputNodeId(), ch);
    }

    juce::String problem;
    return builder.save (file, problem);
}

int window (const juce::StringArray& args)
{
    return kvtest::windowTool (args).exitCode;
}

/** The load average of the machine over the last minute. */
juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

/** The server's xruns while the probe listens to the client for that long (-1 when it
    could not listen). */
int countXruns (const juce::String& client, double seconds)
{
    const auto result = kvtest::runTool ("kvjackprobe", { client, juce::String ((int) (seconds * 1000.0)), "20000" },
                                         (int) (seconds * 1000.0) + 30000);
    if (result.exitCode != 0)
        return -1;
    return result.output.fromFirstOccurrenceOf ("xruns ", false, false).trim().getIntValue();
}

/** Xruns in three settings, to tell apart what the window costs from what the server
    loses on a busy machine: the dummy server alone (the probe loops its own ports),
    the application playing without being touched, and the application while the
    menus open and the views cycle. Each for the given time. */
void measureXruns (double seconds)
{
    kvtest::JackServer jack;
    if (! jack.isRunning())
    {
        std::printf ("xruns: no JACK server (%s)\n", jack.getError().toRawUTF8());
        return;
    }

    const auto serverAloneLoad = loadAverage();
    const int serverAlone = countXruns ("system", seconds);
    std::printf ("xruns of the dummy server alone over %.0f s: %d (load average %s)\n",
                 seconds, serverAlone, serverAloneLoad.toRawUTF8());

    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    auto env = home.getEnvironment();
    env.set ("KV_DIALOG_ANSWER", "0");

    const auto gig = folder.get().getChildFile ("Bench Synth.gig");
    if (! writeSynthGig (gig))
    {
        std::printf ("xruns: the synth gig could not be written\n");
        return;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto title = juce::String ("Bench Synth");
    if (const auto problem = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title);
        problem.isNotEmpty())
    {
        std::printf ("xruns: the application did not start\n%s\n", problem.toRawUTF8());
        return;
    }
    juce::Thread::sleep (3000);

    const auto idleLoad = loadAverage();
    const int idle = countXruns ("Korvane", seconds);
    std::printf ("xruns while the application plays untouched over %.0f s: %d (load average %s)\n",
                 seconds, idle, idleLoad.toRawUTF8());

    // The probe counts the server's xruns while the performer works the window.
    const auto busyLoad = loadAverage();
    juce::ChildProcess probe;
    probe.start (juce::StringArray { juce::String (kvtest::toolsDir()) + "/kvjackprobe", "Korvane",
                                     juce::String ((int) (seconds * 1000.0)), "20000" });

    const auto pid = juce::String (app.getPid());
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (seconds * 1000.0);
    int actions = 0;
    const char* menus[] = { "20", "60", "100", "150", "200", "245" };

    while (juce::Time::getMillisecondCounter() < end && app.isRunning())
    {
        window ({ "key", title, "ctrl+t", pid });
        window ({ "click", title, menus[actions % 6], "10", pid });
        juce::Thread::sleep (250);
        window ({ "key", title, "Escape", pid });
        actions += 3;
    }

    const auto output = probe.readAllProcessOutput();
    window ({ "close", title, pid });
    app.waitForExit (30000);

    std::printf ("xruns during %.0f s of menu and view switching over a playing synth: %s (%d actions, load average %s)\n",
                 seconds, output.fromFirstOccurrenceOf ("xruns ", false, false).trim().toRawUTF8(), actions, busyLoad.toRawUTF8());
    std::printf ("goal: 0 xruns\n");
}
} // namespace

int main (int argc, char** argv)
{
    // As the application does on a server without a window manager (Xvfb): the
    // window-manager atoms exist before the first window opens.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    prepareWindowSystemForBareServers();
    juce::ScopedJuceInitialiser_GUI gui;
    int ticks = 4000;
    double seconds = 60.0;
    bool doTicks = true, doXruns = true;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--ticks" && i + 1 < argc)
            ticks = juce::String (argv[++i]).getIntValue();
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--ticks-only")
            doXruns = false;
        else if (arg == "--xruns-only")
            doTicks = false;
    }

    if (doTicks)
        measureTicks (ticks);
    if (doXruns)
        measureXruns (seconds);
    return 0;
}

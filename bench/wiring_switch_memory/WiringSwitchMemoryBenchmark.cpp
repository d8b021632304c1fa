// Memory over many rackspace switches with the wiring view shown: a gig of 8
// rackspaces (input -> gain -> mixer -> 3-band EQ -> output, with the audio and MIDI
// blocks every rackspace has) is switched round and round, a few audio blocks played
// after each switch, while a wiring view on the desktop follows the switches through
// the Globals bus as the main window's does (the canvas rebuilt for each rackspace).
// The resident memory and the heap in use are taken after a warm-up of 1,000 switches
// and then every 10,000; the growth from the warm-up to the end is printed.
// Goal: flat, within 5 MB over 50,000 switches.
//
// Run it under Xvfb for the view to be on a desktop (without a display it is built
// and follows the switches off-screen).
//
// Options: --switches <n> (default 50000).

#include "EngineTestEnvironment.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/WindowSystemPreparation.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/WiringView.h"
#include "ui/DefaultLookAndFeel.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace
{
constexpr int numRackspaces = 8;
constexpr int warmUp = 1000;
constexpr int reportEvery = 10000;
constexpr int blockSize = 256;

struct Memory
{
    double residentMB = 0, heapMB = 0;
};

Memory measure()
{
    Memory m;
    long pages = 0, resident = 0;

    if (std::ifstream statm ("/proc/self/statm"); statm >> pages >> resident)
        m.residentMB = (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);

    m.heapMB = (double) ::mallinfo2().uordblks / (1024.0 * 1024.0);
    return m;
}

juce::PluginDescription findEffect (const juce::String& path)
{
    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, path);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

void buildChain (RackSpace& r, const juce::PluginDescription& effect)
{
    const auto gain = r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    const auto mixer = r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
    const auto eq = effect.fileOrIdentifier.isNotEmpty() ? r.addPlugin (effect) : 0;
    const auto last = (juce::uint32) (eq > 0 ? eq : mixer);

    for (int ch = 0; ch < 2; ++ch)
    {
        r.addConnection (r.getState().getAudioInputNodeId(), ch, (juce::uint32) gain, ch);
        r.addConnection ((juce::uint32) gain, ch, (juce::uint32) mixer, ch);
        if (eq > 0)
            r.addConnection ((juce::uint32) mixer, ch, (juce::uint32) eq, ch);
        r.addConnection (last, ch, r.getState().getAudioOutputNodeId(), ch);
    }
}
}

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    prepareWindowSystemForBareServers();
    juce::ScopedJuceInitialiser_GUI gui;
    int switches = 50000;

    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == "--switches" && i + 1 < argc)
            switches = juce::jmax (warmUp + 1, juce::String (argv[++i]).getIntValue());

    {
        DefaultLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        kvtest::EngineTestEnvironment env (48000.0, blockSize, 2, 2);

        // The Globals bus, through which the view learns of each switch.
        KorvaneNotificationSystem bus ("Globals");
        env.broadcaster.addActionListener (&bus);
        KorvaneNotificationSystem::setGlobalsBus (&bus);

        const auto effect = findEffect ("/usr/lib/vst/3BandEQ-vst.so");
        for (int i = 0; i < numRackspaces; ++i)
            buildChain (*env.gig->getRackspace (env.gig->addNewRackspace ("Rackspace " + juce::String (i + 1), true)), effect);

        env.gig->switchToRackspace (0, -1, false, nullptr);
        env.deliverMessages();

        {
            WiringView view (env.context());
            view.setSize (1200, 800);
            const bool onDesktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

            if (onDesktop)
            {
                view.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                view.setVisible (true);
            }

            auto* canvas = view.getGraphPanel();
            canvas->setRackSpace (env.gig->getCurrentRackspace (false));
            auto* mm = juce::MessageManager::getInstance();

            Memory start;
            const auto t0 = std::chrono::steady_clock::now();
            auto tWarm = t0;
            int stuck = 0;

            std::printf ("wiring view %s, %d rackspaces%s, %d switches\n", onDesktop ? "on the desktop" : "off-screen",
                         numRackspaces, effect.fileOrIdentifier.isNotEmpty() ? " (with a VST2 EQ each)" : "", switches);

            for (int s = 1; s <= switches; ++s)
            {
                const int index = s % numRackspaces;
                env.gig->switchToRackspace (index, -1, false, nullptr);

                for (int b = 0; b < 2; ++b)
                    env.process (blockSize);

                // The view follows when the bus delivers the switch.
                auto* target = env.gig->getRackspace (index);
                const auto giveUp = juce::Time::getMillisecondCounter() + 2000;

                while (canvas->getRackSpace() != target && juce::Time::getMillisecondCounter() < giveUp)
                    mm->runDispatchLoopUntil (0);

                if (canvas->getRackSpace() != target)
                    ++stuck;

                if (s == warmUp)
                {
                    start = measure();
                    tWarm = std::chrono::steady_clock::now();
                    std::printf ("  after %6d switches: resident %8.2f MB  heap in use %8.2f MB  (baseline)\n", s, start.residentMB, start.heapMB);
                }
                else if (s % reportEvery == 0 || s == switches)
                {
                    const auto now = measure();
                    std::printf ("  after %6d switches: resident %8.2f MB  heap in use %8.2f MB\n", s, now.residentMB, now.heapMB);
                }

                std::fflush (stdout);
            }

            const auto end = measure();
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - tWarm).count();
            const int counted = switches - warmUp;

            std::printf ("  growth over the last %d switches: resident %+.2f MB, heap in use %+.2f MB (%.0f bytes per switch)  (goal: within 5 MB)\n",
                         counted, end.residentMB - start.residentMB, end.heapMB - start.heapMB,
                         (end.heapMB - start.heapMB) * 1024.0 * 1024.0 / counted);
            std::printf ("  %.3f ms per switch%s\n", seconds * 1000.0 / counted,
                         stuck > 0 ? (", " + juce::String (stuck) + " switches the view did not follow within 2 s").toRawUTF8() : "");

            canvas->setRackSpace (nullptr);
        }

        KorvaneNotificationSystem::setGlobalsBus (nullptr);
        env.broadcaster.removeActionListener (&bus);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    return 0;
}

// A widget's value road and its OSC, on a real rackspace with the three-band equaliser.
//
// 1. Learned controller: a widget bound to the equaliser's first parameter, in a link
//    group of 4 widgets each bound to another parameter, takes 20,000 controller values
//    on a thread of its own (as a MIDI input thread would, one per 0.2 ms) while the
//    message thread delivers the group's values; each call of handleMidiControlValue is
//    timed alone. Goal: p99 under 20 us.
// 2. Panel state: 200 widgets with handles and OSC on, in a rackspace that is active,
//    with the OSC server sending to a loopback client; sendOSCPanelState (the whole
//    state, queued for the sender thread) is timed 200 times on the message thread.
//    Goal: p99 under 5 ms.
// (The curve's two look-ups are kvbench_widgets.)
//
// Prints p50, p99 and max in microseconds. Options: --count <n> (default 20000).

#include "EqualiserRack.h"
#include "WidgetBenchFigures.h"
#include "OSCTestPeer.h"

#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "osc/OSCServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
using namespace widgetbench;
} // namespace

int main (int argc, char** argv)
{
    const int count = std::max (1, argument (argc, argv, "--count", 20000));
    juce::ScopedJuceInitialiser_GUI juce;

    kvtest::EngineTestEnvironment env;
    kvtest::EqualiserRack r (env);

    if (r.eqId == 0 || r.eq().getParameters().size() < 4)
    {
        std::printf ("the equaliser (/usr/lib/vst/3BandEQ-vst.so) did not load\n");
        return 1;
    }

    // 1. A learned controller on a linked, bound widget.
    std::vector<VantorWidget*> group;
    for (int p = 0; p < 4; ++p)
    {
        auto& w = r.addWidget (p);
        w.valueState().setLinkGroup ("bench");
        group.push_back (&w);
    }
    r.settle();

    std::vector<double> controller;
    controller.reserve ((size_t) count);
    std::atomic<bool> done { false };
    std::thread midi ([&]
    {
        for (int i = 0; i < count; ++i)
        {
            const auto x = (float) (i % 128) / 127.0f;
            const auto start = Clock::now();
            group[0]->handleMidiControlValue (x);
            controller.push_back (microseconds (Clock::now() - start));
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        done = true;
    });
    while (! done.load())
        pump (2);
    midi.join();
    r.settle();
    printFigures ("learned controller, link group of 4", controller, "us");

    int suppressed = 0;
    for (auto* w : group)
        suppressed += w->valueState().getLinkSuppressCount();
    std::printf ("suppress counts left after settling: %d\n", suppressed);

    // 2. The panel state of 200 handled widgets.
    kvtest::OSCTestPeer client;
    kvtest::OSCTestPeer probe;
    env.options.setValue (OptionKeys::OSCEnabled, true);
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, probe.getPort() + 1);
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    RuntimeFlags::oscEnabled = true;
    OSCServer::getInstance (env.context())->applySettings();

    for (int i = 0; i < 200; ++i)
    {
        auto& w = r.addWidget();
        w.binding().setHandle ("w" + juce::String (i));
        w.binding().setOSCEnabled (true);
        w.setCaption ("Widget " + juce::String (i));
        w.setValue ((float) i / 200.0f);
    }
    r.settle();
    pump (200);

    auto& view = kvtest::panelsOf (r.rack);
    std::vector<double> panelState;
    for (int i = 0; i < 200; ++i)
    {
        const auto start = Clock::now();
        view.sendOSCPanelState (false);
        panelState.push_back (microseconds (Clock::now() - start));
        pump (20);   // lets the sender thread empty its queue between rounds
    }
    printFigures ("panel state, 200 handled widgets", panelState, "us");

    const auto counters = OSCServer::getInstance (env.context())->getCounters();
    std::printf ("OSC entries sent %lld, dropped (queue full) %lld\n", (long long) counters.sent, (long long) counters.droppedQueueFull);
    OSCServer::deleteInstance();
    RuntimeFlags::oscEnabled = false;
    return 0;
}

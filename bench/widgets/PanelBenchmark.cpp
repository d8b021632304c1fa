// A rackspace's panels at the size of a big show, on a real rackspace with the
// three-band equaliser (run it under an X display: the meters are shown in a window).
//
// 1. Restore: the panel view reads 4 "RACKUNIT" elements (2U) holding 160 widgets of
//    every kind, each bound to an equaliser parameter, as the rackspace reader does;
//    timed --count times. Goal: under 100 ms.
// 2. Meters: 100 meters bound to the equaliser on panels in a window on screen poll
//    every 50 ms. The message thread's CPU time over --seconds of its loop, less the
//    same loop with the window hidden (no polling), per 50 ms tick. Goal: under 2 ms.
// 3. Variation switch: 160 bound widgets and two variations with different values;
//    switchToVariation between them timed --count times on the message thread
//    (every widget writes its parameter). Goal: p99 under 5 ms.
//
// Prints p50, p99 and max in milliseconds, and the meter figure per tick.

#include "EqualiserRack.h"
#include "engine/RackSpaceState.h"
#include "WidgetBenchFigures.h"
#include "IgnoreXErrors.h"
#include "base/WindowSystemPreparation.h"
#include "widgets/VantorMeter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
using namespace widgetbench;

/** The CPU time of the calling thread, in milliseconds. */
double threadCpuMilliseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

/** Fills the view with panels (2U) of widgets of the given types, bound to the
    equaliser's parameters in turn, laid out in rows. */
void fillPanels (kvtest::EqualiserRack& r, int panels, int perPanel, const std::vector<int>& types)
{
    auto& view = kvtest::panelsOf (r.rack);
    view.deleteAllPanels();
    const int numParameters = r.eq().getParameters().size();
    int n = 0;

    for (int p = 0; p < panels; ++p)
    {
        auto* panel = view.addPanel (11, 0);

        for (int i = 0; i < perPanel; ++i, ++n)
        {
            const int type = types[(size_t) n % types.size()];
            auto* w = panel->addWidget (VantorWidget::createWidget (&r.rack, type, 0, false));
            w->placement().setRelativeX (0.05 + 0.1 * (i % 10));
            w->placement().setRelativeY (0.125 + 0.25 * (i / 10 % 4));
            w->placement().setRelativeWidth (0.08);
            w->placement().setRelativeHeight (0.2);
            w->setMappedNode (r.eqId);
            w->setMappedParameter (n % numParameters);
            w->setValue ((float) (n % 10) / 10.0f);
        }

        panel->resized();
    }

    r.settle();
}
} // namespace

int main (int argc, char** argv)
{
    const int count = std::max (1, argument (argc, argv, "--count", 200));
    const int seconds = std::max (1, argument (argc, argv, "--seconds", 5));
    juce::ScopedJuceInitialiser_GUI juce;
    kvtest::ignoreXErrorsLikeTheApplication();
    prepareWindowSystemForBareServers();

    kvtest::EngineTestEnvironment env;
    kvtest::EqualiserRack r (env);

    if (r.eqId == 0 || r.eq().getParameters().size() < 3)
    {
        std::printf ("the equaliser (/usr/lib/vst/3BandEQ-vst.so) did not load\n");
        return 1;
    }

    auto& view = kvtest::panelsOf (r.rack);
    view.setSize (1200, 800);

    // 1. Restoring 4 panels of 160 widgets.
    fillPanels (r, 4, 40, { VantorWidget::knob, VantorWidget::slider, VantorWidget::button, VantorWidget::label,
                            VantorWidget::meter, VantorWidget::knob, VantorWidget::slider, VantorWidget::knob });
    juce::OwnedArray<juce::XmlElement> elements;
    for (int i = 0; i < view.getNumPanels(); ++i)
        elements.add (view.createPanelXml (i).release());

    std::vector<double> restore;
    for (int round = 0; round < std::min (count, 50); ++round)
    {
        view.deleteAllPanels();
        r.settle();
        const auto start = Clock::now();
        for (auto* e : elements)
            view.appendPanelFromXml (*e, r.rack.getState().getMidiAssignments(), r.rack.getState().getConsumedMidiEvents());
        restore.push_back (milliseconds (Clock::now() - start));
        r.settle();
    }
    int widgets = 0;
    view.forEachWidget ([&widgets] (VantorWidget*) { ++widgets; return false; });
    std::printf ("restored widgets per round: %d\n", widgets);
    printFigures ("restore 4 panels, 160 bound widgets", restore, "ms");

    // 2. 100 bound meters shown, polling.
    fillPanels (r, 4, 25, { VantorWidget::meter });
    view.setSize (1200, view.computeContentHeight (false));
    juce::DocumentWindow window ("Meters", juce::Colours::black, 0);
    window.setContentNonOwned (&view, true);
    window.setVisible (true);
    view.visibilityChanged();
    pump (500);

    auto loopCpu = [&]
    {
        const double before = threadCpuMilliseconds();
        pump (seconds * 1000);
        return threadCpuMilliseconds() - before;
    };

    int polling = 0;
    view.forEachWidget ([&polling] (VantorWidget* w)
    {
        if (auto* m = dynamic_cast<VantorMeter*> (w); m != nullptr && m->isPolling())
            ++polling;
        return false;
    });
    const double shown = loopCpu();

    window.setVisible (false);
    view.visibilityChanged();
    pump (200);
    const double hidden = loopCpu();
    const double ticks = seconds * 1000.0 / 50.0;
    std::printf ("meters polling while shown: %d\n", polling);
    std::printf ("%-52s %8.3f ms per 50 ms tick (shown %.1f ms, hidden %.1f ms over %d s)\n",
                 "message thread, 100 bound meters shown", (shown - hidden) / ticks, shown, hidden, seconds);
    window.clearContentComponent();

    // 3. A variation switch over 160 bound widgets.
    fillPanels (r, 4, 40, { VantorWidget::knob, VantorWidget::slider, VantorWidget::button, VantorWidget::knob });
    r.rack.variations().switchToVariation (0, false, false, nullptr);
    const int second = r.rack.variations().addVariation ("Second");
    view.forEachWidget ([] (VantorWidget* w) { w->setValue (1.0f - w->getValue()); return false; });
    r.rack.variations().switchToVariation (second, true, false, nullptr);
    r.settle();

    std::vector<double> switching;
    for (int i = 0; i < count; ++i)
    {
        const auto start = Clock::now();
        r.rack.variations().switchToVariation (i % 2 == 0 ? 0 : second, true, false, nullptr);
        switching.push_back (milliseconds (Clock::now() - start));
        r.settle();
        pump (1);
    }
    printFigures ("variation switch, 160 bound widgets", switching, "ms");
    return 0;
}

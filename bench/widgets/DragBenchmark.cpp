// One step of a mouse drag in panel edit mode, on a real rackspace with the three-band
// equaliser: 50 selected widgets (bound to its parameters) on two 2U panels move by the
// drag's distance so far, as each mouse-move event of the drag does; every step is
// timed alone on the message thread, the widgets' repaints included (the panels are in
// a window on screen). Goal: p99 under 8 ms.
//
// Prints p50, p99 and max in milliseconds. Options: --count <n> (default 500).

#include "EqualiserRack.h"
#include "IgnoreXErrors.h"
#include "WidgetBenchFigures.h"

int main (int argc, char** argv)
{
    using namespace widgetbench;
    const int count = std::max (1, argument (argc, argv, "--count", 500));
    juce::ScopedJuceInitialiser_GUI juce;
    kvtest::ignoreXErrorsLikeTheApplication();

    kvtest::EngineTestEnvironment env;
    kvtest::EqualiserRack r (env);

    if (r.eqId == 0)
    {
        std::printf ("the equaliser (/usr/lib/vst/3BandEQ-vst.so) did not load\n");
        return 1;
    }

    auto& view = kvtest::panelsOf (r.rack);
    view.deleteAllPanels();
    view.setSize (1400, 900);
    const int numParameters = r.eq().getParameters().size();

    for (int p = 0; p < 2; ++p)
    {
        auto* panel = view.addPanel (11, 0);

        for (int i = 0; i < 25; ++i)
        {
            auto* w = panel->addWidget (VantorWidget::createWidget (&r.rack, i % 2 == 0 ? VantorWidget::knob : VantorWidget::slider, 0, true));
            w->placement().setRelativeX (0.1 + 0.08 * (i % 10));
            w->placement().setRelativeY (0.2 + 0.3 * (i / 10));
            w->placement().setRelativeWidth (0.05);
            w->placement().setRelativeHeight (0.2);
            w->setMappedNode (r.eqId);
            w->setMappedParameter ((p * 25 + i) % numParameters);
        }

        panel->resized();
    }

    juce::DocumentWindow window ("Drag", juce::Colours::black, 0);
    window.setContentNonOwned (&view, true);
    window.setVisible (true);
    view.setEditMode (true);
    pump (300);

    bool first = true;
    view.forEachWidget ([&] (VantorWidget* w) { view.selectWidget (w, first); first = false; return false; });
    view.prepareForWidgetBoundsChange();

    std::vector<double> steps;

    for (int i = 0; i < count; ++i)
    {
        // Back and forth over 20 pixels, as a hand does.
        const int x = (i % 40) < 20 ? i % 20 : 20 - i % 20;
        const auto start = Clock::now();
        view.moveSelectedWidgets ({ x, x / 2 }, false);
        window.getPeer()->performAnyPendingRepaintsNow();
        steps.push_back (milliseconds (Clock::now() - start));
    }

    printFigures ("drag step, 50 selected widgets", steps, "ms");
    window.clearContentComponent();
    return 0;
}

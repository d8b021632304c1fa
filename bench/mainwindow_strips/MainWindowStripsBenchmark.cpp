// The channel strips' share of the message thread.
//
// 1. Tick: a main window over an engine with 32 input and 32 output channels, the
//    strips expanded. Each 50 ms tick hands the strips 64 levels (moving, some above
//    the lamp threshold, a few above the overload); the figure is the time of the
//    main panel's level update (meters and lamps), and separately the time of
//    painting the strip panel once afterwards. Goal: the update's p99 under 2 ms.
//
// 2. Switch: two rackspaces of 100 knobs each. The time from the switch until the
//    front view shows the new rackspace's panels and the strips are bound to its
//    blocks, the message loop running in between ("MSG_RACK_SPACE_SWITCHED" is
//    delivered through it). Goal: under 30 ms.
//
// Options: --ticks <n>, --switches <n>. The machine's load average is printed with
// the figures.

#include "../../tests/mainwindow/MainWindowTestHost.h"
#include "../support/AudioThreadBench.h"

#include "base/WindowSystemPreparation.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "mainwindow/BottomPanelControls.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

void report (const char* what, const std::vector<double>& micros)
{
    std::printf ("%-28s n=%5zu  p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", what, micros.size(),
                 bench::percentile (micros, 0.5), bench::percentile (micros, 0.99), bench::maxOf (micros));
}

double microsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

void fillWithKnobs (RackSpace& rackspace, int count)
{
    auto& view = kvtest::panelsOf (rackspace);
    auto* panel = view.getPanel (0);
    for (int i = 0; i < count; ++i)
    {
        auto* w = panel->addWidget (VantorWidget::createWidget (&rackspace, VantorWidget::knob, i % 4, false));
        w->placement().setRelativeX (0.02 + 0.095 * (i % 10));
        w->placement().setRelativeY (0.02 + 0.095 * (i / 10));
        w->placement().setRelativeWidth (0.08);
        w->placement().setRelativeHeight (0.08);
    }
    panel->resized();
}

void measureTicks (int ticks)
{
    kvtest::MainWindowTestHost host (32, 32);
    auto& gig = *host.env.gig;
    gig.switchToRackspace (gig.addNewRackspace ("Strips", true), 0, false, nullptr);

    MainWindow window (host);
    window.setSize (1600, 900);
    window.setVisible (true);
    auto& panel = *window.getMainPanel();
    panel.setBottomCollapsed (false);
    panel.rebuildChannelStrips();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    juce::Array<float> ins, outs;
    std::vector<double> updates, paints;
    auto& strips = panel.getBottomControls();
    juce::Image canvas (juce::Image::ARGB, juce::jmax (1, strips.getWidth()), juce::jmax (1, strips.getHeight()), true);

    for (int t = 0; t < ticks; ++t)
    {
        ins.clearQuick();
        outs.clearQuick();
        for (int c = 0; c < 32; ++c)
        {
            const float phase = (float) (t + c * 7) * 0.05f;
            ins.add (0.5f + 0.45f * std::sin (phase));
            outs.add (0.5f + 0.45f * std::cos (phase));
        }

        const auto start = Clock::now();
        panel.updateMeters (outs, ins);
        updates.push_back (microsSince (start));

        const auto paintStart = Clock::now();
        {
            juce::Graphics g (canvas);
            strips.paintEntireComponent (g, false);
        }
        paints.push_back (microsSince (paintStart));

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    std::printf ("Tick, 32 + 32 strips, load average %.2f\n", bench::loadAverage());
    report ("level update (meters, lamps)", updates);
    report ("strip panel paint", paints);
}

void measureSwitches (int switches)
{
    kvtest::MainWindowTestHost host (32, 32);
    auto& gig = *host.env.gig;
    for (auto* name : { "First", "Second" })
        fillWithKnobs (*gig.getRackspace (gig.addNewRackspace (name, true)), 100);
    gig.switchToRackspace (0, 0, false, nullptr);

    MainWindow window (host);
    window.setSize (1600, 900);
    window.setVisible (true);
    auto& panel = *window.getMainPanel();
    panel.setBottomCollapsed (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::vector<double> times;
    int missed = 0;

    for (int s = 0; s < switches; ++s)
    {
        const int target = (s + 1) % 2;
        auto* rackspace = gig.getRackspace (target);
        auto shown = [&]
        {
            return panel.getRightPane().getFrontView().getShownView() == rackspace->getState().getPanelView()
                   && panel.getBottomControls().getBoundRackspace() == rackspace;
        };

        const auto start = Clock::now();
        gig.switchToRackspace (target, 0, false, nullptr);
        while (! shown() && microsSince (start) < 2.0e6)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (shown())
            times.push_back (microsSince (start));
        else
            ++missed;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    std::printf ("Switch, 100 knobs per rackspace, load average %.2f%s\n", bench::loadAverage(),
                 missed > 0 ? (" (" + juce::String (missed) + " never shown within 2 s)").toRawUTF8() : "");
    report ("switch to panels and strips", times);
}
} // namespace

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    prepareWindowSystemForBareServers();
    juce::ScopedJuceInitialiser_GUI gui;
    int ticks = 2000, switches = 200;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--ticks" && i + 1 < argc)
            ticks = juce::String (argv[++i]).getIntValue();
        else if (arg == "--switches" && i + 1 < argc)
            switches = juce::String (argv[++i]).getIntValue();
    }

    measureTicks (ticks);
    measureSwitches (switches);
    return 0;
}

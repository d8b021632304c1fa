// Prints the look-and-feel's start-up, first-use, repaint and memory figures.
//
//   kvbench_lookandfeel [repaints]
//
// Goals: catalogue built in under 150 ms; a knob style's first use under 50 ms; a
// full repaint of the panel area with a p99 under 10 ms.

#include "ui/DefaultLookAndFeel.h"
#include "ui/WidgetArtwork.h"
#include "ui/WidgetStyleCatalogue.h"

#include "WidgetLookDoubles.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The CPU time of this thread: on a busy machine it shows the work apart from waiting.
double cpuMs (clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

// The machine's load over the last minute: figures taken on a busy machine say so.
double loadAverage()
{
    double load[1] {};
    return getloadavg (load, 1) == 1 ? load[0] : 0.0;
}

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::min ((double) values.size() - 1.0, std::ceil (p / 100.0 * (double) values.size()) - 1.0);
    return values[index];
}

// Resident memory of this process in megabytes.
double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

// Four panels of 1920 x 270, each with 24 knobs with rings, 8 sliders and 8 buttons.
class PanelArea : public juce::Component
{
public:
    explicit PanelArea (DefaultLookAndFeel& lf_) : lf (lf_)
    {
        for (int panel = 0; panel < 4; ++panel)
        {
            for (int i = 0; i < 24; ++i)
            {
                const int style = (panel * 24 + i) % 26;
                auto* knob = knobs.add (new kvtest::FakeSliderWidget (WidgetLook::knob, style));
                knob->look.displayRange = 2;
                knob->look.backPlateVisible = i % 3 == 0;
                knob->look.backPlate = i % 4;
                knob->slider.setValue ((double) ((i * 7) % 10) / 9.0, juce::dontSendNotification);
                const bool drawbar = style >= 10 && style <= 12;
                knob->setBounds (50 + (i % 12) * 76 + (drawbar ? 24 : 0), panel * 270 + 10 + (i / 12) * 120, drawbar ? 24 : 72, drawbar ? 110 : 72);
                addAndMakeVisible (knob);
            }
            for (int i = 0; i < 8; ++i)
            {
                auto* slider = sliders.add (new kvtest::FakeSliderWidget (WidgetLook::slider, 1 + (i % 10)));
                slider->look.displayRange = 2;
                slider->slider.setValue ((double) i / 7.0, juce::dontSendNotification);
                slider->setBounds (980 + i * 50, panel * 270 + 15, 40, 230);
                addAndMakeVisible (slider);
            }
            for (int i = 0; i < 8; ++i)
            {
                auto* button = buttons.add (new kvtest::FakeButtonWidget (lf, (panel * 8 + i) % 21));
                button->button.setToggleState (i % 2 == 0, juce::dontSendNotification);
                button->setBounds (1400 + (i % 4) * 110, panel * 270 + 20 + (i / 4) * 120, 90, 90);
                addAndMakeVisible (button);
            }
        }
    }

    void paint (juce::Graphics& g) override
    {
        for (int panel = 0; panel < 4; ++panel)
        {
            RackUnitLook look;
            look.width = getWidth();
            look.height = 270;
            look.style = panel * 3;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, panel * 270);
            lf.drawRackUnit (g, look);
        }
    }

    DefaultLookAndFeel& lf;
    juce::OwnedArray<kvtest::FakeSliderWidget> knobs, sliders;
    juce::OwnedArray<kvtest::FakeButtonWidget> buttons;
};

} // namespace

int main (int argc, char** argv)
{
    const int repaints = argc > 1 ? juce::jmax (10, std::atoi (argv[1])) : 300;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    {

        const double memoryAtStart = residentMegabytes();
        // Start-up: the first look-and-feel of the process builds the catalogue. JUCE's
        // desktop (made when a look-and-feel is installed) is up before, as in the program.
        juce::Desktop::getInstance();
        const double buildStart = nowMs(), buildCpuStart = cpuMs(), allCpuStart = cpuMs (CLOCK_PROCESS_CPUTIME_ID);
        auto& lf = kvtest::catalogueLookAndFeel();
        const double buildMs = nowMs() - buildStart, buildCpu = cpuMs() - buildCpuStart;
        const double allCpu = cpuMs (CLOCK_PROCESS_CPUTIME_ID) - allCpuStart;
        const double memoryAfterCatalogue = residentMegabytes();
        std::printf ("load average %.1f on %d cores\n", loadAverage(), juce::SystemStats::getNumCpus());
        std::printf ("catalogue build at start-up: %.1f ms (%.1f ms of CPU on this thread, %.1f ms on all) (goal under 150 ms), resident memory %.0f MB -> %.0f MB\n",
                     buildMs, buildCpu, allCpu, memoryAtStart, memoryAfterCatalogue);

        // First use of each knob style as drawing meets it: the strip is allocated and
        // the frame shown is painted (style 21 shares style 4's strip).
        std::vector<double> firstUse;
        double slowest = 0.0;
        int slowestStyle = -1;
        for (int style = 0; style < lf.knobImages.size(); ++style)
        {
            if (lf.knobImages.isMade (style))
                continue;
            WidgetLook look;
            look.kind = WidgetLook::knob;
            look.styleIndex = style;
            look.width = look.height = 80;
            juce::Image target (juce::Image::ARGB, 80, 80, true);
            juce::Graphics g (target);
            const double start = nowMs();
            lf.drawKnob (g, 0, 0, 80, 80, 0.5, 0.5, look);
            const double ms = nowMs() - start;
            firstUse.push_back (ms);
            if (ms > slowest)
            {
                slowest = ms;
                slowestStyle = style;
            }
        }
        std::printf ("first use of a knob style, drawn once (%d styles): p50 %.2f ms, p99 %.2f ms, slowest %.2f ms (style %d) (goal under 50 ms)\n",
                     (int) firstUse.size(), percentile (firstUse, 50), percentile (firstUse, 99), slowest, slowestStyle);
        std::printf ("resident memory after drawing every style once: %.0f MB\n", residentMegabytes());

        // Every frame of every strip (what a panel of every style swept end to end needs).
        std::vector<double> wholeStrip;
        for (int style = 0; style < lf.knobImages.size(); ++style)
        {
            const double start = nowMs();
            lf.knobImages.get (style);
            wholeStrip.push_back (nowMs() - start);
        }
        std::printf ("painting the rest of every strip: p50 %.1f ms, slowest %.1f ms per style\n",
                     percentile (wholeStrip, 50), percentile (wholeStrip, 100));
        std::printf ("resident memory with every frame of every style painted: %.0f MB\n", residentMegabytes());

        // Full repaints of the panel area on the software renderer, into an opaque
        // picture as a window's (without alpha, as the window system gives an opaque
        // window).
        PanelArea area (lf);
        area.setBounds (0, 0, 1920, 1080);
        juce::Image frame (juce::Image::RGB, 1920, 1080, true, juce::SoftwareImageType());
        std::vector<double> times, cpuTimes;
        for (int i = 0; i < repaints + 10; ++i)
        {
            const double start = nowMs(), cpuStart = cpuMs();
            {
                juce::Graphics g (frame);
                area.paintEntireComponent (g, false);
            }
            if (i >= 10)   // the first repaints warm the caches
            {
                times.push_back (nowMs() - start);
                cpuTimes.push_back (cpuMs() - cpuStart);
            }
        }
        std::printf ("full repaint, 1920 x 1080, 96 knobs with rings, 32 sliders, 32 buttons (%d repaints): p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal p99 under 10 ms)\n",
                     repaints, percentile (times, 50), percentile (times, 99), percentile (times, 100));
        std::printf ("  CPU time of a repaint: p50 %.2f ms, p99 %.2f ms\n", percentile (cpuTimes, 50), percentile (cpuTimes, 99));

        // The share of the four panel backgrounds alone.
        std::vector<double> backgrounds;
        for (int i = 0; i < repaints; ++i)
        {
            const double start = nowMs();
            {
                juce::Graphics g (frame);
                area.paint (g);
            }
            backgrounds.push_back (nowMs() - start);
        }
        std::printf ("  of which the four panel backgrounds: p50 %.2f ms, p99 %.2f ms\n",
                     percentile (backgrounds, 50), percentile (backgrounds, 99));
        std::printf ("resident memory at the end: %.0f MB\n", residentMegabytes());
    }
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}

// Pictures of panels as the performer sees them: one panel per widget kind with every
// style of that kind, in performance and in edit mode, plus panels of 1U to 4U in the
// panel styles and a panel of the global rackspace. They go to the build tree's
// screenshots/ folder; the checks are that every widget drew something of its own.
#include "EqualiserRack.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "engine/GlobalRackspace.h"
#include "widgets/VantorKnob.h"

#include <gtest/gtest.h>

namespace
{
    struct PanelScreenshots : ::testing::Test
    {
        kvtest::EngineTestEnvironment env;
        kvtest::EqualiserRack r { env };

        void SetUp() override
        {
            kvtest::catalogueLookAndFeel();
            view().deleteAllPanels();
            view().setSize (1400, 800);
        }

        RackView& view()   { return kvtest::panelsOf (r.rack); }

        /** A panel of the size holding every style of the kind, in rows, with values
            spread over the range. */
        RackUnit& panelOfKind (int type, int numStyles, int size)
        {
            auto& panel = *view().addPanel (size, 3);
            const int perRow = juce::jmin (numStyles, 13);
            const int rows = (numStyles + perRow - 1) / perRow;

            for (int s = 0; s < numStyles; ++s)
            {
                auto* w = panel.addWidget (VantorWidget::createWidget (&r.rack, type, s, false));
                const int width = w->getWidth(), height = w->getHeight();
                w->relativeWidth = juce::jmin (0.9 / perRow, (double) width / 1310.0);
                w->relativeHeight = juce::jmin (0.9 / rows, (double) height / (panel.getHeight() - 8.0));
                w->relativeX = (0.5 + s % perRow) / perRow;
                w->relativeY = (0.5 + s / perRow) / rows;
                w->setCaption (VantorWidget::getTypeName (type) + " " + juce::String (s));
                w->setWidgetValue ((float) (s % 5) / 4.0f, true);
            }

            panel.resized();
            return panel;
        }

        /** How many widgets of the panel differ from the bare panel under them. */
        static int widgetsDrawn (RackUnit& panel, const juce::Image& withWidgets)
        {
            int drawn = 0;
            for (int i = 0; i < panel.getNumWidgets(); ++i)
            {
                auto* w = panel.getWidget (i);
                auto bare = kvtest::render (w->getWidth(), w->getHeight(), [&] (juce::Graphics& g)
                {
                    g.setOrigin (-w->getX(), -w->getY());
                    panel.paint (g);
                });
                auto shown = withWidgets.getClippedImage (w->getBounds());
                bool differs = false;
                for (int y = 0; y < shown.getHeight() && ! differs; y += 2)
                    for (int x = 0; x < shown.getWidth() && ! differs; x += 2)
                        differs = shown.getPixelAt (x, y) != bare.getPixelAt (x, y);
                drawn += differs ? 1 : 0;
            }
            return drawn;
        }
    };
}

TEST_F (PanelScreenshots, EveryStyleOfEveryKindInPerformanceAndEditMode)
{
    struct Kind { int type, styles, size; const char* name; };
    const Kind kinds[] = {
        { VantorWidget::knob, 26, 13, "knobs" }, { VantorWidget::slider, 11, 12, "sliders" },
        { VantorWidget::button, 21, 12, "buttons" }, { VantorWidget::label, 3, 10, "labels" },
        { VantorWidget::meter, 2, 10, "meters" }, { VantorWidget::group, 2, 10, "groups" },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        view().deleteAllPanels();
        auto& panel = panelOfKind (kind.type, kind.styles, kind.size);

        for (bool editing : { false, true })
        {
            view().setEditMode (editing);
            auto image = panel.createComponentSnapshot (panel.getLocalBounds());
            kvtest::saveScreenshot (image, juce::String ("panel-") + kind.name + (editing ? "-edit" : ""));
            EXPECT_EQ (widgetsDrawn (panel, image), kind.styles);
        }
    }
}

TEST_F (PanelScreenshots, PanelSizesAndStylesAndTheGlobalRackspace)
{
    for (int size = 10; size <= 13; ++size)
        view().addPanel (size, (size - 10) * 3);

    view().addPanel (10, 1024);
    view().resized();
    auto image = view().createComponentSnapshot (view().getLocalBounds());
    kvtest::saveScreenshot (image, "panel-view-sizes");
    EXPECT_EQ (view().getPanel (3)->getHeight(), 700);

    GlobalRackspace global;
    auto& globalView = kvtest::panelsOf (global);
    globalView.setSize (1400, 400);
    globalView.resized();
    auto* w = globalView.getPanel (0)->addWidget (VantorWidget::createWidget (&global, VantorWidget::knob, 5, false));
    w->relativeX = 0.5;
    w->relativeY = 0.5;
    w->relativeWidth = 0.08;
    w->relativeHeight = 0.7;
    globalView.getPanel (0)->resized();
    kvtest::saveScreenshot (globalView.createComponentSnapshot (globalView.getPanel (0)->getBounds()), "panel-global");
}

// Pictures of panels as the performer sees them: one panel per widget kind with every
// style of that kind, in performance and in edit mode, plus panels of 1U to 4U in the
// panel styles and a panel of the global rackspace. They go to the build tree's
// screenshots/ folder; the checks are that every widget drew something of its own.
// Edit mode's own parts: the add-panel strip, the resize frames of a selection, and a
// label's value entry.
#include "EqualiserRack.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "engine/GlobalRackspace.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"
#include "ui/DblMidiLabelWithDialpad.h"
#include "MessagePump.h"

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
                w->placement().setRelativeWidth (juce::jmin (0.9 / perRow, (double) width / 1310.0));
                w->placement().setRelativeHeight (juce::jmin (0.9 / rows, (double) height / (panel.getHeight() - 8.0)));
                w->placement().setRelativeX ((0.5 + s % perRow) / perRow);
                w->placement().setRelativeY ((0.5 + s / perRow) / rows);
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

    GlobalRackspace global (env.context());
    auto& globalView = kvtest::panelsOf (global);
    globalView.setSize (1400, 400);
    globalView.resized();
    auto* w = globalView.getPanel (0)->addWidget (VantorWidget::createWidget (&global, VantorWidget::knob, 5, false));
    w->placement().setRelativeX (0.5);
    w->placement().setRelativeY (0.5);
    w->placement().setRelativeWidth (0.08);
    w->placement().setRelativeHeight (0.7);
    globalView.getPanel (0)->resized();
    kvtest::saveScreenshot (globalView.createComponentSnapshot (globalView.getPanel (0)->getBounds()), "panel-global");
}

TEST_F (PanelScreenshots, TheRailsBesideThePanelsAreTheRailTileOnBlackOrTheWindowsBackground)
{
    view().addPanel (10, 3);
    view().setSize (800, 600);
    view().resized();
    const auto rail = RackView::getRailImage();
    ASSERT_TRUE (rail.isValid());
    EXPECT_EQ (rail.getWidth(), 42);
    EXPECT_EQ (rail.getHeight(), 42);

    auto image = view().createComponentSnapshot (view().getLocalBounds());
    kvtest::saveScreenshot (image, "panel-view-rails");

    // Below the panel: the tile repeated down both rails, from the left edge and up to
    // the right one; black between them.
    const int below = view().getPanel (0)->getBottom() + 5;
    const int row = below + 42 - below % 42;   // a row where a tile starts
    for (int y = row; y < row + 42; y += 7)
        for (int x = 0; x < 42; x += 7)
        {
            EXPECT_EQ (image.getPixelAt (x, y), rail.getPixelAt (x, y % 42)) << "left rail at " << x << ", " << y;
            EXPECT_EQ (image.getPixelAt (800 - 42 + x, y), rail.getPixelAt (x, y % 42)) << "right rail at " << x << ", " << y;
        }
    EXPECT_EQ (image.getPixelAt (400, below), juce::Colour (juce::Colours::black));

    // While the global rackspace is edited the view shows the window's background.
    env.gig->globalRackspaceSelected = true;
    auto global = view().createComponentSnapshot (view().getLocalBounds());
    env.gig->globalRackspaceSelected = false;
    EXPECT_EQ (global.getPixelAt (400, below), view().getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

TEST_F (PanelScreenshots, TheAddPanelStripAndASelectionWithItsResizeFrames)
{
    auto& panel = panelOfKind (VantorWidget::knob, 6, 11);
    view().setEditMode (true);
    view().setSize (1400, view().computeContentHeight (true) + 1);
    auto* first = panel.getWidget (1);
    auto* second = panel.getWidget (3);
    view().selectWidget (first, true);
    view().selectWidget (second, false);

    auto image = view().createComponentSnapshot (view().getLocalBounds());
    kvtest::saveScreenshot (image, "panel-edit-selection");

    // The frames' corner squares are drawn in white smoke on the selected widgets only.
    const juce::Colour smoke (0xfff5f5f5);
    auto corner = [&] (VantorWidget* w) { return image.getPixelAt (panel.getX() + w->getX() + 1, panel.getY() + w->getY() + 1); };
    EXPECT_EQ (corner (first), smoke);
    EXPECT_EQ (corner (second), smoke);
    EXPECT_NE (corner (panel.getWidget (2)), smoke);

    // The strip sits above the panel with its button in the middle.
    auto& strip = view().getAddPanelControl();
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 1400, RackView::addPanelHeight));
    EXPECT_EQ (strip.getButton().getBounds(), juce::Rectangle<int> (1400 / 2 - 49, 7, 98, 24));
    EXPECT_EQ (panel.getY(), RackView::addPanelHeight + 1);

    // Choosing "New 3U panel" adds one below and selects it; leaving edit mode hides the
    // strip and the frames.
    strip.addPanelOfSize (12);
    ASSERT_EQ (view().getNumPanels(), 2);
    EXPECT_EQ (view().getPanel (1)->getSizeCode(), 12);
    EXPECT_EQ (view().getCurrentPanel(), view().getPanel (1));
    view().setEditMode (false);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_FALSE (first->areResizeFramesShown());
}

TEST_F (PanelScreenshots, ALoadedPanelFileThatCannotBeReadLeavesNoPanel)
{
    view().addPanel (11, 0);
    view().setEditMode (true);
    auto& strip = view().getAddPanelControl();

    const auto broken = juce::File::createTempFile (".kvpanel");
    broken.replaceWithText ("<NOT_A_PANEL/>");
    EXPECT_TRUE (strip.loadPanelFile (broken).failed());
    EXPECT_EQ (view().getNumPanels(), 1);

    // A good file: a 3U panel with a knob comes in as a 1U panel that takes the file's size.
    RackView other (&r.rack);
    other.setSize (1400, 800);
    auto* source = other.addPanel (12, 2);
    auto* knob = source->addWidget (VantorWidget::createWidget (&r.rack, VantorWidget::knob, 0, false));
    knob->placement().setRelativeX (0.5);
    knob->placement().setRelativeY (0.5);
    knob->placement().setRelativeWidth (0.2);
    knob->placement().setRelativeHeight (0.2);
    const auto good = juce::File::createTempFile (".kvpanel");
    ASSERT_TRUE (source->saveDocument (good).wasOk());
    EXPECT_TRUE (strip.loadPanelFile (good).wasOk());
    ASSERT_EQ (view().getNumPanels(), 2);
    EXPECT_EQ (view().getPanel (1)->getSizeCode(), 12);
    ASSERT_EQ (view().getPanel (1)->getNumWidgets(), 1);
    EXPECT_TRUE (view().getPanel (1)->getWidget (0)->isInEditMode());
    broken.deleteFile();
    good.deleteFile();
}

TEST_F (PanelScreenshots, ABoundLabelsValueEntryShowsAndSetsItsParameter)
{
    auto& panel = *view().addPanel (11, 0);
    auto* label = dynamic_cast<VantorLabel*> (panel.addWidget (VantorWidget::createWidget (&r.rack, VantorWidget::label, 0, false)));
    ASSERT_NE (label, nullptr);
    label->placement().setRelativeX (0.5);
    label->placement().setRelativeY (0.5);
    label->placement().setRelativeWidth (0.2);
    label->placement().setRelativeHeight (0.2);
    panel.resized();

    auto findEntry = []() -> KVTouchKeypad::DblMidiLabelWithDialpad*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* entry = dynamic_cast<KVTouchKeypad::DblMidiLabelWithDialpad*> (child))
                        return entry;
        return nullptr;
    };

    // Unbound, or locked (as a new label is): nothing opens.
    label->setIgnoresMouse (false);
    label->showValueEntry();
    EXPECT_EQ (findEntry(), nullptr);

    label->setMappedNode (r.eqId);
    label->setMappedParameter (1);
    label->setIgnoresMouse (true);
    label->showValueEntry();
    EXPECT_EQ (findEntry(), nullptr) << "a locked label";

    label->setIgnoresMouse (false);
    r.parameter (1).setValueNotifyingHost (0.25f);
    juce::DocumentWindow window ("Labels", juce::Colours::black, 0);
    window.setContentNonOwned (&view(), true);
    window.setVisible (true);
    label->showValueEntry();
    kvtest::pump (100);
    auto* entry = findEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getName(), "fTouchEditLabel");
    EXPECT_EQ (entry->getText(), "25.0");
    kvtest::saveScreenshot (entry->getParentComponent()->createComponentSnapshot (entry->getParentComponent()->getLocalBounds()),
                            "label-value-entry");

    entry->applyKeypadEntry ("80", true);
    r.settle();
    EXPECT_NEAR (r.parameter (1).getValue(), 0.8f, 0.001f) << "the entry goes through the (linear) scale curve";

    if (auto* box = dynamic_cast<juce::CallOutBox*> (entry->getParentComponent()))
        box->dismiss();
    kvtest::pump (100);
    window.clearContentComponent();
}

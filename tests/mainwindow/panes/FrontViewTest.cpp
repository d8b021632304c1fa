// The front view in a main panel over a real engine: the global rackspace's panels
// below the front panels with their height rule, the bar and its arrow, the global
// rackspace shown in front, views deleted with their rackspaces, the properties page
// that fits the selection in edit mode, and wheel scrolling over the controls.

#include "../../engine/EngineTestEnvironment.h"
#include "../../ui/UiTestSupport.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/panes/FrontView.h"
#include "mainwindow/panes/MultiWidgetPropertiesPanel.h"
#include "mainwindow/panes/RightPane.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/SliderWithExtraControl.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;

TEST (FrontViewHeights, TheGlobalPanelsGetTheirHeightOrAtLeastHalf)
{
    struct Case { int available, front, global, expected; };
    const Case cases[] = {
        { 600, 100, 200, 200 },     // room enough: the whole global height
        { 600, 500, 100, 100 },     // exactly the room left
        { 600, 450, 400, 300 },     // too little room: half the height
        { 600, 600, 400, 300 },     // front panels fill the view
        { 600, 900, 200, 200 },     // front panels overflow; short global panels keep their own height
        { 600, 0, 1000, 600 },      // no front panels: all of it
        { 601, 700, 1000, 300 },    // halves are whole pixels
        { 600, 100, 0, 0 },         // an empty global rackspace
    };

    for (auto& c : cases)
        EXPECT_EQ (FrontView::computeGlobalHeight (c.available, c.front, c.global), c.expected)
            << c.available << " " << c.front << " " << c.global;
}

struct FrontViewFixture : public ::testing::Test
{
    kvtest::EngineTestEnvironment env { 48000.0, 256, 2, 2 };
    std::unique_ptr<MainPanel> panel;

    FrontViewFixture()
    {
        auto& g = *env.gig;
        g.switchToRackspace (g.addNewRackspace ("Piano", true), 0, false, nullptr);
        g.recreateGlobalRackspace (-1);
        addKnob (*g.getGlobalRackspace());

        panel = std::make_unique<MainPanel> (env.context());
        panel->setSize (1280, 800);
        front().refresh();
        pump (30);
    }

    ~FrontViewFixture() override   { panel.reset(); }

    FrontView& front()   { return panel->getRightPane().getFrontViewTab(); }

    static VantorWidget* addKnob (RackSpace& r, double x = 0.4, int type = VantorWidget::knob)
    {
        auto* w = kvtest::panelsOf (r).getPanel (0)->addWidget (VantorWidget::createWidget (&r, type, 2, false));
        w->placement().setRelativeX (x);
        w->placement().setRelativeY (0.1);
        w->placement().setRelativeWidth (0.1);
        w->placement().setRelativeHeight (0.8);
        return w;
    }

    RackView* viewOf (RackSpace* r)   { return r != nullptr ? dynamic_cast<RackView*> (r->getState().getPanelView()) : nullptr; }
};

TEST_F (FrontViewFixture, TheBarTogglesTheGlobalPanelsBelowTheFrontPanels)
{
    auto& g = *env.gig;
    auto& bar = front().getGlobalButton();
    auto& global = front().getGlobalViewport();
    EXPECT_EQ (front().getFrontViewport().getShownView(), viewOf (g.getCurrentRackspace (false)));
    EXPECT_FALSE (front().isGlobalPanelShown());
    EXPECT_EQ (bar.getBottom(), front().getHeight());
    EXPECT_TRUE (front().getArrow().flipped) << "pointing up while hidden";
    kvtest::saveScreenshot (front(), "frontview-front-only");

    bar.triggerClick();
    pump (30);
    ASSERT_TRUE (front().isGlobalPanelShown());
    EXPECT_TRUE (panel->isGlobalPanelAreaShowing());
    EXPECT_EQ (global.getViewedComponent(), viewOf (g.getGlobalRackspace()));
    EXPECT_FALSE (front().getArrow().flipped);
    EXPECT_EQ (global.getBottom(), front().getHeight());
    EXPECT_EQ (bar.getBottom(), global.getY());
    EXPECT_EQ (front().getFrontViewport().getBottom(), bar.getY());
    const int available = front().getHeight() - FrontView::buttonHeight;
    EXPECT_EQ (global.getHeight(),
               FrontView::computeGlobalHeight (available, viewOf (g.getCurrentRackspace (false))->computeContentHeight (false),
                                               viewOf (g.getGlobalRackspace())->computeContentHeight (false)));
    EXPECT_EQ (front().getArrow().getBounds().getCentreY(), bar.getBounds().getCentreY());
    kvtest::saveScreenshot (front(), "frontview-front-and-global");

    // The global rackspace selected: it shows in front, the area below and the bar go;
    // deselected, the global panels come back below as the performer had them.
    panel->setGlobalRackspaceToggle (true);
    front().refresh();
    EXPECT_EQ (front().getFrontViewport().getShownView(), viewOf (g.getGlobalRackspace()));
    EXPECT_FALSE (front().isGlobalPanelShown());
    EXPECT_FALSE (bar.isVisible());
    EXPECT_FALSE (front().getArrow().isVisible());
    EXPECT_TRUE (front().isGlobalPanelWanted());

    panel->setGlobalRackspaceToggle (false);
    front().refresh();
    EXPECT_EQ (front().getFrontViewport().getShownView(), viewOf (g.getCurrentRackspace (false)));
    EXPECT_TRUE (front().isGlobalPanelShown());
    EXPECT_TRUE (bar.isVisible());

    // Edit mode: the bar moves out of sight, the front viewport takes the view above
    // the properties area.
    front().setEditMode (true);
    EXPECT_FALSE (front().isGlobalPanelShown());
    EXPECT_LT (bar.getBottom(), 0);
    EXPECT_TRUE (front().isPropertiesAreaShown());
    EXPECT_EQ (front().getFrontViewport().getHeight(), front().getHeight() - FrontView::propertiesHeight);
    front().setEditMode (false);
    EXPECT_TRUE (front().isGlobalPanelShown());

    panel->toggleGlobalRackspacePanels();
    EXPECT_FALSE (front().isGlobalPanelShown());
    EXPECT_TRUE (front().getArrow().flipped);
}

TEST_F (FrontViewFixture, ADeletedRackspacesViewIsNeverKept)
{
    auto& g = *env.gig;
    front().toggleGlobalRackspacePanels();
    ASSERT_TRUE (front().isGlobalPanelShown());

    // The global rackspace replaced (an import does that) while its panels show.
    const juce::Component* oldGlobalView = viewOf (g.getGlobalRackspace());
    g.recreateGlobalRackspace (-1);
    EXPECT_NE (front().getGlobalViewport().getViewedComponent(), oldGlobalView);
    front().resized();
    front().repaint();
    pump (30);
    front().refresh();
    EXPECT_EQ (front().getGlobalViewport().getViewedComponent(), viewOf (g.getGlobalRackspace()))
        << "the performer's choice holds for the new global rackspace";

    // The rackspace in front deleted: the front viewport lets go of its view at once.
    const int doomed = g.addNewRackspace ("Doomed", true);
    g.switchToRackspace (doomed, 0, false, nullptr);
    front().refresh();
    const juce::Component* doomedView = viewOf (g.getRackspace (doomed));
    ASSERT_EQ (front().getFrontViewport().getShownView(), doomedView);
    g.deleteRackspace (doomed);
    EXPECT_NE (front().getFrontViewport().getViewedComponent(), doomedView);
    front().resized();
    pump (150);
    EXPECT_EQ (front().getFrontViewport().getShownView(), viewOf (g.getCurrentRackspace (false)));
}

TEST_F (FrontViewFixture, TheSelectionPicksThePropertiesPageAndTheAlignmentButtons)
{
    auto& piano = *env.gig->getCurrentRackspace (false);
    auto& view = *viewOf (&piano);
    auto* k1 = addKnob (piano, 0.1);
    auto* k2 = addKnob (piano, 0.3);
    auto* k3 = addKnob (piano, 0.5);
    auto* s1 = addKnob (piano, 0.7, VantorWidget::slider);
    view.getPanel (0)->resized();
    panel->getRightPane().toggleEditMode();
    pump (30);
    ASSERT_TRUE (front().isPropertiesAreaShown());
    auto& page = front().getMultiWidgetPanel();
    using Op = MultiWidgetPropertiesPanel;

    struct Case
    {
        const char* what;
        std::vector<VantorWidget*> selection;
        bool panelSelected;
        int page;
        bool align, same, distribute;
        const char* screenshot;
    };
    const Case cases[] = {
        { "nothing", {}, false, 0, false, false, false, "frontview-edit-rackspace-page" },
        { "a panel", {}, true, 2, false, false, false, "frontview-edit-panel-page" },
        { "one widget", { k1 }, true, 1, false, false, false, "frontview-edit-widget-page" },
        { "two kinds", { k1, s1 }, false, 3, true, false, false, "frontview-edit-alignment-page" },
        { "two knobs", { k1, k2 }, false, 3, true, true, false, nullptr },
        { "three, two kinds", { k1, k2, s1 }, false, 3, true, false, true, nullptr },
        { "three knobs", { k1, k2, k3 }, false, 3, true, true, true, nullptr },
        { "back to one", { k2 }, false, 1, false, false, false, nullptr },
    };

    for (const auto& c : cases)
    {
        view.selectWidget (nullptr, true);
        for (auto* w : c.selection)
            view.selectWidget (w, w == c.selection.front());
        view.setCurrentPanel (c.panelSelected ? view.getPanel (0) : nullptr);
        front().updatePropertiesPanel();
        pump (20);

        EXPECT_EQ (front().getPropertiesPage(), c.page) << c.what;
        for (auto op : { Op::alignTop, Op::alignBottom, Op::alignLeft, Op::alignRight })
            EXPECT_EQ (page.getButton (op).isEnabled(), c.align) << c.what << " " << op;
        EXPECT_EQ (page.getButton (Op::sameSize).isEnabled(), c.same) << c.what;
        EXPECT_EQ (page.getButton (Op::distributeHorizontally).isEnabled(), c.distribute) << c.what;
        EXPECT_EQ (page.getButton (Op::distributeVertically).isEnabled(), c.distribute) << c.what;
        for (auto op : { Op::centreHorizontally, Op::centreVertically, Op::captionsSameSize })
            EXPECT_TRUE (page.getButton (op).isEnabled()) << c.what << " " << op;

        if (c.screenshot != nullptr)
            kvtest::saveScreenshot (front(), c.screenshot);
    }

    // The page's buttons act on the view's selection: three knobs top-aligned on the first.
    view.selectWidget (nullptr, true);
    for (auto* w : { k3, k1, k2 })
        view.selectWidget (w, w == k3);
    front().updatePropertiesPanel();
    page.getButton (Op::alignTop).triggerClick();
    pump (20);
    EXPECT_EQ (k1->getY(), k3->getY());
    EXPECT_EQ (k2->getY(), k3->getY());

    // A call-out box open when the selection is emptied is closed, and the page stays.
    uitest::CallOutOnDesktop callOut;
    auto& box = callOut.box;
    ASSERT_TRUE (box != nullptr && box->isCurrentlyModal (false));
    view.selectWidget (nullptr, true);
    view.setCurrentPanel (nullptr);
    front().updatePropertiesPanel();
    EXPECT_EQ (front().getPropertiesPage(), 3) << "left as it was under the call-out box";
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return box == nullptr; }));
    front().updatePropertiesPanel();
    EXPECT_EQ (front().getPropertiesPage(), 0);

    panel->getRightPane().toggleEditMode();
}

TEST_F (FrontViewFixture, AWheelScrollKeepsGoingOverAKnobForASecond)
{
    auto& piano = *env.gig->getCurrentRackspace (false);
    auto& view = *viewOf (&piano);
    auto* knob = addKnob (piano, 0.4);
    for (int i = 0; i < 4; ++i)
        view.addPanel (13, 0);   // 4U panels: far taller than the viewport
    front().refresh();
    pump (30);

    auto& viewport = front().getFrontViewport();
    ASSERT_GT (view.getHeight(), viewport.getHeight());
    SliderWithExtraControl* slider = nullptr;
    for (auto* child : knob->getChildren())
        if (auto* s = dynamic_cast<SliderWithExtraControl*> (child))
            slider = s;
    ASSERT_NE (slider, nullptr);
    slider->setValue (50.0, juce::dontSendNotification);

    const juce::MouseWheelDetails down { 0.0f, -0.5f, false, false, false };
    auto wheelOver = [&] (juce::Component& c)
    {
        c.mouseWheelMove (uitest::mouseAt (c, c.getLocalBounds().getCentre().toFloat()), down);
        pump (20);
    };

    // No scroll going on: the knob takes the wheel.
    ASSERT_FALSE (SliderWithExtraControl::viewportWheelScrollActive);
    double value = slider->getValue();
    wheelOver (*slider);
    EXPECT_NE (slider->getValue(), value) << "the wheel turns the knob";
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    // The viewport scrolled: a wheel over the knob scrolls on and leaves it alone.
    wheelOver (viewport);
    const int scrolled = viewport.getViewPositionY();
    EXPECT_GT (scrolled, 0);
    EXPECT_TRUE (SliderWithExtraControl::viewportWheelScrollActive);
    value = slider->getValue();
    wheelOver (*slider);
    EXPECT_GT (viewport.getViewPositionY(), scrolled);
    EXPECT_EQ (slider->getValue(), value);

    // A second after the last turn the knob reacts to the wheel again.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return ! SliderWithExtraControl::viewportWheelScrollActive; }));
    const int position = viewport.getViewPositionY();
    wheelOver (*slider);
    EXPECT_NE (slider->getValue(), value);
    EXPECT_EQ (viewport.getViewPositionY(), position);
}
} // namespace

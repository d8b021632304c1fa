// The front view in a main panel over a real engine: the global rackspace's panels
// below the front panels with their height rule, the bar and its arrow, the global
// rackspace shown in front, and views deleted with their rackspaces.

#include "../../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/panes/FrontView.h"
#include "mainwindow/panes/RightPane.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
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

        panel = std::make_unique<MainPanel>();
        panel->setSize (1280, 800);
        front().refresh();
        pump (30);
    }

    ~FrontViewFixture() override   { panel.reset(); }

    FrontView& front()   { return panel->getRightPane().getFrontViewTab(); }

    static void addKnob (RackSpace& r)
    {
        auto* w = kvtest::panelsOf (r).getPanel (0)->addWidget (VantorWidget::createWidget (&r, VantorWidget::knob, 2, false));
        w->relativeX = 0.4;
        w->relativeY = 0.1;
        w->relativeWidth = 0.1;
        w->relativeHeight = 0.8;
    }

    RackView* viewOf (RackSpace* r)   { return r != nullptr ? dynamic_cast<RackView*> (r->rackView.get()) : nullptr; }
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
} // namespace

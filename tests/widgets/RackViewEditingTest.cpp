// Editing a rackspace's widget selection on its panel view: aligning, distributing,
// same size, moving inside the panels, deleting, and the undo steps of each, which
// refer to widgets by id and check their panel against the live ones.
#include "PanelEditingFixture.h"

namespace
{
    // Runs the view's editing commands on knobs placed at known bounds, then reads positions,
    // sizes and ids back from the live widgets. The order passed to select matters, because its
    // first entry is the reference for aligning and sizing. Edits stack up as separate undo steps,
    // so a test takes them back one at a time, newest first.
    struct RackViewEditing : kvtest::PanelEditingFixture {};
}

TEST_F (RackViewEditing, AlignAndSameSizeFollowTheFirstSelectedAndUndoPutsThemBack)
{
    auto& a = knobAt (100, 50);
    auto& b = knobAt (300, 200, 60, 100);
    auto& c = knobAt (500, 120);
    select ({ &a, &b, &c });

    r.rack.setChangedFlag (false);
    view().alignSelectedTop();
    EXPECT_EQ (b.getY(), 50);
    EXPECT_EQ (c.getY(), 50);
    EXPECT_TRUE (r.rack.hasChangedSinceSaved()) << "every edit is marked, so quitting asks to save it";

    // The reference's right edge is 100 + 80 = 180, so b, 60 wide, ends up at x = 120.
    view().alignSelectedRight();
    EXPECT_EQ (b.getRight(), a.getRight());

    view().makeSelectedSameSize();
    EXPECT_EQ (b.getBounds().getWidth(), 80);
    EXPECT_EQ (b.getBounds().getHeight(), 80);

    undo();
    EXPECT_EQ (b.getWidth(), 60) << "same size undone";
    // Two steps are left, the right alignment and then the top alignment; b is back at (300, 200)
    // after both.
    undo();
    undo();
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (300, 200, 60, 100)) << "back where it was";
    EXPECT_EQ (c.getY(), 120);
}

TEST_F (RackViewEditing, DistributingOrdersTheSelectionAndSpacesTheCentres)
{
    auto& right = knobAt (900, 100);
    auto& left = knobAt (100, 100);
    auto& middle = knobAt (200, 100);
    select ({ &right, &left, &middle });

    // Knobs are 80 wide, so the centres are 140, 240 and 940; the middle one moves to x = 500.
    view().distributeSelectedHorizontally();
    EXPECT_EQ (middle.getBounds().getCentreX(), 540) << "halfway between 140 and 940";

    std::vector<VantorWidget*> order;
    // Returning false lets the walk continue, so the vector receives the whole selection in its
    // current order.
    view().forEachSelectedWidget ([&] (VantorWidget* w) { order.push_back (w); return false; });
    EXPECT_EQ (order, (std::vector<VantorWidget*> { &left, &middle, &right })) << "the reference of a later align changes";
}

TEST_F (RackViewEditing, MovesStayInsideThePanel)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (1000, 100);
    select ({ &a, &b });

    // One shortened delta serves the whole selection: b's right edge may go from 1080 to 1155, so
    // both knobs move by 75 and keep their spacing.
    view().moveSelectedWidgets ({ 500, 0 }, true);
    EXPECT_EQ (b.getRight(), 1200 - VantorWidget::panelMarginX) << "the move stops at the usable area";
    EXPECT_EQ (a.getX(), 100 + (1200 - 45 - 1080));
    view().moveSelectedWidgets ({ 0, -500 }, true);
    EXPECT_EQ (a.getY(), VantorWidget::panelMarginY);
}

TEST_F (RackViewEditing, DeletedWidgetsComeBackWithTheirIdsAndBindings)
{
    auto& a = knobAt (100, 100);
    a.setMappedNode (r.eqId);
    a.setMappedParameter (2);
    auto& b = knobAt (400, 100);
    // Copied before the delete, because the checks after the undo go through panel().getWidget and
    // not through the old references.
    const int idA = a.id, idB = b.id;
    select ({ &a, &b });

    view().deleteSelectedWidgets();
    EXPECT_EQ (panel().getNumWidgets(), 0);
    EXPECT_EQ (view().getNumSelectedWidgets(), 0);

    undo();
    ASSERT_EQ (panel().getNumWidgets(), 2);
    EXPECT_EQ (panel().getWidget (0)->id, idA);
    EXPECT_EQ (panel().getWidget (1)->id, idB);
    EXPECT_EQ (panel().getWidget (0)->getMappedParameter(), 2);
    EXPECT_EQ (panel().getWidget (0)->getBounds(), juce::Rectangle<int> (100, 100, 80, 80));

    // An undo step whose panel has gone restores nothing.
    select ({ panel().getWidget (0) });
    view().deleteSelectedWidgets();
    view().removePanel (&panel());
    view().addPanel (12, 0);
    // The replacement panel is read at index 0, so a step that found its panel by position would
    // fill it.
    undo();
    EXPECT_EQ (view().getPanel (0)->getNumWidgets(), 0);
}

TEST_F (RackViewEditing, AGeometryStepThatRestoresNothingPassesTheUndoOn)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (400, 300);
    select ({ &a, &b });
    view().alignSelectedTop();
    ASSERT_EQ (b.getY(), 100);

    // A step recorded without a change (a key that moved nothing) is passed over.
    view().prepareForWidgetBoundsChange();
    // A single undo has to reach the alignment beneath the empty step. That may need the message
    // loop, hence the pumping for up to 2000 ms.
    undo();
    kvtest::pumpUntil ([&] { return b.getY() == 300; }, 2000);
    EXPECT_EQ (b.getY(), 300);
}

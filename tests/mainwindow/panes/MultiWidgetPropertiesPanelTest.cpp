// The alignment page of panel edit mode: centring on the first widget's centre lines,
// captions of one height in pixels, buttons that do nothing to a single widget or to a
// widget deleted meanwhile, and the keyboard focus handed to the panel after a button.

#include "../../engine/EngineTestEnvironment.h"
#include "../../ui/UiTestSupport.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "mainwindow/panes/MultiWidgetPropertiesPanel.h"
#include "ui/ApplicationUndoManager.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
using Op = MultiWidgetPropertiesPanel;

// Works on one panel in a rackspace of its own, with no main or front view: a test places widgets
// in pixels, hands them to the page with select() and clicks a button with press(). The first
// widget given to select() is the reference that the others are moved or sized to.
struct AlignmentPanel : ::testing::Test
{
    kvtest::EngineTestEnvironment env;
    RackSpace& rack { *env.gig->getRackspace (env.gig->addNewRackspace ("Keys", false)) };
    MultiWidgetPropertiesPanel page;

    AlignmentPanel()
    {
        kvtest::catalogueLookAndFeel();
        // Any panels the new rackspace came with go first, so that getPanel (0) is the one added
        // below.
        view().deleteAllPanels();
        view().setBounds (0, 0, 1200, 800);
        // JUCE gives the keyboard focus only to a component that wants it; the focus test depends
        // on this flag.
        view().addPanel (12, 0)->setWantsKeyboardFocus (true);   // 1200 x 400
        view().setEditMode (true);
    }

    // The body runs before the members are destroyed, so the undo history is emptied while the
    // engine, the rackspace and its widgets still exist.
    ~AlignmentPanel() override   { clearUndoHistoryNow(); }

    RackView& view()    { return kvtest::panelsOf (rack); }
    RackUnit& panel()   { return *view().getPanel (0); }

    // Places a widget by pixels and stores that place as its placement. Without the second step
    // the next layout of the panel would work from the placement the widget was created with.
    VantorWidget& widgetAt (juce::Rectangle<int> bounds, int type = VantorWidget::knob)
    {
        auto* w = panel().addWidget (VantorWidget::createWidget (&rack, type, 0, true));
        w->setBounds (bounds);
        RackView::storePlacement (*w);
        return *w;
    }

    /** Selects the widgets in order in the view and hands the selection to the page, as
        the front view does. */
    juce::Array<VantorWidget*> select (std::initializer_list<VantorWidget*> widgets)
    {
        juce::Array<VantorWidget*> selection;
        for (auto* w : widgets)
        {
            // The flag is true only for the first widget, because the array is filled after the
            // call: the first starts a new selection and the later ones join it.
            view().selectWidget (w, selection.isEmpty());
            selection.add (w);
        }
        // The tests drop the returned array, so neither it nor the local one exists when a button
        // is pressed later; the page has to work from its own record of the widgets.
        page.setSelection (&view(), &selection);
        return selection;
    }

    void press (Op::Operation op)
    {
        // triggerClick() only posts the click; the operation runs when the message loop is pumped.
        page.getButton (op).triggerClick();
        kvtest::pump (20);
    }
};

TEST_F (AlignmentPanel, CentringPutsTheOthersOnTheFirstWidgetsCentreLineInsideThePanel)
{
    // The centre line of this widget is at y = 100 + 40 / 2 = 120, and the other two have to take
    // it over.
    auto& a = widgetAt ({ 200, 100, 60, 40 });
    auto& b = widgetAt ({ 300, 250, 60, 20 });
    auto& c = widgetAt ({ 400, 30, 60, 31 });
    select ({ &a, &b, &c });
    // Building the widgets may have marked the rackspace as changed and filled the undo history.
    // Both are reset, so the checks at the end speak of the button alone.
    rack.setChangedFlag (false);
    clearUndoHistoryNow();

    press (Op::centreHorizontally);
    EXPECT_EQ (a.getY(), 100);
    EXPECT_EQ (b.getY(), 110);   // 120 - 20 / 2
    EXPECT_EQ (c.getY(), 105);   // 120 - 31 / 2, whole pixels
    EXPECT_EQ (b.getX(), 300);
    EXPECT_EQ (c.getX(), 400);
    EXPECT_EQ (b.placement().getLastPosition(), b.getPosition()) << "the next drag starts from the new place";
    panel().resized();
    EXPECT_EQ (b.getY(), 110) << "the place is stored with the widget: a new layout keeps it";
    EXPECT_EQ (c.getY(), 105);
    EXPECT_TRUE (rack.hasChangedSinceSaved()) << "quitting asks to save the move";
    EXPECT_FALSE (getApplicationUndoManager()->canUndo()) << "no undo step";

    // On the vertical line, with a widget that would leave the panel kept inside it.
    auto& left = widgetAt ({ 50, 200, 40, 40 });
    // The first widget's centre is at x = 50 + 40 / 2 = 70 and this one is 200 wide, so plain
    // centring would put its left edge at -30.
    auto& wide = widgetAt ({ 500, 300, 200, 40 });
    select ({ &left, &wide });
    press (Op::centreVertically);
    EXPECT_EQ (wide.getY(), 300);
    EXPECT_EQ (wide.getX(), VantorWidget::panelMarginX) << "70 - 100 would leave the panel: kept inside";
}

TEST_F (AlignmentPanel, CaptionsTakeTheFirstWidgetsCaptionHeightInPixels)
{
    auto& first = widgetAt ({ 100, 100, 80, 100 });
    first.look().setCaptionProportion (0.2);   // 20 pixels
    auto& taller = widgetAt ({ 300, 100, 80, 80 });
    // At 15 pixels this widget is lower than the 20-pixel caption, which would need a proportion
    // of 20 / 15, more than the whole widget.
    auto& tiny = widgetAt ({ 500, 100, 80, 15 });
    taller.look().setCaptionProportion (0.5);
    tiny.look().setCaptionProportion (0.4);
    select ({ &first, &taller, &tiny });

    press (Op::captionsSameSize);
    EXPECT_DOUBLE_EQ (taller.look().getCaptionProportion(), (double) (20.0f / 80.0f));
    EXPECT_EQ (taller.getCaptionLabel().getHeight(), 20) << "laid out again at once";
    EXPECT_DOUBLE_EQ (tiny.look().getCaptionProportion(), 0.4) << "lower than the caption: its own caption stays";
    EXPECT_DOUBLE_EQ (first.look().getCaptionProportion(), 0.2);
}

TEST_F (AlignmentPanel, ASingleWidgetOrADeletedOneIsLeftAlone)
{
    auto& a = widgetAt ({ 100, 100, 80, 80 });
    auto& b = widgetAt ({ 400, 300, 40, 40 });
    // The two proportions differ, so a caption operation that wrongly took in the unselected
    // widget would show in the check.
    a.look().setCaptionProportion (0.3);
    b.look().setCaptionProportion (0.1);
    select ({ &b });
    const auto before = b.getBounds();

    for (int op = 0; op < Op::numOperations; ++op)
    {
        press ((Op::Operation) op);
        EXPECT_EQ (b.getBounds(), before) << op;
        EXPECT_DOUBLE_EQ (b.look().getCaptionProportion(), 0.1) << op;
    }

    // The selection is held weakly: a widget deleted after it was handed over is gone.
    select ({ &a, &b });
    // The reference b dangles from here on, so only a is looked at. One living widget is left in
    // the selection, and it has to behave like a single selection.
    panel().deleteWidget (&b);
    for (auto op : { Op::centreHorizontally, Op::centreVertically, Op::captionsSameSize })
        press (op);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (100, 100, 80, 80));
}

TEST_F (AlignmentPanel, AfterAButtonThePanelHasTheKeyboardFocus)
{
    juce::Component content;
    content.setSize (1200, 700);
    // The view takes the upper 400 pixels and the page the 250 below, so both fit into the
    // 700-pixel content without overlapping.
    view().setBounds (0, 0, 1200, 400);
    page.setBounds (0, 400, 1200, 250);
    content.addAndMakeVisible (view());
    content.addAndMakeVisible (page);
    uitest::DesktopHost host (content, 1200, 700);

    auto& a = widgetAt ({ 100, 100, 80, 80 });
    auto& b = widgetAt ({ 300, 150, 80, 80 });
    select ({ &a, &b });

    for (auto op : { Op::alignTop, Op::centreVertically, Op::captionsSameSize })
    {
        // The focus goes back to the page before each click, so every pass shows that the button
        // itself moved it to the panel.
        page.grabKeyboardFocus();
        press (op);
        EXPECT_TRUE (panel().hasKeyboardFocus (false)) << op;
    }
    EXPECT_EQ (b.getY(), 100);

    kvtest::saveScreenshot (page, "alignment-panel");
    // The view belongs to the rackspace and the page to the fixture. Both outlive this local
    // parent and are taken out before it goes.
    content.removeAllChildren();
}
} // namespace

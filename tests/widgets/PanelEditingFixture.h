#pragma once

#include "EqualiserRack.h"
#include "MessagePump.h"
#include "WidgetLookDoubles.h"

#include "ui/ApplicationUndoManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kvtest
{

/**
    A rackspace with the equaliser whose panel view (1200 x 800, in edit mode) holds one
    1200 x 400 panel, the current one, as a click on it makes it; the undo history is
    empty before and after each test. Knobs are added at given places and selected in a
    given order.
*/
struct PanelEditingFixture : ::testing::Test
{
    EngineTestEnvironment env;
    EqualiserRack r { env };

    void SetUp() override
    {
        catalogueLookAndFeel();
        clearApplicationUndoHistory();
        prepare (r.rack);
    }

    void TearDown() override   { clearApplicationUndoHistory(); }

    /** Gives the rackspace's view its one panel, in edit mode. */
    static RackView& prepare (RackSpace& rackspace)
    {
        auto& view = panelsOf (rackspace);
        view.deleteAllPanels();
        view.setSize (1200, 800);
        view.addPanel (12, 0);
        view.setEditMode (true);
        view.setCurrentPanel (view.getPanel (0));
        return view;
    }

    RackView& view()     { return panelsOf (r.rack); }
    RackUnit& panel()    { return *view().getPanel (0); }

    /** A knob in the first panel of the view (this rackspace's when null). */
    VantorWidget& knobAt (int x, int y, int w = 80, int h = 80, RackView* in = nullptr)
    {
        auto& v = in != nullptr ? *in : view();
        auto* widget = v.getPanel (0)->addWidget (VantorWidget::createWidget (v.getOwner(), VantorWidget::knob, 0, true));
        widget->setBounds (x, y, w, h);
        widget->placement().storeRelativePosition();
        widget->placement().storeRelativeSize();
        return *widget;
    }

    /** Selects the widgets in this order, the first exclusively. */
    void select (std::initializer_list<VantorWidget*> widgets)
    {
        bool first = true;
        for (auto* w : widgets)
        {
            view().selectWidget (w, first);
            first = false;
        }
    }

    std::vector<VantorWidget*> selection()
    {
        std::vector<VantorWidget*> order;
        view().forEachSelectedWidget ([&] (VantorWidget* w) { order.push_back (w); return false; });
        return order;
    }

    static void undo()
    {
        undoLastAction();
        pump (50);
    }
};

} // namespace kvtest

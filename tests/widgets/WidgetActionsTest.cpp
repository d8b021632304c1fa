// "Widget Actions", the menu a Shift-click opens on a widget outside edit mode: which
// entries each kind shows, that a locked widget shows its value and curve entries
// disabled, what the range entries do, and when the menu opens at all.
#include "PanelEditingFixture.h"

#include "widgets/WidgetActions.h"

namespace
{
// Builds the menu for a widget on the test panel, flattens it into plain entries to compare, and
// runs an entry's action directly instead of showing the menu. The menu reflects the widget's
// state at the time it is built, so the tests build a new one before each choice. Effects are then
// read from the widget, its scale curve and the rackspace's changed flag.
struct WidgetActionsTest : kvtest::PanelEditingFixture
{
    struct Entry
    {
        juce::String text;
        bool enabled, ticked;
    };

    // Copies the items in menu order and leaves separators out, so expected lists need not mention
    // them. The iterator does not descend into submenus.
    static std::vector<Entry> entries (const juce::PopupMenu& menu)
    {
        std::vector<Entry> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (! item.isSeparator)
                out.push_back ({ item.text, item.isEnabled, item.isTicked });
        }
        return out;
    }

    static juce::StringArray texts (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (auto& e : entries (menu))
            out.add (e.text);
        return out;
    }

    // Runs the action whether or not the item is enabled, and does nothing when no item has that
    // text or the item has no action. A misspelt entry therefore shows up only in the expectations
    // that follow the call.
    static void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text && it.getItem().action)
                it.getItem().action();
    }

    // Adds a further widget to the panel on every call, at the same bounds as the earlier ones.
    // The reference stays usable while the panel keeps the widget.
    VantorWidget& widgetOf (int type)
    {
        auto* w = panel().addWidget (VantorWidget::createWidget (&r.rack, type, 0, false));
        w->setBounds (100, 100, 80, 80);
        return *w;
    }
};
} // namespace

TEST_F (WidgetActionsTest, EntriesByKind)
{
    view().setEditMode (false);
    const juce::StringArray all { "Widget Actions", "Set as Max Value", "Set as Min Value", "Set as Default Value",
                                  "Invert Curve", "Reset Curve", "Show Plugin Editor", "Locked", "Properties" };
    // The entries shared by every kind. The knob and slider rows already contain them through the
    // full list; the other rows get them appended in the loop, so a button expects "Widget
    // Actions", "Invert Curve" and then these three.
    const juce::StringArray last { "Show Plugin Editor", "Locked", "Properties" };

    struct Case { int type; juce::StringArray expected; };
    const Case cases[] {
        { VantorWidget::knob, all },
        { VantorWidget::slider, all },
        { VantorWidget::meter, juce::StringArray ("Widget Actions") },
        { VantorWidget::button, juce::StringArray ("Widget Actions", "Invert Curve") },
        { VantorWidget::label, juce::StringArray ("Widget Actions") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (VantorWidget::getTypeName (c.type).toStdString());
        auto expected = c.expected;
        if (c.type != VantorWidget::knob && c.type != VantorWidget::slider)
            expected.addArray (last);
        // Compares order as well as content, so moving an entry in the menu fails here too.
        EXPECT_EQ (texts (WidgetActions::buildWidgetActionsMenu (widgetOf (c.type))), expected);
    }
}

TEST_F (WidgetActionsTest, ALockedWidgetShowsItsValueEntriesDisabledAndLockedTicked)
{
    auto& knob = widgetOf (VantorWidget::knob);
    knob.setIgnoresMouse (true);

    for (auto& e : entries (WidgetActions::buildWidgetActionsMenu (knob)))
    {
        SCOPED_TRACE (e.text.toStdString());
        // Matches the three "Set as" entries and the two ending in "Curve". The others must stay
        // enabled, "Locked" among them, or the lock could not be lifted from this menu.
        const bool valueEntry = e.text.startsWith ("Set as") || e.text.endsWith ("Curve");
        EXPECT_EQ (e.enabled, ! valueEntry || e.text == "Widget Actions");
        EXPECT_EQ (e.ticked, e.text == "Locked");
    }

    // Cleared first, so the flag checked below can only come from choosing the entry.
    r.rack.setChangedFlag (false);
    choose (WidgetActions::buildWidgetActionsMenu (knob), "Locked");
    EXPECT_FALSE (knob.getIgnoresMouse()) << "\"Locked\" toggles";
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());
}

TEST_F (WidgetActionsTest, RangeEntriesTakeTheCurveValueAtTheWidgetsPosition)
{
    auto& knob = widgetOf (VantorWidget::knob);
    auto& curve = knob.valueState().getScaleEditor();
    // The curve still runs from 0 to 100, so position 0.7 gives 70, which becomes the new maximum.
    knob.setValue (0.7f);

    choose (WidgetActions::buildWidgetActionsMenu (knob), "Set as Max Value");
    EXPECT_NEAR (curve.getOutputHigh(), 70.0, 0.01);

    // At the top the curve gives 70, which is not below the maximum of 70: the minimum
    // stays.
    knob.setValue (1.0f);
    // false selects the lower end of the range.
    WidgetActions::setValueAsRangeEnd (knob, false);
    EXPECT_NEAR (curve.getOutputLow(), 0.0, 0.01);

    knob.setValue (0.1f);
    choose (WidgetActions::buildWidgetActionsMenu (knob), "Set as Default Value");
    // The default is stored as the widget's 0..1 position, 0.1, whereas the range ends hold curve
    // output such as 70.
    EXPECT_NEAR (knob.valueState().getResetValue(), 0.1, 1e-6);

    choose (WidgetActions::buildWidgetActionsMenu (knob), "Reset Curve");
    EXPECT_NEAR (curve.getOutputLow(), 0.0, 0.01);
    EXPECT_NEAR (curve.getOutputHigh(), 100.0, 0.01);
    // Points are indexed from 0 to 1000, so index 500 is the middle of the straight curve from 0
    // to 100.
    EXPECT_NEAR (curve.getPoint (500), 50.0, 0.01);
}

TEST_F (WidgetActionsTest, TheMenuOpensOnlyForAShiftClickOutsideEditMode)
{
    auto& knob = widgetOf (VantorWidget::knob);
    const juce::ModifierKeys shiftLeft (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    knob.setEditMode (true);
    EXPECT_FALSE (WidgetActions::opensWidgetActions (knob, shiftLeft)) << "edit mode";
    knob.setEditMode (false);
    EXPECT_TRUE (WidgetActions::opensWidgetActions (knob, shiftLeft));
    EXPECT_FALSE (WidgetActions::opensWidgetActions (knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE (WidgetActions::opensWidgetActions (knob, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier)));

    // Constructed directly and never added to a panel; the click that opened the knob's menu is
    // refused here.
    VantorWidget loose (&r.rack);
    EXPECT_FALSE (WidgetActions::opensWidgetActions (loose, shiftLeft)) << "not on a panel";
}

TEST_F (WidgetActionsTest, NamesInMidiAssignmentLists)
{
    struct Case { const char* caption; const char* handle; const char* expected; };
    // The handle goes in brackets after the caption, and an empty handle leaves no brackets
    // behind. Spaces around a caption are trimmed, and a placeholder stands in when both are
    // empty.
    const Case cases[] {
        { "Volume", "vol1", "Volume (vol1)" },
        { "", "vol2", "(vol2)" },
        { "  Volume ", "", "Volume" },
        { "", "", "(Unnamed widget)" },
    };

    for (auto& c : cases)
    {
        auto& w = widgetOf (VantorWidget::knob);
        w.setCaption (c.caption);
        w.binding().setHandle (c.handle);
        EXPECT_EQ (w.getControlName(), juce::String (c.expected));
    }
}

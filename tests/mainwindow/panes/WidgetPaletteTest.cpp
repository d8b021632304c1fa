// The widget palette of the left pane: the category box over the list of styles, the
// digits typed while dragging (count and direction, told on the status line), and what
// a panel makes of a drop: a style replaced, or one to nine widgets lined up.
#include "../../engine/EngineTestEnvironment.h"
#include "../../widgets/EqualiserRack.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "base/StatusMessages.h"
#include "mainwindow/panes/WidgetPanel.h"
#include "ui/WidgetStyleList.h"

#include <gtest/gtest.h>

namespace
{
    struct WidgetPalette : ::testing::Test
    {
        kvtest::EngineTestEnvironment env;
        juce::StringArray status;

        void SetUp() override
        {
            kvtest::catalogueLookAndFeel();
            setStatusLine ([this] (const juce::String& text, bool) { status.add (text); });
        }

        void TearDown() override   { setStatusLine (nullptr); }

        static juce::StringArray names (WidgetListBox& list)
        {
            juce::StringArray result;
            for (int row = 0; row < static_cast<juce::ListBoxModel&> (list).getNumRows(); ++row)
            {
                list.selectRow (row);
                result.add (list.getSelectedStyle()->name);
            }
            return result;
        }
    };
}

TEST_F (WidgetPalette, TheCategoryBoxChoosesTheStylesListed)
{
    WidgetPanel palette;
    palette.setSize (300, 700);
    auto& box = palette.getCategoryBox();
    auto& list = palette.getList();

    ASSERT_GT (box.getNumItems(), 1);
    EXPECT_EQ (box.getItemText (0), "<All Widgets>");
    EXPECT_EQ (box.getText(), "<All Widgets>");
    juce::StringArray categories;
    for (int i = 1; i < box.getNumItems(); ++i)
        categories.add (box.getItemText (i));
    auto sorted = categories;
    sorted.sort (false);
    EXPECT_EQ (categories, sorted) << "sorted by case";
    EXPECT_EQ (categories.size(), WidgetStyleList::getCategories().size());

    // Every style in the order of arrival, then one category's.
    const auto all = WidgetStyleList::getAllStyles();
    EXPECT_EQ (static_cast<juce::ListBoxModel&> (list).getNumRows(), (int) all.size());
    list.selectRow (0);
    EXPECT_EQ (list.getSelectedStyle(), all.front());

    box.setText ("Knobs", juce::sendNotificationSync);
    const auto knobs = WidgetStyleList::getStylesOfCategory ("Knobs");
    ASSERT_FALSE (knobs.empty());
    EXPECT_EQ (list.getCategory(), "Knobs");
    EXPECT_EQ (static_cast<juce::ListBoxModel&> (list).getNumRows(), (int) knobs.size());
    list.selectRow ((int) knobs.size() - 1);
    EXPECT_EQ (list.getSelectedStyle(), knobs.back());
    list.selectRow ((int) knobs.size() + 3);
    EXPECT_EQ (list.getSelectedStyle(), nullptr) << "no row beyond the list";

    box.setText ("<All Widgets>", juce::sendNotificationSync);
    EXPECT_EQ (list.getCategory(), "");
    list.selectRow (2);
    kvtest::saveScreenshot (palette.createComponentSnapshot (palette.getLocalBounds()), "widget-palette");
}

TEST_F (WidgetPalette, DigitsWhileDraggingSetTheCountAndFlipTheDirection)
{
    WidgetListBox list;

    struct Step { char key; bool mouseDown; bool taken; int count; bool vertical; };
    const Step steps[] = {
        { '3', true, true, 3, false },
        { '3', true, true, 3, true },     // the same digit again flips the direction
        { '5', true, true, 5, true },
        { '0', true, false, 5, true },
        { 'a', true, false, 5, true },
        { '7', false, false, 5, true },   // no button held: the list's own key
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) step.key).toStdString());
        EXPECT_EQ (list.takeDropCountKey (juce::KeyPress (step.key, 0, (juce::juce_wchar) step.key), step.mouseDown), step.taken);
        EXPECT_EQ (list.getDropCount(), step.count);
        EXPECT_EQ (list.isDropVertical(), step.vertical);
    }

    EXPECT_EQ (status, juce::StringArray ({ "Will drop 3 widget(s) horizontally", "Will drop 3 widget(s) vertically",
                                             "Will drop 5 widget(s) vertically" }));

    // A new drag starts with one widget across.
    juce::SparseSet<int> rows;
    rows.addRange ({ 2, 3 });
    EXPECT_EQ ((int) static_cast<juce::ListBoxModel&> (list).getDragSourceDescription (rows), 2);
    EXPECT_EQ (list.getDropCount(), 0);
    EXPECT_FALSE (list.isDropVertical());
    EXPECT_TRUE (static_cast<juce::ListBoxModel&> (list).getDragSourceDescription ({}).isVoid());
}

TEST_F (WidgetPalette, DigitsTypedWhileARowIsDraggedReachTheDropCount)
{
    // A row dragged with the mouse on the page shown on the screen: while the drag
    // runs, its image holds the keyboard focus and the keys go up from it to the page.
    WidgetPanel page;
    page.setSize (300, 600);
    page.setVisible (true);
    page.addToDesktop (0);
    kvtest::pump (100);
    auto* peer = page.getPeer();
    ASSERT_NE (peer, nullptr);

    auto& list = page.getList();
    const auto rowCentre = page.getLocalPoint (&list, list.getRowPosition (5, true).getCentre()).toFloat();
    auto mouse = [&] (juce::Point<float> at, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        kvtest::pump (20);
    };
    mouse (rowCentre, false);
    mouse (rowCentre, true);
    for (int step = 1; step <= 8; ++step)
        mouse (rowCentre + juce::Point<float> (5.0f * (float) step, 0.0f), true);
    ASSERT_TRUE (page.isDragAndDropActive()) << "the row's drag started";
    // The image takes the focus through the window system, which a loaded display can be
    // slow to confirm (the suite has a display of its own: no other test's window takes
    // the focus meanwhile).
    kvtest::pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() != &list; });
    ASSERT_NE (juce::Component::getCurrentlyFocusedComponent(), &list) << "the drag's image has the focus";

    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('3', 0, '3')));
    EXPECT_EQ (list.getDropCount(), 3);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('3', 0, '3')));
    EXPECT_TRUE (list.isDropVertical());
    EXPECT_EQ (status, juce::StringArray ({ "Will drop 3 widget(s) horizontally", "Will drop 3 widget(s) vertically" }));

    mouse (rowCentre + juce::Point<float> (40.0f, 0.0f), false);
    kvtest::pump (300);
    EXPECT_FALSE (page.isDragAndDropActive());
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('4', 0, '4'))) << "no drag, no count";
    EXPECT_EQ (list.getDropCount(), 3);
    page.removeFromDesktop();
}

TEST_F (WidgetPalette, ADropOnAPanelReplacesAStyleOrMakesWidgetsInARow)
{
    kvtest::EqualiserRack r { env };
    auto& view = kvtest::panelsOf (r.rack);
    view.deleteAllPanels();
    view.setSize (1600, 800);
    auto& panel = *view.addPanel (12, 0);   // 1600 wide: widgets at twice their natural size
    view.setEditMode (true);

    const auto* knobStyle = WidgetStyleList::findStyle (VantorWidget::knob, 3);
    ASSERT_NE (knobStyle, nullptr);

    // Three across at the point, scaled by 2, two pixels apart, all selected.
    r.rack.setChangedFlag (false);
    panel.dropStyle (*knobStyle, 3, false, { 300, 200 });
    ASSERT_EQ (panel.getNumWidgets(), 3);
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());
    auto* first = panel.getWidget (0);
    auto* second = panel.getWidget (1);
    EXPECT_EQ (first->getStyle(), 3);
    EXPECT_EQ (second->getX(), first->getRight() + 2);
    EXPECT_EQ (second->getY(), first->getY());
    EXPECT_EQ (view.getNumSelectedWidgets(), 3);

    // One widget of another knob style dropped on the first replaces its style.
    const auto* other = WidgetStyleList::findStyle (VantorWidget::knob, 5);
    ASSERT_NE (other, nullptr);
    panel.itemDragEnter ({ juce::var(), nullptr, first->getBounds().getCentre() });
    r.rack.setChangedFlag (false);
    panel.dropStyle (*other, 0, false, first->getBounds().getCentre());
    EXPECT_EQ (panel.getNumWidgets(), 3);
    EXPECT_EQ (first->getStyle(), 5);
    EXPECT_EQ (view.getNumSelectedWidgets(), 1);

    // Outside the usable area nothing is made; downwards they line up below each other.
    panel.dropStyle (*knobStyle, 2, false, { 10, 10 });
    EXPECT_EQ (panel.getNumWidgets(), 3);
    panel.dropStyle (*knobStyle, 2, true, { 1200, 100 });
    ASSERT_EQ (panel.getNumWidgets(), 5);
    EXPECT_EQ (panel.getWidget (4)->getY(), panel.getWidget (3)->getBottom() + 2);
}

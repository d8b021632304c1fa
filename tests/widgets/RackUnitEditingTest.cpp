// Editing on a panel in edit mode: the keys, the rubber band, and the panel menu's
// results (remove, move, convert with its question, save with a failure reported).
#include "PanelEditingFixture.h"

#include "../ui/UiTestSupport.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "ui/WidgetStyle.h"
#include "ui/WidgetStyleList.h"

namespace
{
// Adds key presses to the panel fixture. The tests hand keys and mouse events straight to the
// panel's handlers, so neither keyboard focus nor a visible window is needed.
struct RackUnitEditing : kvtest::PanelEditingFixture
{
    // Puts the character in both the key code and the text character, as for a key that types
    // something.
    static juce::KeyPress typed (juce::juce_wchar c, juce::ModifierKeys mods = {})
    {
        return juce::KeyPress ((int) c, mods, c);
    }

    // Leaves the text character at 0, for arrows, Delete and Alt combinations, which the panel has
    // to recognise by key code and modifiers.
    static juce::KeyPress code (int keyCode, juce::ModifierKeys mods = {})
    {
        return juce::KeyPress (keyCode, mods, 0);
    }
};
} // namespace

TEST_F (RackUnitEditing, KeysOfTheSelection)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool handled;
        // Runs after the key was handled, when a and b may already be deleted: the check for
        // Delete must use the panel alone.
        std::function<void (RackUnit& panel, VantorWidget* a, VantorWidget* b)> check;
    };

    // The expected numbers follow from a at (100, 100) with 80 x 80: 5 % more is 84, Shift+Right
    // gives 110 and Up gives 99. The two knobs differ in left edge, top edge and size, so no
    // alignment check can pass before its key has worked.
    const Case cases[] {
        { "t aligns the tops", typed ('t'), true, [] (auto&, auto* a, auto* b) { EXPECT_EQ (b->getY(), a->getY()); } },
        { "l aligns the left edges", typed ('l'), true, [] (auto&, auto* a, auto* b) { EXPECT_EQ (b->getX(), a->getX()); } },
        { "= makes the same size", typed ('='), true, [] (auto&, auto* a, auto* b) { EXPECT_EQ (b->getWidth(), a->getWidth()); } },
        { "+ grows by 5 %", typed ('+'), true, [] (auto&, auto* a, auto*) { EXPECT_EQ (a->getWidth(), 84); } },
        { "Alt+K links", code ('K', juce::ModifierKeys::altModifier), true,
          [] (auto&, auto* a, auto* b) { EXPECT_EQ (a->valueState().getLinkGroup(), "K"); EXPECT_EQ (b->valueState().getLinkGroup(), "K"); } },
        { "Shift+Right moves by 10", code (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier), true,
          [] (auto&, auto* a, auto*) { EXPECT_EQ (a->getX(), 110); } },
        { "Up moves by 1", code (juce::KeyPress::upKey), true, [] (auto&, auto* a, auto*) { EXPECT_EQ (a->getY(), 99); } },
        { "Shift with another key is taken", typed ('Q', juce::ModifierKeys::shiftModifier), true,
          [] (auto&, auto* a, auto*) { EXPECT_EQ (a->getX(), 100); } },
        { "the same key without Shift is passed on", typed ('q'), false, [] (auto&, auto* a, auto*) { EXPECT_EQ (a->getX(), 100); } },
        { "Ctrl+Delete deletes nothing", code (juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier), false,
          [] (auto& p, auto*, auto*) { EXPECT_EQ (p.getNumWidgets(), 2); } },
        { "Delete deletes the selection", code (juce::KeyPress::deleteKey), true,
          [] (auto& p, auto*, auto*) { EXPECT_EQ (p.getNumWidgets(), 0); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts on a new panel, so moves, sizes and deletions of the case before do not
        // carry over and the widget count starts at 2 again.
        prepare (r.rack);
        auto& a = knobAt (100, 100);
        auto& b = knobAt (400, 250, 60, 60);
        select ({ &a, &b });
        r.rack.setChangedFlag (false);

        EXPECT_EQ (panel().keyPressed (c.key), c.handled);
        c.check (panel(), &a, &b);   // a deleted widget is not looked at
    }
}

TEST_F (RackUnitEditing, WithOneWidgetTheSelectionKeysPassButArrowsMoveAndUndo)
{
    auto& a = knobAt (100, 100);
    select ({ &a });

    EXPECT_FALSE (panel().keyPressed (typed ('t')));
    EXPECT_FALSE (panel().keyPressed (typed ('=')));
    EXPECT_TRUE (panel().keyPressed (code (juce::KeyPress::leftKey)));
    EXPECT_TRUE (panel().keyPressed (code (juce::KeyPress::leftKey)));
    EXPECT_EQ (a.getX(), 98);

    // Each arrow press is its own undo step: 100 went to 99 and then 98, so the first undo gives
    // 99 and the second 100.
    undo();
    EXPECT_EQ (a.getX(), 99);
    undo();
    EXPECT_EQ (a.getX(), 100);

    // Outside edit mode no key is the panel's.
    view().setEditMode (false);
    EXPECT_FALSE (panel().keyPressed (code (juce::KeyPress::leftKey)));
}

TEST_F (RackUnitEditing, TheRubberBandSelectsWhatItTouchesAndLetsGoOfWhatItLeaves)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    auto& far = knobAt (900, 300);
    // Selected beforehand, so that the mouse press has a selection to clear; it lies outside both
    // bands drawn below.
    select ({ &far });

    // The press has to land on bare panel: the nearest knob starts at (100, 100). The same point
    // is passed as the start of each later event, as in one continuous drag.
    const juce::Point<float> from (90.0f, 90.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    panel().mouseDown (uitest::mouseAt (panel(), from, left, from));
    EXPECT_EQ (view().getNumSelectedWidgets(), 0) << "a click on the panel clears the selection";

    // The band runs from (90, 90) to (320, 150), so 230 x 60. It covers only 20 pixels of b's
    // width and ends above the bottom of both knobs: touching is enough, a widget need not be
    // enclosed.
    panel().mouseDrag (uitest::mouseAt (panel(), { 320.0f, 150.0f }, left, from, true));
    EXPECT_EQ (selection(), (std::vector<VantorWidget*> { &a, &b }));
    EXPECT_EQ (panel().getRubberBand(), juce::Rectangle<int> (90, 90, 230, 60));

    // The right edge is back at 200 while b starts at 300. The selected flag and the resize frames
    // must go along with the view's list.
    panel().mouseDrag (uitest::mouseAt (panel(), { 200.0f, 150.0f }, left, from, true));
    EXPECT_EQ (selection(), (std::vector<VantorWidget*> { &a })) << "b left the band";
    EXPECT_FALSE (b.placement().isSelected());
    EXPECT_FALSE (b.areResizeFramesShown());

    // Letting go ends the band but keeps the selection it made.
    panel().mouseUp (uitest::mouseAt (panel(), { 200.0f, 150.0f }, {}, from, true));
    EXPECT_TRUE (panel().getRubberBand().isEmpty());
    EXPECT_EQ (selection(), (std::vector<VantorWidget*> { &a }));
}

TEST_F (RackUnitEditing, PanelMenuRemovesMovesAndConvertsPanels)
{
    auto* second = view().addPanel (13, 0);
    // Keep this reference: panel() looks up index 0 each time, and after the move below that is
    // the other panel.
    auto& top = panel();
    ASSERT_EQ (view().getPanelIndex (second), 1);

    {
        // The handler answers the dialogs in its scope with the given button index, here 1 for the
        // second button, and records each request. Its block ends before the next handler is set
        // up, so requests are counted per step.
        DialogService::ScopedHandler no (1);
        top.handlePanelMenuResult (RackUnit::removePanelResult);
        EXPECT_EQ (view().getNumPanels(), 2) << "\"No\" keeps the panel";
        ASSERT_EQ (no.getRequests().size(), 1u);
        EXPECT_EQ (no.getRequests()[0].title, "Remove this panel?");
    }

    // Cleared first, so that the flag seen afterwards comes from the move.
    r.rack.setChangedFlag (false);
    top.handlePanelMenuResult (RackUnit::moveDownResult);
    EXPECT_EQ (view().getPanelIndex (&top), 1);
    EXPECT_LT (second->getY(), top.getY());
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());
    top.handlePanelMenuResult (RackUnit::moveDownResult);
    EXPECT_EQ (view().getPanelIndex (&top), 1) << "the last stays last";

    {
        // Smaller asks first (Cancel keeps it); larger does not ask.
        DialogService::ScopedHandler cancel (1);
        EXPECT_FALSE (second->convertToSize (10));
        EXPECT_EQ (second->getSizeCode(), 13);
        ASSERT_EQ (cancel.getRequests().size(), 1u);
        EXPECT_EQ (cancel.getRequests()[0].title, "Panel resize");
    }
    {
        DialogService::ScopedHandler ok (0);
        EXPECT_TRUE (second->convertToSize (10));
        EXPECT_EQ (second->getSizeCode(), 10);
        // From 12 to 13 is larger, so the request count stays at the one made by going from 13 to
        // 10.
        EXPECT_TRUE (top.convertToSize (13));
        EXPECT_EQ (ok.getRequests().size(), 1u) << "only the smaller size asked";
    }

    // The menu result carries the size code as an offset from newPanelResult, and the new panel
    // goes to the end of the view.
    top.handlePanelMenuResult (RackUnit::newPanelResult + 11);
    ASSERT_EQ (view().getNumPanels(), 3);
    EXPECT_EQ (view().getPanel (2)->getSizeCode(), 11);

    DialogService::ScopedHandler yes (0);
    auto* doomed = view().getPanel (2);
    doomed->handlePanelMenuResult (RackUnit::removePanelResult);
    EXPECT_EQ (view().getNumPanels(), 2);
}

TEST_F (RackUnitEditing, ASavedPanelTemplateThatCannotBeWrittenIsReported)
{
    knobAt (100, 100);
    kvtest::TempFolder folder;

    {
        // Scoped to this block, so that the handler below counts only the requests of the failing
        // save.
        DialogService::ScopedHandler boxes;
        const auto good = folder.get().getChildFile ("good.kvpanel");
        panel().savePanelToFile (good);
        EXPECT_TRUE (good.existsAsFile());
        EXPECT_TRUE (boxes.getRequests().empty());
    }

    DialogService::ScopedHandler boxes;
    // Under a plain file no folder can be made.
    const auto blocker = folder.get().getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The path needs "a file" to be a folder, so writing fails whatever permissions the test runs
    // with.
    const auto bad = blocker.getChildFile ("bad.kvpanel");
    panel().savePanelToFile (bad);
    EXPECT_FALSE (bad.existsAsFile());
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_TRUE (boxes.getRequests()[0].message.contains ("Couldn't write to the file")) << boxes.getRequests()[0].message;
}

TEST_F (RackUnitEditing, ADropOfOneRestylesTheWidgetUnderItsMiddleAndAsksForASave)
{
    auto& a = knobAt (100, 100);
    WidgetStyle knobStyle;
    knobStyle.name = "Knob";
    knobStyle.widgetKind = VantorWidget::knob;
    knobStyle.styleIndex = 3;
    juce::DragAndDropTarget::SourceDetails nothing ({}, nullptr, {});
    // Has to come before the drop, because it sets up the middle areas that dropStyle tests the
    // pointer against. For a, 80 x 80 at (100, 100), the middle half runs from 120 to 160 both
    // ways, and its centre is (140, 140).
    panel().itemDragEnter (nothing);   // the widgets' middle halves

    r.rack.setChangedFlag (false);
    panel().dropStyle (knobStyle, 1, false, a.getBounds().getCentre());
    EXPECT_EQ (a.getStyle(), 3);
    EXPECT_EQ (panel().getNumWidgets(), 1);
    EXPECT_TRUE (r.rack.hasChangedSinceSaved()) << "a new style is an edit to save";

    // On the outer quarter, or with a count of 2, the drop adds widgets instead.
    knobStyle.styleIndex = 5;
    // (103, 103) is on the widget but outside its middle half. The style index is now 5, so a
    // restyle by mistake would show against the 3 expected next.
    panel().dropStyle (knobStyle, 1, false, a.getPosition() + juce::Point<int> (3, 3));
    EXPECT_EQ (a.getStyle(), 3);
    EXPECT_EQ (panel().getNumWidgets(), 2);
    // Entered again, so that it is the count of 2, not a lack of middle areas, that keeps a from
    // being restyled. Two more widgets make 4.
    panel().itemDragEnter (nothing);
    panel().dropStyle (knobStyle, 2, false, a.getBounds().getCentre());
    EXPECT_EQ (a.getStyle(), 3);
    EXPECT_EQ (panel().getNumWidgets(), 4);
}

TEST_F (RackUnitEditing, ARestyleIsOneUndoStepThatSelectsTheWidgetAgain)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (400, 100);
    const int original = a.getStyle();
    WidgetStyle knobStyle;
    knobStyle.name = "Knob";
    knobStyle.widgetKind = VantorWidget::knob;
    // Counted from the current style, so the first drop is sure to be a change.
    knobStyle.styleIndex = original + 3;
    juce::DragAndDropTarget::SourceDetails nothing ({}, nullptr, {});

    panel().itemDragEnter (nothing);
    panel().dropStyle (knobStyle, 1, false, a.getBounds().getCentre());
    ASSERT_EQ (a.getStyle(), original + 3);

    // The same style again is no edit and no step.
    panel().itemDragEnter (nothing);
    panel().dropStyle (knobStyle, 1, false, a.getBounds().getCentre());

    // Selecting the other knob and clearing the flag make the undo's own effects visible: it has
    // to select a in place of b and mark the rackspace as changed.
    select ({ &b });
    r.rack.setChangedFlag (false);
    undo();
    EXPECT_EQ (a.getStyle(), original);
    EXPECT_TRUE (a.placement().isSelected());
    EXPECT_FALSE (b.placement().isSelected());
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());
    // One undo has emptied the history, which shows that the repeated drop of the same style added
    // no step.
    EXPECT_FALSE (getApplicationUndoManager()->canUndo());

    redoLastAction();
    EXPECT_EQ (a.getStyle(), original) << "a redo changes nothing";
}

TEST_F (RackUnitEditing, NineDrawbarsFromThePaletteMakeAnOrgansSetInTheirStyleOrder)
{
    // The palette's drawbar entries are named by colour ("Black Drawbar" ...) in the
    // group "Organ Drawbars": any of them dropped nine at a time gives the organ's set.
    const auto drawbars = WidgetStyleList::getStylesOfCategory ("Organ Drawbars");
    // Checked before the loop, since the end of the test also indexes into the list.
    ASSERT_EQ (drawbars.size(), 3u);

    for (auto* entry : drawbars)
    {
        SCOPED_TRACE (entry->name.toStdString());
        prepare (r.rack);
        r.rack.setChangedFlag (false);
        panel().dropStyle (*entry, 9, false, { 200, 200 });

        std::vector<VantorWidget*> made;
        for (int i = 0; i < panel().getNumWidgets(); ++i)
            made.push_back (panel().getWidget (i));
        ASSERT_EQ (made.size(), 9u);
        // Sorted from left to right, so the expected styles do not depend on the order in which
        // the panel holds its widgets.
        std::sort (made.begin(), made.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

        std::vector<int> styles;
        for (auto* w : made)
            styles.push_back (w->getStyle());
        // The same sequence is expected for each of the three entries: with nine, the dragged
        // entry's own style does not decide the result.
        EXPECT_EQ (styles, (std::vector<int> { 11, 11, 12, 12, 10, 12, 10, 10, 12 }));

        // 30 x 169 at 1.5 times the reference width: 45 wide, 2 pixels apart, the first
        // centred on the pointer before scaling.
        EXPECT_EQ (made[0]->getX(), 200 - 15);
        // With a width of 45 and a gap of 2 the left edges are 47 apart: 185, 232, 279 and so on
        // up to 561, well inside the 1200 wide panel.
        for (size_t i = 1; i < made.size(); ++i)
            EXPECT_EQ (made[i]->getX() - made[i - 1]->getRight(), 2) << i;
        EXPECT_EQ (view().getNumSelectedWidgets(), 9);
        EXPECT_TRUE (r.rack.hasChangedSinceSaved());
    }

    // Eight drawbars are eight of the dragged style.
    prepare (r.rack);
    // One short of a set, so the count alone switches the organ order off and the entry's own
    // style index is used throughout.
    panel().dropStyle (*drawbars[1], 8, false, { 200, 200 });
    ASSERT_EQ (panel().getNumWidgets(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (panel().getWidget (i)->getStyle(), drawbars[1]->styleIndex);
}

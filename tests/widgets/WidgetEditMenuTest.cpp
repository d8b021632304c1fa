// The edit menu a right click opens on a widget in panel edit mode: its layout, the
// stacking entries, "Remove" (with MIDI learn aimed at the removed widget), the link-
// and radio-group dialogs answered as a performer would, and the geometry undo steps
// that find nothing to put back.
#include "PanelEditingFixture.h"

#include "../ui/UiTestSupport.h"
#include "base/DialogService.h"
#include "midicontrol/MIDIControlListener.h"
#include "widgets/LightweightWidgetUndo.h"
#include "widgets/VantorButton.h"
#include "widgets/WidgetEditMenu.h"
#include "widgets/WidgetGroupDialogs.h"

namespace
{
// Tests the edit menu without showing it: WidgetEditMenu::build returns a juce::PopupMenu whose
// entries texts, subMenu and choose walk, while other tests hand a result id straight to
// handleResult. What an entry or a dialog does depends on the view's selection, so a test selects
// first, then builds or acts, and then reads the widgets, the stacking order or the undo history.
// The dialog tests install a DialogService::ScopedHandler that fills in the field and returns a
// button, so nothing waits for a person.
struct WidgetEditMenuTest : kvtest::PanelEditingFixture
{
    /** The texts of a menu's entries, separators as "-", sub-menus as "name>". */
    static juce::StringArray texts (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            // The ">" is a mark of this helper and no part of the entry's text: "Paste special" is
            // listed as "Paste special>", yet subMenu and choose must be given the name without
            // it.
            out.add (item.isSeparator ? juce::String ("-") : item.text + (item.subMenu != nullptr ? ">" : ""));
        }
        return out;
    }

    // Null means either that no entry has this text or that the entry has no sub-menu. The pointer
    // belongs to the menu's own item, so the menu must outlive it; callers that dereference the
    // result keep the menu in a local variable.
    static const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    /** Runs the action of a menu entry found by its path of texts. */
    static bool choose (const juce::PopupMenu& menu, const juce::StringArray& path)
    {
        const juce::PopupMenu* current = &menu;
        // Descends through every text but the last. For { "Operations", "Locking", "Lock widgets"
        // } it takes two steps, and "Lock widgets" is then looked for in the "Locking" sub-menu. A
        // step that finds nothing ends the loop with null, which becomes false below.
        for (int i = 0; i < path.size() - 1 && current != nullptr; ++i)
            current = subMenu (*current, path[i]);
        if (current == nullptr)
            return false;
        // An entry with the right text but no action of its own is passed over, so true means that
        // something ran. The action is called directly rather than by the message loop, which lets
        // a test read the widgets on its next line.
        for (juce::PopupMenu::MenuItemIterator it (*current); it.next();)
            if (it.getItem().text == path[path.size() - 1] && it.getItem().action)
            {
                it.getItem().action();
                return true;
            }
        return false;
    }

    /** Selects exactly these widgets (a click on a selected widget keeps the others). */
    void selectOnly (std::initializer_list<VantorWidget*> widgets)
    {
        // Clearing first matters where one test selects several times: going from { a, b } to { a,
        // radio }, a is still selected, so clicking it would keep b in the selection and the next
        // dialog would act on b too.
        view().selectWidget (nullptr, true);
        select (widgets);
    }

    std::vector<VantorWidget*> stack()
    {
        // The order runs from the bottom of the stack to the top: index 0 is the lowest widget,
        // the last entry lies in front of the others.
        std::vector<VantorWidget*> order;
        for (int i = 0; i < panel().getNumWidgets(); ++i)
            order.push_back (panel().getWidget (i));
        return order;
    }

    VantorButton& buttonAt (int x, int y)
    {
        auto* w = panel().addWidget (VantorWidget::createWidget (&r.rack, VantorWidget::button, 0, true));
        w->setBounds (x, y, 60, 60);
        // The cast gives access to setRadioGroupIndex and getRadioGroup. Its result is
        // dereferenced unchecked, so createWidget must return a VantorButton for the button type.
        return *dynamic_cast<VantorButton*> (w);
    }
};
} // namespace

TEST_F (WidgetEditMenuTest, EntriesInTheirOrderWithTheBlocksAndTheSelectionsNoun)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    select ({ &a });

    // The noun is fixed when the menu is built, from the selection of that moment. One selected
    // widget gives "Show widget"; after a change of selection the menu has to be built again to
    // read "Lock widgets".
    const auto menu = WidgetEditMenu::build (a, view());
    EXPECT_EQ (texts (menu), (juce::StringArray { "Copy", "Paste", "Paste special>", "Duplicate", "-", "Remove", "-",
                                                   "Map to plugin>", "Operations>", "-", "Bring forward", "Bring to front",
                                                   "Send backward", "Send to back" }));
    EXPECT_EQ (texts (*subMenu (menu, "Paste special")),
               (juce::StringArray { "Paste font attributes", "Paste color attributes", "Paste font and color attributes" }));
    EXPECT_EQ (texts (*subMenu (menu, "Operations")),
               (juce::StringArray { "Show/Hide>", "Locking>", "Variations>", "Widget links...", "Radio groups..." }));
    EXPECT_EQ (texts (*subMenu (*subMenu (menu, "Operations"), "Show/Hide")), (juce::StringArray { "Show widget", "Hide widget" }));

    // The blocks sorted by name, then "Unmap".
    const auto blocks = texts (*subMenu (menu, "Map to plugin"));
    // At least one block, the separator and "Unmap" must be there, otherwise the indices counted
    // from the end would be out of range. With five entries the blocks are 0 to 2, "-" is 3 and
    // "Unmap" is 4, so the loop compares the pairs 0/1 and 1/2. juce::String::compare is
    // case-sensitive, and the menu's sorting has to agree with it for the names on this rack.
    ASSERT_GE (blocks.size(), 3);
    EXPECT_EQ (blocks[blocks.size() - 1], "Unmap");
    EXPECT_EQ (blocks[blocks.size() - 2], "-");
    for (int i = 1; i < blocks.size() - 2; ++i)
        EXPECT_LE (blocks[i - 1].compare (blocks[i]), 0) << blocks.joinIntoString (", ");

    // Two selected: the nouns take an "s"; mapping binds every selected widget.
    select ({ &a, &b });
    const auto two = WidgetEditMenu::build (a, view());
    EXPECT_EQ (texts (*subMenu (*subMenu (two, "Operations"), "Locking")), (juce::StringArray { "Lock widgets", "Unlock widgets" }));
    // The entry's text is asked of the rackspace instead of being written out, so the test keeps
    // finding the block whatever name it is given.
    const auto eqName = r.rack.blockNames().getNodeName (r.rack.getNodeForId (r.eqId));
    ASSERT_TRUE (choose (two, { "Map to plugin", eqName }));
    EXPECT_EQ (a.getMappedNodeId(), r.eqId);
    EXPECT_EQ (b.getMappedNodeId(), r.eqId);
    ASSERT_TRUE (choose (WidgetEditMenu::build (a, view()), { "Map to plugin", "Unmap" }));
    EXPECT_EQ (a.getMappedNodeId(), 0u);

    // A widget of no rackspace has no blocks and no operations.
    VantorWidget loose (nullptr);
    // The ">" is needed in this check: texts lists a sub-menu with it, and a search for plain
    // "Operations" would find nothing even if the entry were there.
    EXPECT_FALSE (texts (WidgetEditMenu::build (loose, view())).contains ("Operations>"));
}

TEST_F (WidgetEditMenuTest, OperationsHideLockAndIgnoreVariationsOfEverySelectedWidget)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    select ({ &a, &b });
    // Adding the knobs may already have marked the rackspace as changed. With the flag cleared
    // here, a true at the end of the hide step can come from nothing but that step.
    r.rack.setChangedFlag (false);

    ASSERT_TRUE (choose (WidgetEditMenu::build (a, view()), { "Operations", "Show/Hide", "Hide widgets" }));
    for (auto* w : { &a, &b })
    {
        EXPECT_TRUE (w->look().isHiddenInPresentation());
        EXPECT_TRUE (w->isVisible()) << "shown faded while editing";
        EXPECT_NEAR (w->getAlpha(), 0.35f, 0.01f);
    }
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());
    view().setEditMode (false);
    EXPECT_FALSE (a.isVisible()) << "hidden when the performer plays";
    view().setEditMode (true);
    // The entries below act on the selection and carry the plural noun. With fewer than two
    // widgets selected after the trip out of edit mode, "Lock widgets" would not be found and
    // choose would return false.
    select ({ &a, &b });

    ASSERT_TRUE (choose (WidgetEditMenu::build (a, view()), { "Operations", "Locking", "Lock widgets" }));
    EXPECT_TRUE (a.getIgnoresMouse());
    EXPECT_TRUE (b.getIgnoresMouse());
    ASSERT_TRUE (choose (WidgetEditMenu::build (a, view()), { "Operations", "Variations", "Ignore variations" }));
    EXPECT_TRUE (a.ignoresVariations);
    ASSERT_TRUE (choose (WidgetEditMenu::build (a, view()), { "Operations", "Variations", "Update on variations" }));
    EXPECT_FALSE (b.ignoresVariations);
}

TEST_F (WidgetEditMenuTest, StackingEntriesMoveTheSelectionWithinItsPanel)
{
    // Both lists hold creation indices, 0 being the first knob made and the lowest; expected reads
    // from bottom to top. In the last case widgets 2 and 1 are selected in that order, yet { 1, 2,
    // 0 } is expected: they go below 0 together and keep their order in the stack, not the order
    // of the clicks.
    struct Case { const char* name; std::vector<int> selected; int result; std::vector<int> expected; };
    const Case cases[] {
        { "forward on the topmost changes nothing", { 2 }, WidgetEditMenu::bringForward, { 0, 1, 2 } },
        { "forward swaps with the one above", { 0 }, WidgetEditMenu::bringForward, { 1, 0, 2 } },
        { "to front", { 0 }, WidgetEditMenu::bringToFront, { 1, 2, 0 } },
        { "backward swaps with the one below", { 2 }, WidgetEditMenu::sendBackward, { 0, 2, 1 } },
        { "backward on the lowest changes nothing", { 0 }, WidgetEditMenu::sendBackward, { 0, 1, 2 } },
        { "to back keeps the order of the selection", { 2, 1 }, WidgetEditMenu::sendToBack, { 1, 2, 0 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a new panel, because the one before it may have left the knobs in
        // another order. The braced list below evaluates its elements from left to right, which is
        // what makes w[0] the lowest knob.
        view().deleteAllPanels();
        view().addPanel (12, 0);
        view().setEditMode (true);
        std::vector<VantorWidget*> w { &knobAt (100, 100), &knobAt (150, 100), &knobAt (200, 100) };
        view().selectWidget (nullptr, true);
        for (int i : c.selected)
            view().selectWidget (w[(size_t) i], false);
        r.rack.setChangedFlag (false);

        WidgetEditMenu::handleResult (view(), c.result);

        std::vector<VantorWidget*> expected;
        for (int i : c.expected)
            expected.push_back (w[(size_t) i]);
        EXPECT_EQ (stack(), expected);
        // A move that changes nothing must not mark the rackspace as changed. "Forward on the
        // topmost" expects { 0, 1, 2 } and so a clear flag; "to front" expects { 1, 2, 0 } and so
        // a set one.
        EXPECT_EQ (r.rack.hasChangedSinceSaved(), c.expected != std::vector<int> ({ 0, 1, 2 }));

        // What is drawn on top is what is written last.
        for (size_t i = 1; i < expected.size(); ++i)
            EXPECT_LT (panel().getIndexOfChildComponent (expected[i - 1]), panel().getIndexOfChildComponent (expected[i]));
        // JUCE draws a child with a higher index later, and the element lists the widgets in the
        // same order. The last of the three, child 2, must therefore carry the id of the topmost
        // knob, or a reload would restack the panel.
        auto element = panel().createXml (false);
        EXPECT_EQ (element->getChildElement ((int) expected.size() - 1)->getIntAttribute ("id"), expected.back()->id);
    }
}

TEST_F (WidgetEditMenuTest, RemoveStopsALearnOfTheWidgetFirstAndUndoBringsItBack)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    a.setMappedNode (r.eqId);
    a.setMappedParameter (1);
    // The id is copied before the removal because a must not be used afterwards; the widget that
    // undo brings back is looked up by this id. Its parameter 1 shows that the mapping came back
    // with it.
    const int id = a.id;
    select ({ &a });

    auto& listener = env.midiControlListener;
    listener.startLearning (&a);
    ASSERT_EQ (listener.getLearnTarget(), static_cast<MIDIControlListenerCallback*> (&a));

    WidgetEditMenu::handleResult (view(), WidgetEditMenu::removeWidgets);
    EXPECT_FALSE (listener.isLearning()) << "learning stops before the widget goes";
    EXPECT_EQ (listener.getLearnTarget(), nullptr);
    ASSERT_EQ (panel().getNumWidgets(), 1);
    EXPECT_EQ (panel().getWidget (0), &b);

    undo();
    ASSERT_EQ (panel().getNumWidgets(), 2);
    auto* back = VantorWidget::findWidgetById (id);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getMappedParameter(), 1);

    // Deleting a learned widget any other way (its panel) stops the learn as well.
    listener.startLearning (back);
    view().removePanel (&panel());
    EXPECT_FALSE (listener.isLearning());
}

TEST_F (WidgetEditMenuTest, LinkGroupDialogJoinsLeavesAndReportsRefusalsOnce)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    auto& radio = buttonAt (500, 100);
    // The button has to be in a radio group already for the refusal below. 0 is the result of a
    // successful join.
    ASSERT_EQ (radio.setRadioGroupIndex (4), 0);

    // The returned handler captures the choice and the button by value, since it runs after
    // answerWith has returned. It also receives the warning box, whose title differs, and then
    // merely returns the button.
    auto answerWith = [] (const juce::String& choice, int button)
    {
        return [choice, button] (DialogService::Request& request)
        {
            if (request.title == "Widget linking")
                if (auto* field = request.findField (DialogService::Field::Kind::comboBox))
                {
                    EXPECT_EQ (field->items.size(), 27);
                    field->text = choice;
                }
            return button;
        };
    };

    {
        selectOnly ({ &a, &b });
        DialogService::ScopedHandler boxes (answerWith ("C", 0));
        WidgetGroupDialogs::showWidgetLinksDialog (a, view());
        kvtest::pump (50);
        EXPECT_EQ (a.valueState().getLinkGroup(), "C");
        EXPECT_EQ (b.valueState().getLinkGroup(), "C");
        EXPECT_EQ (boxes.getRequests().size(), 1u) << "no warning";
    }
    {
        selectOnly ({ &a, &radio });
        DialogService::ScopedHandler boxes (answerWith ("D", 0));
        WidgetGroupDialogs::showWidgetLinksDialog (a, view());
        kvtest::pump (50);
        EXPECT_EQ (a.valueState().getLinkGroup(), "D");
        EXPECT_TRUE (radio.valueState().getLinkGroup().isEmpty()) << "a radio button stays out of link groups";
        // The dialog is request 0 and the warning request 1. Exactly two means that the refusal
        // was reported once, and the ASSERT keeps the index 1 below in range. The messages are
        // pumped beforehand so that a warning shown later is counted as well.
        ASSERT_EQ (boxes.getRequests().size(), 2u);
        EXPECT_EQ (boxes.getRequests()[1].title, WidgetGroupDialogs::linkErrorTitle);
        EXPECT_EQ (boxes.getRequests()[1].message, WidgetGroupDialogs::linkErrorMessage);
    }
    {
        // Escape changes nothing; "None" takes every selected widget out.
        selectOnly ({ &a, &b });
        // The test's state carries over from the blocks above: a is in "D" and b still in "C".
        // Dismissing must leave a there although the field was set to "None". The second handler
        // is installed while this one still exists and takes over the next request.
        DialogService::ScopedHandler escape (answerWith ("None", DialogService::dismissed));
        WidgetGroupDialogs::showWidgetLinksDialog (a, view());
        EXPECT_EQ (a.valueState().getLinkGroup(), "D");
        DialogService::ScopedHandler none (answerWith ("None", 0));
        WidgetGroupDialogs::showWidgetLinksDialog (a, view());
        EXPECT_TRUE (a.valueState().getLinkGroup().isEmpty());
        EXPECT_TRUE (b.valueState().getLinkGroup().isEmpty());
    }
}

TEST_F (WidgetEditMenuTest, RadioGroupDialogPutsButtonsInAndOutAndWarnsForOtherWidgets)
{
    auto& knob = knobAt (100, 100);
    auto& one = buttonAt (300, 100);
    auto& two = buttonAt (400, 100);

    // Answers the dialog with the number and returns the titles of the boxes shown, in order. A
    // single title therefore means that no warning followed. The number is checked nowhere here,
    // so "0", outside the 1 to 99 of the message, reaches the dialog and serves as leaving the
    // group.
    auto enter = [this] (const juce::String& number, VantorWidget& anchor)
    {
        DialogService::ScopedHandler boxes ([number] (DialogService::Request& request)
        {
            if (request.title == "Set or clear a radio group")
            {
                EXPECT_TRUE (request.message.startsWith ("Enter a radio group number between 1 and 99."));
                request.fields[0].text = number;
            }
            return 0;
        });
        WidgetGroupDialogs::showRadioGroupsDialog (anchor, view());
        kvtest::pump (50);
        juce::StringArray titles;
        for (auto& request : boxes.getRequests())
            titles.add (request.title);
        return titles;
    };

    selectOnly ({ &one, &two });
    EXPECT_EQ (enter ("7", one), juce::StringArray ("Set or clear a radio group"));
    EXPECT_EQ (one.getRadioGroup(), 7);
    EXPECT_EQ (two.getRadioGroup(), 7);

    selectOnly ({ &one, &two });
    EXPECT_EQ (enter ("0", one).size(), 1) << "leaving the group warns of nothing";
    EXPECT_EQ (one.getRadioGroup(), 0);
    EXPECT_EQ (two.getRadioGroup(), 0);

    selectOnly ({ &knob, &one });
    const auto titles = enter ("5", knob);
    EXPECT_EQ (titles, (juce::StringArray { "Set or clear a radio group", "Warning" }));
    EXPECT_EQ (one.getRadioGroup(), 5) << "the buttons join all the same";
}

TEST_F (WidgetEditMenuTest, AnEmptyGeometryStepPassesTheUndoOnlyToAnotherGeometryStep)
{
    auto& a = knobAt (100, 100);
    select ({ &a });

    // An edit of another kind, then a click that moved nothing.
    a.look().setOutlineColour (0xff112233);
    // The step is recorded after the change and holds the old value: undo calls the function with
    // 0xff808080 while the widget shows 0xff112233. The bounds step that follows lies on top of it
    // and finds the widget where it was.
    LightweightWidgetUndo<juce::uint32>::record (a, 0xff808080, [] (VantorWidget& w, const juce::uint32& c) { w.look().setOutlineColour (c); });
    view().prepareForWidgetBoundsChange();

    undo();
    // Without this wait the check could run before a wrongly forwarded undo had been delivered,
    // and would then pass for the wrong reason.
    kvtest::pump (100);
    EXPECT_EQ (a.look().getOutlineColour(), 0xff112233u) << "the colour is not undone by the empty geometry step";

    undo();
    EXPECT_EQ (a.look().getOutlineColour(), 0xff808080u) << "the next undo reaches it";

    // Several empty steps over a move: one undo goes through all of them to the move.
    view().prepareForWidgetBoundsChange();
    // The step prepared before the move remembers x = 100 and the move takes the knob to 130. The
    // three steps after it remember 130, so undoing them alone would change nothing; the single
    // undo has to run on to the first one, back to 100.
    view().moveSelectedWidgets ({ 30, 0 }, true);
    for (int i = 0; i < 3; ++i)
        view().prepareForWidgetBoundsChange();
    undo();
    kvtest::pumpUntil ([&] { return a.getX() == 100; }, 2000);
    EXPECT_EQ (a.getX(), 100);

    // With nothing older the chain ends quietly.
    clearApplicationUndoHistory();
    view().prepareForWidgetBoundsChange();
    undo();
    kvtest::pump (100);
    // The history was emptied, so the one geometry step has nothing below it to pass the undo to.
    // It must be used up and leave no step behind.
    EXPECT_FALSE (getApplicationUndoManager()->canUndo());
}

TEST_F (WidgetEditMenuTest, MouseOnAWidgetInEditMode)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> centre (40.0f, 40.0f);

    // A click selects and records nothing; Shift adds.
    a.mouseDown (uitest::mouseAt (a, centre, left, centre));
    a.mouseUp (uitest::mouseAt (a, centre, {}, centre));
    EXPECT_EQ (selection(), std::vector<VantorWidget*> { &a });
    EXPECT_FALSE (getApplicationUndoManager()->canUndo()) << "a click that moves nothing leaves no undo step";

    // Shift with the right button adds the widget and opens no menu.
    const auto shiftRight = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier);
    b.mouseDown (uitest::mouseAt (b, centre, shiftRight, centre));
    b.mouseUp (uitest::mouseAt (b, centre, {}, centre));
    EXPECT_EQ (selection(), (std::vector<VantorWidget*> { &a, &b }));
    // dismissAllActiveMenus returns true when it found a menu open, so it serves here as the check
    // that none was.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // A drag moves the whole selection; one undo puts it back.
    a.mouseDown (uitest::mouseAt (a, centre, left, centre));
    // The press on a, which is already selected, must keep b selected for the drag to carry both.
    // The offset of 25 and 10 takes a from (100, 100) to (125, 110) and b from (300, 100) to (325,
    // 110).
    a.mouseDrag (uitest::mouseAt (a, centre + juce::Point<float> (25.0f, 10.0f), left, centre, true));
    a.mouseUp (uitest::mouseAt (a, centre + juce::Point<float> (25.0f, 10.0f), {}, centre, true));
    EXPECT_EQ (a.getPosition(), juce::Point<int> (125, 110));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (325, 110));
    undo();
    EXPECT_EQ (a.getPosition(), juce::Point<int> (100, 100));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (300, 100));

}

TEST_F (WidgetEditMenuTest, TheOnlySelectedWidgetDraggedIntoTheOtherPanel)
{
    view().addPanel (12, 0);
    auto& lower = *view().getPanel (1);
    auto& a = knobAt (100, 100);
    select ({ &a });
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> centre (40.0f, 40.0f);

    // Down by the height of the panel: the pointer is over the lower panel.
    const auto down = centre + juce::Point<float> (0.0f, (float) panel().getHeight());
    a.mouseDown (uitest::mouseAt (a, centre, left, centre));
    a.mouseDrag (uitest::mouseAt (a, down, left, centre, true));
    // The widget changes its parent during the drag, before the button is released. The undo
    // further down therefore has to restore the panel as well as the position.
    EXPECT_EQ (a.getParentComponent(), &lower);
    EXPECT_EQ (a.getY(), 40) << "near the top: half its height";
    a.mouseUp (uitest::mouseAt (a, down, {}, centre, true));

    r.rack.setChangedFlag (false);
    undo();
    EXPECT_EQ (a.getParentComponent(), &panel()) << "undo takes it back into its panel";
    EXPECT_EQ (a.getPosition(), juce::Point<int> (100, 100));
}

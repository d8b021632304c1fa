// The inspector's whole-widget undo steps: a caption typed, a handle committed and a
// binding chosen (block combo, parameter row) each come back with one undo, which leaves
// the widget selected alone in its panel view; a redo after it changes nothing.

#include "WidgetInspectorFixture.h"

#include "inspectors/BlockChoices.h"
#include "inspectors/WidgetInspectorTabAdvanced.h"
#include "inspectors/WidgetInspectorTabGeneral.h"
#include "ui/ApplicationUndoManager.h"

using kvtest::InspectorFixture;

namespace
{
struct InspectorUndo : public InspectorFixture
{
    InspectorUndo()
    {
        clearApplicationUndoHistory();
        env.gig->setChangedFlag (false);
    }

    ~InspectorUndo() override   { clearApplicationUndoHistory(); }

    /** Types the text key by key into the field, as the keyboard does. */
    static void typeKeys (juce::TextEditor& field, const juce::String& text)
    {
        field.grabKeyboardFocus();

        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));

        kvtest::pump (20);
    }

    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        kvtest::pump (20);
    }

    RackView& view() const   { return kvtest::panelsOf (*rack); }

    bool selectedAlone (VantorWidget* w) const
    {
        return view().getNumSelectedWidgets() == 1 && w->placement().isSelected() && ! other->placement().isSelected();
    }
};
} // namespace

TEST_F (InspectorUndo, ATypedCaptionIsOneStepPerVisitOfTheField)
{
    select ({ knob });
    find<juce::Button> ("toggleCustomizeCaption")->triggerClick();
    kvtest::pump (10);
    const auto original = knob->getCaption();
    auto& field = panel.getGeneralPage().getCaptionField();
    ASSERT_TRUE (field.isEnabled());

    // Showing the widget again writes the caption into the field: no step.
    select ({ other });
    select ({ knob });
    EXPECT_FALSE (getApplicationUndoManager()->canUndo());

    field.selectAll();
    typeKeys (field, "Cutoff");
    ASSERT_EQ (knob->getCaption(), "Cutoff");
    pressReturn (field);
    typeKeys (field, " 2");
    ASSERT_EQ (knob->getCaption(), "Cutoff 2");
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());

    // The panel's selection moved on meanwhile; the undo brings the widget back into it.
    view().selectWidget (other, true);
    env.gig->setChangedFlag (false);
    undoLastAction();
    EXPECT_EQ (knob->getCaption(), "Cutoff");
    EXPECT_TRUE (selectedAlone (knob));
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());

    undoLastAction();
    EXPECT_EQ (knob->getCaption(), original);

    redoLastAction();
    EXPECT_EQ (knob->getCaption(), original) << "a redo changes nothing";

    // After an undo, typing again is a step of its own.
    select ({ knob });
    field.selectAll();
    typeKeys (field, "Res");
    ASSERT_EQ (knob->getCaption(), "Res");
    undoLastAction();
    EXPECT_EQ (knob->getCaption(), original);
}

TEST_F (InspectorUndo, ACommittedHandleComesBackWithItsOSCSwitch)
{
    panel.showPage (3);
    select ({ knob });
    auto& handle = *find<juce::TextEditor> ("edtHandle");

    handle.selectAll();
    typeKeys (handle, "cutoff");
    EXPECT_EQ (knob->binding().getHandle(), "") << "a handle counts once it is committed";
    pressReturn (handle);
    ASSERT_EQ (knob->binding().getHandle(), "cutoff");
    ASSERT_TRUE (knob->binding().setOSCEnabled (true));

    // Cleared, the widget loses its OSC; the undo gives both back.
    handle.selectAll();
    handle.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    pressReturn (handle);
    ASSERT_EQ (knob->binding().getHandle(), "");
    ASSERT_FALSE (knob->binding().isOSCEnabled());

    undoLastAction();
    EXPECT_EQ (knob->binding().getHandle(), "cutoff");
    EXPECT_TRUE (knob->binding().isOSCEnabled());
    EXPECT_TRUE (selectedAlone (knob));

    undoLastAction();
    EXPECT_EQ (knob->binding().getHandle(), "");
    EXPECT_FALSE (getApplicationUndoManager()->canUndo()) << "returning the same handle again made no step";
}

TEST_F (InspectorUndo, ABindingChosenInTheComboOrTheListComesBack)
{
    select ({ knob });
    auto& combo = panel.getPluginCombo();
    auto& list = panel.getParameterList();

    // A row of the list: P2 (after the bypass and editor rows).
    list.selectRow (4);
    ASSERT_EQ (knob->getMappedParameter(), 2);

    // Another block, then none.
    combo.setSelectedId ((int) organId, juce::sendNotificationSync);
    ASSERT_EQ (knob->getMappedNodeId(), organId);
    combo.setSelectedId (BlockChoices::noPluginId, juce::sendNotificationSync);
    ASSERT_EQ (knob->getMappedNodeId(), 0u);

    // Choosing "(no plugin)" again for an unbound widget is no step.
    combo.setSelectedId ((int) organId, juce::dontSendNotification);
    combo.setSelectedId (BlockChoices::noPluginId, juce::sendNotificationSync);

    const struct { juce::uint32 node; int parameter; } expected[] = {
        { organId, -1 },
        { synthId, 2 },
        { synthId, 5 },
    };

    for (auto& e : expected)
    {
        view().selectWidget (nullptr, true);
        undoLastAction();
        EXPECT_EQ (knob->getMappedNodeId(), e.node);
        EXPECT_EQ (knob->getMappedParameter(), e.parameter);
        EXPECT_TRUE (selectedAlone (knob));
    }

    EXPECT_FALSE (getApplicationUndoManager()->canUndo());
}

TEST_F (InspectorUndo, AStepOfADeletedWidgetIsSkipped)
{
    select ({ other });
    auto& combo = panel.getPluginCombo();
    combo.setSelectedId ((int) organId, juce::sendNotificationSync);
    ASSERT_EQ (other->getMappedNodeId(), organId);

    select ({});
    view().getPanel (0)->deleteWidget (other);
    other = nullptr;
    kvtest::pump (10);

    undoLastAction();
    EXPECT_EQ (knob->getMappedNodeId(), synthId);
    EXPECT_EQ (knob->getMappedParameter(), 5);
    EXPECT_EQ (view().getNumSelectedWidgets(), 0);
}

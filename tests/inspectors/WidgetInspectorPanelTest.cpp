// The widget inspector's frame and mapping column: what a selection shows, binding
// through the block combo, the parameter learn, and the fields' guards.

#include "Screenshot.h"
#include "WidgetInspectorFixture.h"

#include "inspectors/BlockChoices.h"

using kvtest::InspectorFixture;

TEST_F (InspectorFixture, ASelectionShowsItsBlockAndParameter)
{
    // Nothing selected at first: page General, the learn button and the search hidden.
    EXPECT_EQ (panel.getCurrentPage(), 0);
    EXPECT_TRUE (static_cast<juce::Button*> (child ("btnGeneral"))->getToggleState());
    EXPECT_EQ (panel.getProcessorText(), "");
    EXPECT_FALSE (learnControlsShown());

    select ({ knob });
    EXPECT_EQ (panel.getPluginCombo().getSelectedId(), (int) synthId);
    EXPECT_EQ (panel.getPluginCombo().getText(), "Synth");
    EXPECT_EQ (panel.getProcessorText(), "| Synth");
    EXPECT_TRUE (learnControlsShown());
    EXPECT_EQ (panel.getParameterList().getSelectedRow(), 2 + 5) << "two pseudo rows, then P0..";

    // Two widgets: the last one's block; the unbound one shows "(no plugin)".
    select ({ knob, other });
    EXPECT_EQ (panel.getPluginCombo().getSelectedId(), BlockChoices::noPluginId);
    EXPECT_EQ (panel.getParameterList().getWidget(), nullptr);
    EXPECT_FALSE (learnControlsShown());
    select ({ other, knob });
    EXPECT_EQ (panel.getPluginCombo().getSelectedId(), (int) synthId);

    // The combo binds nobody while two are selected.
    panel.getPluginCombo().setSelectedId ((int) organId, juce::sendNotificationSync);
    EXPECT_EQ (knob->getMappedNodeId(), synthId);
    EXPECT_EQ (other->getMappedNodeId(), 0u);

    // Cleared: no parameters, the combo goes to nothing.
    select ({});
    EXPECT_EQ (panel.getParameterList().getWidget(), nullptr);
    EXPECT_FALSE (learnControlsShown());
    EXPECT_EQ (panel.getPluginCombo().getSelectedId(), 0);

    // The page buttons switch pages whatever is selected.
    for (auto [button, page] : { std::pair { "btnAdvanced", 3 }, { "btnParameterTab", 2 }, { "btnMIDI", 1 }, { "btnGeneral", 0 } })
    {
        static_cast<juce::Button*> (child (button))->triggerClick();
        kvtest::pump (10);
        EXPECT_EQ (panel.getCurrentPage(), page) << button;
    }
}

TEST_F (InspectorFixture, TheBlockComboBindsAndUnbindsTheOneSelectedWidget)
{
    select ({ knob });
    auto& combo = panel.getPluginCombo();
    auto& filter = panel.getParameterFilter();

    // The block it already uses keeps its parameter, but the search is cleared.
    type (filter, "P1");
    EXPECT_EQ (panel.getParameterList().getNumVisibleRows(), 3);   // P1, P10, P11
    combo.setSelectedId ((int) organId, juce::dontSendNotification);   // (a combo sends nothing for its own id)
    combo.setSelectedId ((int) synthId, juce::sendNotificationSync);
    EXPECT_EQ (knob->getMappedNodeId(), synthId);
    EXPECT_EQ (knob->getMappedParameter(), 5);
    EXPECT_EQ (filter.getText(), "");
    kvtest::pump (20);
    EXPECT_EQ (panel.getParameterList().getNumVisibleRows(), 14);

    // Another block: bound with no parameter.
    combo.setSelectedId ((int) organId, juce::sendNotificationSync);
    EXPECT_EQ (knob->getMappedNodeId(), organId);
    EXPECT_EQ (knob->getMappedParameter(), -1);
    EXPECT_EQ (panel.getProcessorText(), "| Organ");

    // "(no plugin)" unbinds it: node 0, parameter -1, no parameters listed.
    combo.setSelectedId (BlockChoices::noPluginId, juce::sendNotificationSync);
    EXPECT_EQ (knob->getMappedNodeId(), 0u);
    EXPECT_EQ (knob->getMappedParameter(), -1);
    EXPECT_EQ (panel.getParameterList().getNumVisibleRows(), 0);
    EXPECT_FALSE (learnControlsShown());
}

TEST_F (InspectorFixture, LearnParameterBindsTheControlMovedLastAndFollowsTheSelection)
{
    select ({ knob });
    auto& learn = panel.getLearnButton();
    auto& synth = *rack->getNodeForId (synthId)->getProcessor();

    learn.triggerClick();
    kvtest::pump (10);
    ASSERT_TRUE (panel.isParameterLearnActive());
    EXPECT_TRUE (learn.getToggleState());

    // Nothing moved yet: no change.
    panel.applyLearnedParameter();
    EXPECT_EQ (knob->getMappedParameter(), 5);

    // The block's editor reports P9, also while the filter hides and shows rows.
    type (panel.getParameterFilter(), "P9");
    synth.getParameters()[9]->setValueNotifyingHost (0.25f);
    panel.applyLearnedParameter();
    EXPECT_EQ (knob->getMappedParameter(), 9);
    EXPECT_EQ (panel.getParameterList().getSelectedRow(), 0) << "the one row left is P9";

    synth.getParameters()[11]->setValueNotifyingHost (0.75f);
    panel.applyLearnedParameter();
    EXPECT_EQ (knob->getMappedParameter(), 11);
    EXPECT_EQ (panel.getParameterList().getSelectedRow(), -1) << "filtered out";

    // Another single widget takes the learned block and the learn goes on with it.
    select ({ other });
    EXPECT_TRUE (panel.isParameterLearnActive());
    EXPECT_EQ (other->getMappedNodeId(), synthId);
    synth.getParameters()[2]->setValueNotifyingHost (0.1f);
    panel.applyLearnedParameter();
    EXPECT_EQ (other->getMappedParameter(), 2);
    EXPECT_EQ (knob->getMappedParameter(), 11);

    // Two widgets end it; so does the lit button.
    select ({ knob, other });
    EXPECT_FALSE (panel.isParameterLearnActive());
    EXPECT_FALSE (learn.getToggleState());

    select ({ knob });
    learn.triggerClick();
    kvtest::pump (10);
    EXPECT_TRUE (panel.isParameterLearnActive());
    learn.triggerClick();
    kvtest::pump (10);
    EXPECT_FALSE (panel.isParameterLearnActive());

    // With nothing selected the button stays off.
    select ({});
    learn.triggerClick();
    kvtest::pump (10);
    EXPECT_FALSE (learn.getToggleState());
}

TEST_F (InspectorFixture, TheSearchFieldRefusesXmlAndEscapeClearsIt)
{
    select ({ knob });
    auto& filter = panel.getParameterFilter();

    type (filter, "P1");
    insert (filter, "<?XML version");
    EXPECT_EQ (filter.getText(), "P1");
    EXPECT_EQ (panel.getParameterList().getFilter(), "P1");

    filter.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    kvtest::pump (20);
    EXPECT_EQ (filter.getText(), "");
    EXPECT_EQ (panel.getParameterList().getNumVisibleRows(), 14);

    // The filter text survives a change of selection.
    type (filter, "P3");
    select ({ other });
    select ({ knob });
    EXPECT_EQ (filter.getText(), "P3");
    EXPECT_EQ (panel.getParameterList().getNumVisibleRows(), 1);
}

TEST_F (InspectorFixture, AWidgetDeletedWhileShownIsForgotten)
{
    select ({ knob, other });
    auto& view = kvtest::panelsOf (*rack);
    view.getPanel (0)->deleteWidget (other);
    other = nullptr;

    // The panel still holds the old selection until it is told: only the live widget counts.
    ASSERT_NE (panel.getSelectedWidgets(), nullptr);
    EXPECT_EQ (panel.getSelectedWidgets()->size(), 1);
    EXPECT_EQ (panel.getSingleWidget(), knob);
    panel.refreshFromSelection (false);
    EXPECT_EQ (panel.getParameterList().getWidget(), knob);
}

TEST_F (InspectorFixture, Screenshots)
{
    select ({ knob });
    const auto mapping = kvtest::snapshotOf (panel);
    EXPECT_TRUE (kvtest::showsDetail (mapping));
    kvtest::saveScreenshot (mapping, "widget-inspector-mapping");

    type (panel.getParameterFilter(), "P1");
    panel.getLearnButton().triggerClick();
    kvtest::pump (10);
    EXPECT_EQ (panel.getParameterFilter().getText(), "P1");
    const auto learning = kvtest::snapshotOf (panel);
    EXPECT_TRUE (kvtest::picturesDiffer (mapping, learning)) << "the filter and the learning button show";
    kvtest::saveScreenshot (learning, "widget-inspector-mapping-filtered-learning");
}

/*
 * Reaches the widgets of a rackspace through the panel view that the state holds, and keeps the
 * link groups and radio groups as lists of plain pointers. The view is asked for anew in each
 * call, so a visit follows whatever view the state has at that moment.
 */
#include "engine/RackSpaceWidgets.h"

#include "engine/RackPanelView.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceVariations.h"

RackSpaceWidgets::RackSpaceWidgets (const RackSpaceState& s, RackSpaceVariations& v)
    : state (s), variations (v)
{
}

void RackSpaceWidgets::forEachWidget (const std::function<bool (PanelWidget*)>& function) const
{
    if (state.getPanelView() != nullptr)
        state.getPanelView()->visitWidgets (function);
}

void RackSpaceWidgets::forEachSelectedWidget (const std::function<bool (PanelWidget*)>& function) const
{
    if (state.getPanelView() != nullptr)
        state.getPanelView()->visitSelectedWidgets (function);
}

void RackSpaceWidgets::removeWidget (PanelWidget* widget)
{
    // The variations let go of the widget even when there is no panel view.
    for (auto* v : variations.getList())
        v->removeWidget (widget);

    if (state.getPanelView() != nullptr)
        state.getPanelView()->forgetPanelWidget (widget);
}

void RackSpaceWidgets::addWidgetToLinkGroup (const juce::String& group, PanelWidget* widget)
{
    // An empty name means no link group; without this test such widgets would be gathered under
    // the empty key and linked to each other.
    if (group.isEmpty())
        return;

    auto& items = widgetGroups.getGroup (group);
    items.addIfNotAlreadyThere (widget);
}

void RackSpaceWidgets::forEachRadioGroupMember (int group, const VantorButton* except, const std::function<void (VantorButton*)>& function)
{
    radioGroups.forEachInGroupExcept (group, const_cast<VantorButton*> (except), function);
}

int RackSpaceWidgets::getRadioGroupSize (int group)
{
    return radioGroups.groupSize (group);
}

void RackSpaceWidgets::joinRadioGroup (int group, VantorButton* button)
{
    radioGroups.getGroup (group).addIfNotAlreadyThere (button);
}

void RackSpaceWidgets::leaveRadioGroup (int group, VantorButton* button)
{
    // Testing first keeps a leave from making an empty group for a number nobody joined.
    if (radioGroups.hasGroup (group))
        radioGroups.getGroup (group).removeAllInstancesOf (button);
}

#pragma once

#include "base/NamedGroupsOfItems.h"

#include <juce_core/juce_core.h>

#include <functional>

class PanelWidget;
class RackSpaceState;
class RackSpaceVariations;
class VantorButton;

/**
    The widgets of a rackspace as a whole: visits over every widget (or the selected
    ones) of its panels, the link groups (widgets that move together) and the radio
    groups of buttons, and forgetting a widget that is being destroyed (its panel and
    every variation let go of it).

    It knows the state (for the panel view) and the variations, not the rackspace.

    Threads: the message thread, except the visits and group reads of a variation
    switch, which may run on a MIDI input thread.
*/
class RackSpaceWidgets
{
public:
    RackSpaceWidgets (const RackSpaceState& state, RackSpaceVariations& variations);

    /** Visits the widgets of every panel (the selected ones) until the function
        returns true; nothing without a panel view. */
    void forEachWidget (const std::function<bool (PanelWidget*)>& function) const;
    void forEachSelectedWidget (const std::function<bool (PanelWidget*)>& function) const;

    /** Forgets a widget that is being destroyed. */
    void removeWidget (PanelWidget* widget);

    //==============================================================================
    /** The link groups: widgets under one group name move together. */
    NamedGroupsOfItems<juce::String, PanelWidget*, int>& getWidgetGroups() noexcept   { return widgetGroups; }

    /** Appends a widget to a link group (created when missing) unless it is in it. */
    void addWidgetToLinkGroup (const juce::String& group, PanelWidget* widget);

    //==============================================================================
    /** The buttons of a radio group (1 to VantorButton::maxRadioGroup): each member but
        except is visited; a button joins at most once, leaves wherever it is. */
    void forEachRadioGroupMember (int group, const VantorButton* except, const std::function<void (VantorButton*)>& function);
    int getRadioGroupSize (int group);
    void joinRadioGroup (int group, VantorButton* button);
    void leaveRadioGroup (int group, VantorButton* button);

private:
    const RackSpaceState& state;
    RackSpaceVariations& variations;

    NamedGroupsOfItems<juce::String, PanelWidget*, int> widgetGroups;
    NamedGroupsOfItems<int, VantorButton*, int> radioGroups;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceWidgets)
};

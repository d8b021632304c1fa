/*
 * Builds the pop-up menu that a Shift-click opens on a widget and carries out its entries. A click
 * comes in through handlePlayModeMouseDown, which tries the menu before it tests the lock. The
 * menu is shown asynchronously, so its entries run later and reach the widget through a
 * SafePointer. Entries that alter the widget also report the change to the owning rackspace; the
 * editor and properties entries do not.
 */
#include "widgets/WidgetActions.h"

#include "base/DialogService.h"
#include "base/StatusMessages.h"
#include "engine/RackSpace.h"
#include "ui/MainWindowServices.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/WindowPlacement.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetHost.h"

#include <cmath>

bool WidgetActions::opensWidgetActions (const VantorWidget& widget, juce::ModifierKeys mods)
{
    // The direct parent has to be a RackUnit, so a widget nested in some other component gets no
    // menu even with Shift held.
    return mods.isShiftDown() && isLeftButtonOnlyOrNoButton (mods) && ! widget.isInEditMode()
            && dynamic_cast<RackUnit*> (widget.getParentComponent()) != nullptr;
}

bool WidgetActions::showWidgetActionsMenu (VantorWidget& widget, juce::ModifierKeys mods)
{
    if (! opensWidgetActions (widget, mods))
        return false;

    // showMenuAsync returns at once: true means that the menu was opened, not that an entry was
    // chosen.
    buildWidgetActionsMenu (widget).showMenuAsync (juce::PopupMenu::Options().withMousePosition());
    widget.repaint();
    return true;
}

bool WidgetActions::handlePlayModeMouseDown (VantorWidget& widget)
{
    // A Shift-click opens the widget's actions instead of moving it.
    if (showWidgetActionsMenu (widget))
        return true;

    // Tested after the menu, so a locked widget still answers a Shift-click and can be unlocked
    // from there.
    if (! widget.getIgnoresMouse())
        return false;

    showStatusMessage ("Widget locked. Unlock from Widget Properties.", true);
    return true;
}

void WidgetActions::setValueAsRangeEnd (VantorWidget& widget, bool maximum)
{
    auto& curve = widget.valueState().getScaleEditor();
    double v = widget.currentValue() * 100.0;
    // Finds the nearest entry of the curve's table for the widget's position. When the index falls
    // outside the table, v stays the plain percentage, so a widget at 0.5 gives 50.0.
    const auto index = (int) std::round ((v - curve.getMinimum()) * curve.getInputScale());

    if (index >= 0 && index <= KVVisualScaleEditor::lastIndex)
        v = curve.getPoint (index);

    // The strict comparisons keep the bottom of the range below the top; a value equal to the
    // opposite end changes nothing.
    if (maximum && v > curve.getOutputLow())
        curve.setMaximum (v, false);
    else if (! maximum && v < curve.getOutputHigh())
        curve.setMinimum (v, false);
}

juce::PopupMenu WidgetActions::buildWidgetActionsMenu (VantorWidget& widget)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Widget Actions");
    menu.addSeparator();

    juce::Component::SafePointer<VantorWidget> safe (&widget);
    // Wraps an entry's action for the time after this function has returned: the widget may be
    // deleted while the menu is open, and the rackspace is told of the change after the action has
    // run.
    auto on = [safe] (std::function<void (VantorWidget&)> action)
    {
        return [safe, action]
        {
            if (safe != nullptr)
            {
                action (*safe);

                if (auto* owner = safe->owningRackSpace)
                    owner->changed();
            }
        };
    };

    const bool unlocked = ! widget.getIgnoresMouse();

    // Holds the menu by reference, so it must not outlive this function. The enabled state is the
    // one found while building.
    auto add = [&menu, unlocked] (const char* text, std::function<void()> action)
    {
        juce::PopupMenu::Item item (text);
        item.isEnabled = unlocked;
        item.action = std::move (action);
        menu.addItem (item);
    };

    if (widget.hasValueRangeActions())
    {
        add ("Set as Max Value", on ([] (VantorWidget& w) { setValueAsRangeEnd (w, true); }));
        add ("Set as Min Value", on ([] (VantorWidget& w) { setValueAsRangeEnd (w, false); }));
    }

    if (widget.supportsResetValue())
        add ("Set as Default Value", on ([] (VantorWidget& w) { w.setResetValue (juce::jlimit (0.0, 1.0, (double) w.currentValue())); }));

    if (widget.hasCurveActions())
        add ("Invert Curve", on ([] (VantorWidget& w) { w.valueState().getScaleEditor().reverseCurve(); }));

    if (widget.hasValueRangeActions())
        add ("Reset Curve", on ([] (VantorWidget& w)
        {
            auto& curve = w.valueState().getScaleEditor();
            curve.setMinimum (0.0, false);
            curve.setMaximum (100.0, false);
            curve.setCurveFromFunction ({}, -1.0, -1.0, false);
        }));

    menu.addSeparator();
    // Not wrapped in "on", so opening the editor does not report a change to the rackspace.
    menu.addItem ("Show Plugin Editor", [safe] { if (safe != nullptr) showPluginEditor (*safe); });
    // Stays enabled on a locked widget, as the menu could not unlock it otherwise. The tick shows
    // the state at building time, while the click flips the state it finds then.
    menu.addItem ("Locked", true, widget.getIgnoresMouse(), on ([] (VantorWidget& w)
    {
        w.setIgnoresMouse (! w.getIgnoresMouse());
        w.repaint();
    }));
    menu.addItem ("Properties", [safe] { if (safe != nullptr) showInOwningView (*safe); });
    return menu;
}

void WidgetActions::showPluginEditor (VantorWidget& widget)
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace == nullptr)
        return;

    const auto nodeId = widget.getMappedNodeId();

    // Node 0 stands for no block. A node whose processor cannot be found is treated the same way
    // and leads to the message.
    if (nodeId != 0 && rackspace->getProcessorForNode (nodeId) != nullptr)
    {
        WidgetHost::get().showBlockEditor (*rackspace, nodeId, true);
        return;
    }

    juce::MessageManager::callAsync ([]
    {
        DialogService::showMessage (DialogService::Icon::warning, notConnectedTitle, notConnectedMessage);
    });
}

void WidgetActions::showInOwningView (VantorWidget& widget)
{
    if (MainWindowServices::getCurrent() == nullptr)
        return;

    juce::Component::SafePointer<VantorWidget> safe (&widget);
    showPanelsTabOnMessageThread();
    setPanelEditModeOnMessageThread (true);   // runs the message loop for a moment

    if (safe == nullptr)
        return;

    if (auto* view = safe->findParentComponentOfClass<RackView>())
    {
        view->selectWidget (safe, true);
        setPanelEditModeOnMessageThread (true);
    }
}

/*
 * Builds the right-click menu of a panel widget and carries out its choices on the view's
 * selection. Entries run in one of two ways: most carry a callback that runs once the menu has
 * closed, while "Remove" and the four stacking entries only return a result code, which show
 * passes to handleResult. The callbacks hold SafePointers, because the view or the widget can be
 * deleted while the menu is open. Changes to hiding, locking and variations visit the selected
 * widgets first, then refresh the inspector, and finally tell the view's owner once that something
 * changed.
 */
#include "widgets/WidgetEditMenu.h"

#include "engine/RackSpace.h"
#include "ui/MainWindowServices.h"
#include "ui/MainWindowShortcuts.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetAttributePaste.h"
#include "widgets/WidgetGroupDialogs.h"

#include <vector>

namespace
{
/** The application's Copy, Paste and Duplicate. */
constexpr int copyCommand = 196701, pasteCommand = 196702, duplicateCommand = 196703;

/** Runs a function for every selected widget, then refreshes the inspector. */
void forSelection (RackView& view, const std::function<void (VantorWidget&)>& function)
{
    // The callback returns false for each widget so that the walk goes on to the next one; the
    // inspector is refreshed once, after the last widget has its new state.
    view.forEachSelectedWidget ([&function] (VantorWidget* w) { function (*w); return false; });
    refreshWidgetSelectionPanel();
}

/** The selection, in its order, as the targets of a paste. */
juce::Array<VantorWidget*> selectedWidgets (const RackView& view)
{
    // A snapshot of plain pointers, to be used at once and not kept: the array does not own the
    // widgets.
    juce::Array<VantorWidget*> widgets;
    view.forEachSelectedWidget ([&widgets] (VantorWidget* w) { widgets.add (w); return false; });
    return widgets;
}

// With a command manager the entry is tied to the command id, and the fallback is dropped without
// being called. JUCE adds a command item only when that id is registered with the manager. Without
// services or a manager, the fallback becomes the entry's action.
void addClipboardItem (juce::PopupMenu& menu, int command, const juce::String& text, std::function<void()> fallback)
{
    auto* services = MainWindowServices::getCurrent();

    if (auto* commands = services != nullptr ? services->getCommandManager() : nullptr)
        menu.addCommandItem (commands, command, text);
    else
        menu.addItem (text, std::move (fallback));
}


void copyAction (RackView& v)    { v.copySelectionToClipboard (false); }
void pasteAction (RackView& v)   { v.pasteFromClipboard(); }

// Duplicating goes through the system clipboard, so its text is saved first and put back last. The
// order matters: restoring before the paste would paste the old text instead of the selection.
void duplicateAction (RackView& v)
{
    // The performer's clipboard is left as it was.
    const auto before = juce::SystemClipboard::getTextFromClipboard();
    v.copySelectionToClipboard (true);
    v.pasteFromClipboard();
    juce::SystemClipboard::copyTextToClipboard (before);
}
} // namespace

void WidgetEditMenu::addClipboardEntries (juce::PopupMenu& menu, RackView& view)
{
    juce::Component::SafePointer<RackView> safeView (&view);
    // Wraps a plain function pointer, which is enough here since the three actions capture
    // nothing. The result holds its own copies of the pointer and the SafePointer, so it can
    // outlive this call.
    auto onView = [safeView] (void (*action) (RackView&))
    {
        return [safeView, action]
        {
            if (safeView != nullptr)
                action (*safeView);
        };
    };

    addClipboardItem (menu, copyCommand, "Copy", onView (copyAction));
    addClipboardItem (menu, pasteCommand, "Paste", onView (pasteAction));
    addClipboardItem (menu, duplicateCommand, "Duplicate", onView (duplicateAction));
}

juce::String WidgetEditMenu::selectionNoun (const RackView& view)
{
    // An empty selection gives the singular too: 0 or 1 selected is "widget", 2 or more is
    // "widgets".
    return view.getNumSelectedWidgets() > 1 ? "widgets" : "widget";
}

void WidgetEditMenu::setSelectionHidden (RackView& view, bool hidden)
{
    forSelection (view, [hidden] (VantorWidget& w) { w.setHiddenInPresentation (hidden); });
    // The owner is told once for the whole selection, not per widget; a view without an owner
    // skips this.
    if (auto* owner = view.getOwner())
        owner->changed();
}

void WidgetEditMenu::setSelectionLocked (RackView& view, bool locked)
{
    forSelection (view, [locked] (VantorWidget& w) { w.setIgnoresMouse (locked); w.repaint(); });
    if (auto* owner = view.getOwner())
        owner->changed();
}

void WidgetEditMenu::setSelectionIgnoresVariations (RackView& view, bool ignores)
{
    forSelection (view, [ignores] (VantorWidget& w)
    {
        w.ignoresVariations = ignores;

        if (ignores)
            w.valueState().storeInVariations (w.currentValue());
    });
    if (auto* owner = view.getOwner())
        owner->changed();
}

juce::PopupMenu WidgetEditMenu::build (VantorWidget& widget, RackView& view)
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<RackView> safeView (&view);
    juce::Component::SafePointer<VantorWidget> safeWidget (&widget);

    // Runs an action on the view (and the widget the menu was opened on) when both are
    // still there once the menu has closed.
    auto onView = [safeView] (std::function<void (RackView&)> action)
    {
        // The action is a std::function here, not a function pointer, because some entries capture
        // a value, such as the node id to map to.
        return [safeView, action]
        {
            if (safeView != nullptr)
                action (*safeView);
        };
    };

    auto onWidget = [safeView, safeWidget] (std::function<void (VantorWidget&, RackView&)> action)
    {
        return [safeView, safeWidget, action]
        {
            if (safeView != nullptr && safeWidget != nullptr)
                action (*safeWidget, *safeView);
        };
    };

    addClipboardItem (menu, copyCommand, "Copy", onView (copyAction));
    addClipboardItem (menu, pasteCommand, "Paste", onView (pasteAction));

    juce::PopupMenu pasteSpecial;
    // This helper captures by reference, which works because it is called only within build. The
    // entry's own callback runs after build has returned, so it takes font and colours by value.
    // The targets are collected when the entry is chosen, not when the menu is built.
    auto paste = [&] (const char* text, bool font, bool colours)
    {
        pasteSpecial.addItem (text, onWidget ([font, colours] (VantorWidget& w, RackView& v)
        {
            WidgetAttributePaste::pasteFromClipboard (w, selectedWidgets (v), font, colours);
        }));
    };
    paste ("Paste font attributes", true, false);
    paste ("Paste color attributes", false, true);
    paste ("Paste font and color attributes", true, true);
    menu.addSubMenu ("Paste special", pasteSpecial);

    addClipboardItem (menu, duplicateCommand, "Duplicate", onView (duplicateAction));

    menu.addSeparator();
    // Added with a result code instead of a callback, so the deletion happens in handleResult.
    menu.addItem (removeWidgets, "Remove");

    // Mapping and "Operations" need a rackspace; a widget without one goes straight on to the
    // stacking entries.
    if (auto* rackspace = widget.owningRackSpace)
    {
        menu.addSeparator();

        // The blocks by name (kept sorted as they are inserted).
        std::vector<std::pair<juce::String, juce::uint32>> blocks;
        rackspace->forEachGraphNode ([&] (RackSpace::Node* node)
        {
            std::pair<juce::String, juce::uint32> entry (rackspace->blockNames().getNodeName (node), (juce::uint32) node->nodeID.uid);
            // Each block is inserted after the last name that is not greater, so blocks of the
            // same name keep the order they were visited in. With "Amp" and "Reverb" present,
            // "Delay" goes to index 1. The comparison is case-sensitive: "amp" comes after
            // "Reverb".
            auto at = std::upper_bound (blocks.begin(), blocks.end(), entry,
                                        [] (const auto& a, const auto& b) { return a.first.compare (b.first) < 0; });
            blocks.insert (at, entry);
        });

        juce::PopupMenu mapTo;

        // The node id is copied into the callback by an init capture, since the blocks vector is
        // gone by the time the entry is chosen. Blocks sharing a name stay distinct because the
        // id, not the name, does the mapping.
        for (auto& [name, nodeId] : blocks)
            mapTo.addItem (name, onView ([nodeId = nodeId] (RackView& v) { v.setMappedNodeOfSelectedWidgets (nodeId); refreshWidgetSelectionPanel(); }));

        mapTo.addSeparator();
        // Node id 0 stands for no mapping.
        mapTo.addItem ("Unmap", onView ([] (RackView& v) { v.setMappedNodeOfSelectedWidgets (0); refreshWidgetSelectionPanel(); }));
        menu.addSubMenu ("Map to plugin", mapTo);

        // The noun is fixed when the menu is built, whereas the entries act on whatever is
        // selected when they are chosen.
        const auto noun = selectionNoun (view);
        juce::PopupMenu operations, showHide, locking, variations;
        showHide.addItem ("Show " + noun, onView ([] (RackView& v) { setSelectionHidden (v, false); }));
        showHide.addItem ("Hide " + noun, onView ([] (RackView& v) { setSelectionHidden (v, true); }));
        locking.addItem ("Lock " + noun, onView ([] (RackView& v) { setSelectionLocked (v, true); }));
        locking.addItem ("Unlock " + noun, onView ([] (RackView& v) { setSelectionLocked (v, false); }));
        variations.addItem ("Ignore variations", onView ([] (RackView& v) { setSelectionIgnoresVariations (v, true); }));
        variations.addItem ("Update on variations", onView ([] (RackView& v) { setSelectionIgnoresVariations (v, false); }));
        operations.addSubMenu ("Show/Hide", showHide);
        operations.addSubMenu ("Locking", locking);
        operations.addSubMenu ("Variations", variations);
        operations.addItem ("Widget links...", onWidget ([] (VantorWidget& w, RackView& v) { WidgetGroupDialogs::showWidgetLinksDialog (w, v); }));
        operations.addItem ("Radio groups...", onWidget ([] (VantorWidget& w, RackView& v) { WidgetGroupDialogs::showRadioGroupsDialog (w, v); }));
        menu.addSubMenu ("Operations", operations);
        menu.addSeparator();
    }

    menu.addItem (bringForward, "Bring forward");
    menu.addItem (bringToFront, "Bring to front");
    menu.addItem (sendBackward, "Send backward");
    menu.addItem (sendToBack, "Send to back");
    return menu;
}

void WidgetEditMenu::show (VantorWidget& widget, RackView& view)
{
    juce::Component::SafePointer<RackView> safeView (&view);
    // The callback captures only the view: the result codes apply to its selection, so the clicked
    // widget need not exist any more.
    build (widget, view).showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeView] (int result)
    {
        // The menu has closed: the widget it was opened on may go now.
        if (safeView != nullptr)
            handleResult (*safeView, result);
    });
}

void WidgetEditMenu::handleResult (RackView& view, int result)
{
    switch (result)
    {
        case removeWidgets: view.deleteSelectedWidgets(); break;
        case bringForward:  view.restackSelectedWidgets (RackView::Restack::forward); break;
        case bringToFront:  view.restackSelectedWidgets (RackView::Restack::toFront); break;
        case sendBackward:  view.restackSelectedWidgets (RackView::Restack::backward); break;
        case sendToBack:    view.restackSelectedWidgets (RackView::Restack::toBack); break;
        // Covers 0, which JUCE returns when the menu is dismissed, and any code other than the
        // five above.
        default: break;
    }
}

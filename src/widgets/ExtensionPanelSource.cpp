/*
 * Holds the one installed source of extension panels, offers its entries in a menu and turns the
 * chosen text into a panel of the rack view.
 */
#include "widgets/ExtensionPanelSource.h"

#include "widgets/RackUnit.h"
#include "widgets/RackView.h"

#include <atomic>

namespace
{
std::atomic<ExtensionPanelSource*> installed { nullptr };
}

ExtensionPanelSource* ExtensionPanelSource::get() noexcept
{
    return installed.load();
}

void ExtensionPanelSource::install (ExtensionPanelSource* source) noexcept
{
    installed = source;
}

void ExtensionPanelSource::uninstall (ExtensionPanelSource* source) noexcept
{
    // Clears the slot only while it still holds this source, so a late uninstall cannot remove a
    // newer one.
    installed.compare_exchange_strong (source, nullptr);
}

void ExtensionPanelSource::addExtensionsMenu (juce::PopupMenu& menu, RackView& view)
{
    auto* source = get();

    if (source == nullptr)
        return;

    // The entry can be chosen after the view has gone; the action then returns false.
    juce::Component::SafePointer<RackView> target (&view);
    juce::PopupMenu extensions;

    const bool offered = source->addPanelMenuItems (extensions, [target] (const juce::String& text)
    {
        return target != nullptr && loadPanelText (*target, text).wasOk();
    });

    if (offered)
    {
        menu.addSeparator();
        menu.addSubMenu ("Extensions", extensions);
    }
}

juce::Result ExtensionPanelSource::loadPanelText (RackView& view, const juce::String& text)
{
    auto* panel = view.addPanel (10, 0);
    const auto result = text.isEmpty() ? juce::Result::fail ("The extension supplied no panel")
                                       : panel->loadFromXmlText (text);

    if (result.failed())
    {
        // The panel was added before its text was read, so a failed read has to take it out again.
        view.removePanel (panel);
        return result;
    }

    panel->repaint();
    panel->setEditMode (true);
    panel->setSizeInUnits (panel->getSizeCode());
    view.setSize (view.getWidth(), view.computeContentHeight (true));
    return result;
}

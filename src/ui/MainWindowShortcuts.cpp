/*
 * Turns free function calls into calls on the current MainWindowServices, with null or no action
 * when there is none. Functions that post work look the services up again inside the posted call,
 * because the main window can appear or go away in between. The getters and
 * triggerMainWindowAsyncUpdate call straight through on the caller's thread.
 */
#include "ui/MainWindowShortcuts.h"

#include "ui/MainWindowServices.h"
#include "ui/NestedMessageLoop.h"

#include <cmath>

namespace
{
bool isMessageThread()
{
    // Asks for an existing message manager without creating one, so a call before start-up or
    // after shutdown counts as "not the message thread".
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

void refreshWidgetSelectionPanel()
{
    // Only a cheap test that spares a pointless post; the pointer is read again below, on the
    // message thread, before it is used.
    if (MainWindowServices::getCurrent() == nullptr)
        return;

    // A selection changed on another thread (a rackspace deactivated by a program
    // change) reaches the inspector later on the message thread: nothing here waits for it.
    if (! isMessageThread())
    {
        juce::MessageManager::callAsync ([] { refreshWidgetSelectionPanel(); });
        return;
    }

    if (auto* services = MainWindowServices::getCurrent())
        services->updatePropertiesPanel();
}

void showPanelsTabAsync()
{
    if (MainWindowServices::getCurrent() == nullptr)
        return;

    juce::MessageManager::callAsync ([]
    {
        if (auto* services = MainWindowServices::getCurrent())
            services->switchToRightPaneTab (0);
    });
}

void showPanelsTabOnMessageThread()
{
    // Off the message thread this posts twice: first to get there, then through
    // showPanelsTabAsync's own post.
    if (isMessageThread())
        showPanelsTabAsync();
    else
        juce::MessageManager::callAsync ([] { showPanelsTabAsync(); });
}

void bringMainWindowToFrontAsync()
{
    juce::MessageManager::callAsync ([]
    {
        if (auto* services = MainWindowServices::getCurrent())
            services->bringToFrontWithFocus();
    });
}

// With fraction 0.5, content 1001 and viewport 400 the product is 300.5, which gives 300. Content
// shorter than the viewport gives a negative product, raised to 0.
int getFrontPanelScrollPosition (double fraction, int contentHeight, int viewportHeight) noexcept
{
    // nearbyint rounds halves to even in the default rounding mode.
    const auto y = std::nearbyint (fraction * (double) (contentHeight - viewportHeight));
    return juce::jmax (0, (int) y);
}

void scrollFrontPanelAsync (double fraction)
{
    // NaN has to be replaced before the clamp: it fails every comparison, so jlimit would let it
    // through to the integer conversion.
    fraction = juce::jlimit (0.0, 1.0, std::isnan (fraction) ? 0.0 : fraction);

    juce::MessageManager::callAsync ([fraction]
    {
        auto* services = MainWindowServices::getCurrent();
        auto* viewport = services != nullptr ? services->getFrontPanelViewport() : nullptr;

        if (viewport == nullptr)
            return;

        if (auto* content = viewport->getViewedComponent())
            viewport->setViewPosition (0, getFrontPanelScrollPosition (fraction, content->getHeight(), viewport->getHeight()));
    });
}

void setPanelEditModeOnMessageThread (bool on)
{
    NestedMessageLoop::runWhenNotNested ([on]
    {
        auto* services = MainWindowServices::getCurrent();

        // The services can only toggle, so a call for the state already set must stop here or it
        // would switch to the opposite one.
        if (services == nullptr || services->isPanelEditMode() == on)
            return;

        services->toggleEditMode();
        NestedMessageLoop::run (50);
    });
}

juce::Component* getWiringView()
{
    auto* services = MainWindowServices::getCurrent();
    return services != nullptr ? services->getWiringView() : nullptr;
}

juce::Component* getWidgetInspectorPanel()
{
    auto* services = MainWindowServices::getCurrent();
    return services != nullptr ? services->getWidgetInspectorPanel() : nullptr;
}

juce::Component* getSingleSelectedWiringBlock()
{
    auto* services = MainWindowServices::getCurrent();

    if (services == nullptr)
        return nullptr;

    const auto selected = services->getSelectedWiringBlocks();
    // The array is a snapshot from the services; use the returned pointer at once and don't store
    // it.
    return selected.size() == 1 ? selected.getFirst() : nullptr;
}

void triggerMainWindowAsyncUpdate()
{
    if (auto* services = MainWindowServices::getCurrent())
        services->triggerMenuUpdate();
}

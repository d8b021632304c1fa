/*
 * Filters the tips JUCE finds for a component: getTipFor drops them while tooltips are disabled,
 * otherwise chooseTipText picks one part.
 */
#include "ui/KVTooltipWindow.h"

#include "base/AppProperties.h"
#include "base/RuntimeFlags.h"

KVTooltipWindow::KVTooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (parent, millisecondsBeforeTipAppears)
{
}

KVTooltipWindow::~KVTooltipWindow() = default;

juce::String KVTooltipWindow::getTipFor (juce::Component& component)
{
    if (RuntimeFlags::tooltipsDisabled.load())
        return {};

    const auto tip = juce::TooltipWindow::getTipFor (component);
    // Asks for the store without creating it; until it exists the normal text is shown.
    auto* store = AppProperties::getInstanceIfCreated();
    return chooseTipText (tip, store != nullptr && store->getHippyMode());
}

juce::String KVTooltipWindow::chooseTipText (const juce::String& tip, bool hippyMode)
{
    if (! tip.containsChar ('`'))
        return tip;

    juce::StringArray parts;
    parts.addTokens (tip, "`", {});

    // "Open`Far out" gives "Open" normally and "Far out" in hippy mode.
    const int wanted = hippyMode ? 1 : 0;
    return wanted < parts.size() ? parts[wanted].trim() : juce::String();
}

#include "ui/KVTooltipWindow.h"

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

    return juce::TooltipWindow::getTipFor (component);
}

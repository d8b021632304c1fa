#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The tooltip window of the system's windows: a JUCE tooltip window that shows no
    tooltip while the tooltip switch is on (option "disableAllTooktips", copied to
    RuntimeFlags::tooltipsDisabled at start-up and by the display options).

    The main window owns one for the whole desktop; the delay comes from the option
    "tooltipDelay".

    Threads: message thread.
*/
class KVTooltipWindow : public juce::TooltipWindow
{
public:
    explicit KVTooltipWindow (juce::Component* parent = nullptr, int millisecondsBeforeTipAppears = 700);
    ~KVTooltipWindow() override;

    /** The component's tooltip, or nothing while tooltips are switched off. */
    juce::String getTipFor (juce::Component& component) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTooltipWindow)
};

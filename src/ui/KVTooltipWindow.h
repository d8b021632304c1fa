#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The tooltip window of the system's windows: a JUCE tooltip window that shows no
    tooltip while the tooltip switch is on (option "disableAllTooktips", copied to
    RuntimeFlags::tooltipsDisabled at start-up and by the display options).

    The main window owns one for the whole desktop; the delay comes from the option
    "tooltipDelay".

    A tooltip may carry a second text after a back-quote ("`"): the first part is shown
    normally, the second while the option "hippyMode" is on, each trimmed. Every
    control's tip is read through this window, so every control follows the rule.

    Threads: message thread.
*/
class KVTooltipWindow : public juce::TooltipWindow
{
public:
    explicit KVTooltipWindow (juce::Component* parent = nullptr, int millisecondsBeforeTipAppears = 700);
    ~KVTooltipWindow() override;

    /** The component's tooltip, or nothing while tooltips are switched off. */
    juce::String getTipFor (juce::Component& component) override;

    /** The text to show for a tooltip: without a back-quote the tip as it is; with one,
        the first back-quote-separated part (or the second while hippyMode), trimmed,
        empty when that part is missing. */
    static juce::String chooseTipText (const juce::String& tip, bool hippyMode);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTooltipWindow)
};

#pragma once

#include "options/OptionsPageLook.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

/**
    A switch of an option page with its clickable caption: a click on the caption flips
    the switch. The label tooltip explains the option; the switch may have one of its own.

    Threads: message thread.
*/
struct OptionsSwitchRow
{
    OptionsSwitchRow (const char* switchName, const juce::String& labelName, const juce::String& text,
                      const juce::String& labelTooltip, const juce::String& switchTooltip = {})
        : toggle (switchName), label (labelName, text)
    {
        toggle.setButtonText ({});
        toggle.setTooltip (switchTooltip);
        label.setFont (OptionsPageLook::captionFont());
        label.setTooltip (labelTooltip);
    }

    void setVisible (bool v)   { toggle.setVisible (v); label.setVisible (v); }

    /** Lets the listener hear the switch and shows the switch and its caption on the page. */
    void show (juce::Component& page, juce::Button::Listener* listener)
    {
        toggle.addListener (listener);
        page.addAndMakeVisible (toggle);
        page.addAndMakeVisible (label);
    }

    KVToggleSwitch toggle;
    KVClickableLabel label;
};

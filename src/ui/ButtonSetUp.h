#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The set-up that the editors' buttons share: the text and tooltip, the listener that
    hears the button, and the button shown in its parent (in that order).

    Threads: message thread.
*/
namespace ButtonSetUp
{
    /** Sets the text and tooltip, adds the listener and shows the button in the parent. */
    void show (juce::Component& parent, juce::Button& button, const juce::String& text,
               const juce::String& tooltip, juce::Button::Listener* listener);

    /** The same, giving the button its component name first. */
    void show (juce::Component& parent, juce::Button& button, const juce::String& name, const juce::String& text,
               const juce::String& tooltip, juce::Button::Listener* listener);
}

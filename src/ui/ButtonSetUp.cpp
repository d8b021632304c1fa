/*
 * Wires up a button in one call; the longer overload sets the component name and leaves the rest
 * to the shorter one.
 */
#include "ui/ButtonSetUp.h"

void ButtonSetUp::show (juce::Component& parent, juce::Button& button, const juce::String& text,
                        const juce::String& tooltip, juce::Button::Listener* listener)
{
    button.setButtonText (text);
    button.setTooltip (tooltip);
    // The button keeps a plain pointer and does not own the listener.
    button.addListener (listener);
    parent.addAndMakeVisible (button);
}

void ButtonSetUp::show (juce::Component& parent, juce::Button& button, const juce::String& name, const juce::String& text,
                        const juce::String& tooltip, juce::Button::Listener* listener)
{
    button.setName (name);
    show (parent, button, text, tooltip, listener);
}

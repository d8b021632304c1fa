/*
 * Adds no behaviour to the toggle button beyond passing its name on.
 */
#include "ui/KVColoredCheckbox.h"

KVColoredCheckbox::KVColoredCheckbox (const juce::String& buttonName)
    : juce::ToggleButton (buttonName)
{
}

KVColoredCheckbox::~KVColoredCheckbox() = default;

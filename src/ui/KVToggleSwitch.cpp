/*
 * Only constructs the switch; clicking and state come from juce::ToggleButton.
 */
#include "ui/KVToggleSwitch.h"

KVToggleSwitch::KVToggleSwitch (const juce::String& buttonName) : juce::ToggleButton (buttonName) {}

KVToggleSwitch::~KVToggleSwitch() = default;

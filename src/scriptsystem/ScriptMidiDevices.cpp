#include "scriptsystem/ScriptMidiDevices.h"

std::function<juce::StringArray()> ScriptMidiDevices::inputNames;
std::function<juce::StringArray()> ScriptMidiDevices::outputNames;
std::function<bool (const juce::String&, const juce::MidiMessage&)> ScriptMidiDevices::sendNow;
std::function<bool()> ScriptMidiDevices::isSetlistViewShowing;

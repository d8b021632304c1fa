#pragma once

#include "scriptsystem/ScriptMidiDevices.h"

/**
    The MIDI device functions of scripts reach the physical ports in use and the opened
    outputs of Globals through it (sending is shown in the global MIDI monitor as every
    sent message is). Installed once by wireLayers.

    Threads: the script's thread; Globals keeps an output alive for the send.
*/
class GlobalsScriptMidiDevices : public ScriptMidiDevices
{
public:
    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    bool sendNow (const juce::String& outputName, const juce::MidiMessage& message) override;
};

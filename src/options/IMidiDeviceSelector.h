#pragma once

#include <juce_core/juce_core.h>

/**
    What a MIDI port list (MidiSelectorListBox) asks of the page that owns it: whether
    a port is shown ticked, and what a flip of its tick does.

    Threads: message thread.
*/
class IMidiDeviceSelector
{
public:
    virtual bool isMidiDeviceEnabled (const juce::String& deviceName, bool isInput) = 0;
    virtual void setMidiDeviceEnabled (const juce::String& deviceName, bool isInput) = 0;
    virtual ~IMidiDeviceSelector() = default;
};

/** An owner whose input lists show whether the current rig follows each port's MIDI
    clock ("Rx Clock"). */
class ISupportsMidiClock
{
public:
    virtual ~ISupportsMidiClock() = default;

    /** The MIDI inputs whose clock the current rig follows. */
    virtual juce::StringArray getInputsRespondingToMidiClock() = 0;
};

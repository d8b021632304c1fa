#pragma once

#include "mididevice/MidiDeviceBackend.h"

#include <map>

/**
    The MIDI ports of the platform's MIDI service (ALSA on Linux) through JUCE's
    MidiInput and MidiOutput.

    Inputs are listed and opened under unique names (a second device of one name is
    "name-2"); outputs are opened by their index.

    Threads: as MidiDeviceBackend. The open inputs are kept under a lock of their own.
*/
class JuceMidiDeviceBackend : public MidiDeviceBackend,
                              private juce::MidiInputCallback
{
public:
    JuceMidiDeviceBackend();
    ~JuceMidiDeviceBackend() override;

    /** False when the platform's MIDI service cannot be opened (no ALSA sequencer device):
        then no port is listed or opened through it, so its library prints no error on each
        look; the absence is logged once. Any thread. */
    static bool isServiceAvailable();

    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;
    bool setInputOpen (const juce::String& name, bool shouldBeOpen) override;
    bool isInputOpen (const juce::String& name) const override;
    std::unique_ptr<KVMidiOutput> openOutput (int index) override;

private:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    mutable juce::CriticalSection inputLock;
    std::map<juce::String, std::unique_ptr<juce::MidiInput>> openInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiDeviceBackend)
};

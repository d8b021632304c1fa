#pragma once

#include "mididevice/LastMessageTracker.h"
#include "mididevice/MidiInputCallbackTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <string>

/**
    What the system keeps with every open MIDI input of the device layer: the
    per-device script callback table that the gig script attaches (owned, null when
    none), the device name, and the last controller values seen on the input.

    The device layer (KVAudioDeviceManager) creates one when it opens an input and
    deletes it, with its attached table, when it closes the input.

    Threads: the callback table is attached, detached and read under the device
    manager's MIDI-callback lock; the tracker is written on the input's thread and may
    be read anywhere.
*/
class MidiInputProxy
{
public:
    explicit MidiInputProxy (const juce::String& name);
    virtual ~MidiInputProxy();

    /** The device name the input was opened under. */
    juce::String getName() const   { return juce::String::fromUTF8 (deviceName.c_str()); }

    /** The per-device callback table attached by the gig script, or null. */
    std::unique_ptr<MidiInputCallbackTable> scriptCallbacks;

    /** The device name as a UTF-8 string. */
    const std::string deviceName;

    /** The last controller value per controller and channel. */
    LastMessageTracker lastMessages;

    /** True when MIDI clock from this input is followed (the current rig says so).
        Guarded by the MIDI callback lock. */
    bool respondsToMidiClock = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputProxy)
};

/**
    Looks at each message of a physical input before the device layer processes it.
    The gig script is the one installed in the application.
*/
class KVMidiInputInterceptor
{
public:
    virtual ~KVMidiInputInterceptor() = default;

    /** Called on the input's thread under the MIDI-callback lock; true consumes the
        message (the device layer does nothing more with it). */
    virtual bool interceptIncomingMidi (MidiInputProxy& input, const juce::MidiMessage& message) = 0;
};

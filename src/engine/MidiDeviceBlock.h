#pragma once

#include <juce_core/juce_core.h>

class KVScriptManager;
class RuntimeEngine;

/**
    A MIDI In or MIDI Out block as the rackspace reaches it: the device it uses, the
    rackspace script its MIDI callbacks run on, and what the rackspace tells it on a
    panic, a device change and when it starts being edited. The MIDI blocks implement
    it; the engine makes them through InternalPluginRegistry.

    Threads: the message thread, or the thread that switches rackspaces.
*/
class MidiDeviceBlock
{
public:
    virtual ~MidiDeviceBlock() = default;

    /** True for a MIDI In block, false for a MIDI Out block. */
    virtual bool isMidiInputBlock() const = 0;

    /** The device the block uses ("OMNI", "OSC" or a device name). */
    virtual juce::String getMidiDeviceName() const = 0;

    /** Switches the block to another device (the caller renames the block after it). */
    virtual void setMidiDeviceName (const juce::String& deviceName) = 0;

    /** Stops every sounding note: a MIDI Out block always, a MIDI In block only while
        its graph runs. */
    virtual void panic (bool graphRunning) = 0;

    /** The output device of that name is no longer available. */
    virtual void outputDeviceUnavailable (const juce::String& deviceName)   { juce::ignoreUnused (deviceName); }

    /** The output device of that name is listed again (it came back, or was included):
        a block that sends to it picks the new output up. */
    virtual void outputDeviceAvailable (const juce::String& deviceName)   { juce::ignoreUnused (deviceName); }

    /** The OSC target list or the OSC options changed: the block looks its OSC target
        up again (a MIDI In block also drops its OSC patchbay when it is no longer
        allowed). */
    virtual void oscTargetsChanged() {}

    /** The rackspace whose script runs the block's MIDI callbacks. */
    virtual void setScriptOwner (KVScriptManager* owner)   { juce::ignoreUnused (owner); }

    /** A MIDI In block builds its callback tables from the script's MIDI callbacks
        declared "From" the handle, run on the engine; a null engine or an empty handle
        clears them, so the block's MIDI reaches no script. */
    virtual void bindScriptMidiCallbacks (RuntimeEngine* engine, const juce::String& handle)
    {
        juce::ignoreUnused (engine, handle);
    }

    /** The block was added to the rackspace being edited: a MIDI In block starts
        listening to its device at once. */
    virtual void addedToEditedRackspace() {}
};

#pragma once

#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MidiDeviceBlock.h"
#include "mididevice/MidiDeviceBackend.h"
#include "script/host/KVMidiEventBlockingManager.h"
#include "script/host/MidiEventScriptCallbackSystem.h"

#include <atomic>

/**
    The MIDI In block: brings the MIDI of one input device ("OMNI": every input,
    "OSC": OSC input) into a rackspace graph.

    This is the minimal form that the MIDI blocks subsystem will replace. While its
    rackspace is active (and from the moment it is added to the edited rackspace) it
    is registered with the device manager for its input ("OMNI": every input, "OSC":
    none). Each incoming message first goes through the blocking dispatch table with
    the block's blocking flags and its script callback table (the rackspace script's
    callbacks "From" this block): a blocked message, or one given to a callback, is
    dropped; the others are output in the next block. It keeps track of held notes
    (so a rackspace with holdover keeps sounding), sends all-notes-off when reset,
    and finishes a bypass in its own processing block.

    Threads: injectMessage and handleIncomingMidiMessage on any thread (the MIDI
    input's); processBlock on the audio thread; the rest on the message thread or the
    thread that switches rackspaces.
*/
class MIDIMessageReceiver : public InternalPlugin,
                            public MidiDeviceBlock,
                            public KVMidiEventBlockingManager,
                            private KVMidiInputCallback,
                            private juce::AsyncUpdater
{
public:
    static constexpr const char* baseName = InternalPluginRegistry::midiInBaseName;

    explicit MIDIMessageReceiver (const juce::String& deviceName);
    ~MIDIMessageReceiver() override;

    /** Queues a message for the next block. */
    void injectMessage (const juce::MidiMessage& message);

    /** Registers the block with its input device ("OMNI": all inputs; "OSC" or no
        device: none) and empties its pending messages. */
    void registerMidiInputCallback();

    /** Removes the block's registration with every input. */
    void unregisterMidiInputCallback();

    /** The block's script callback table (the owning rackspace script fills it). */
    MidiEventScriptCallbackSystem& getScriptCallbacks() noexcept   { return scriptCallbacks; }

    /** The device the block listens to. */
    const juce::String& getMidiInputDevice() const noexcept   { return deviceName; }
    void setMidiInputDevice (const juce::String& newDeviceName);

    /** The number of notes currently held on. */
    int getNumHeldNotes() const noexcept   { return heldNotes.load(); }

    /** Set under the processing lock; the block suspends itself after its next block. */
    std::atomic<bool> pendingBypass { false };

    /** The rackspace script engine the block's MIDI callbacks run on. */
    void* scriptEngine = nullptr;

    //==============================================================================
    // The block as the rackspace reaches it
    bool isMidiInputBlock() const override   { return true; }
    juce::String getMidiDeviceName() const override   { return deviceName; }
    void setMidiDeviceName (const juce::String& newDeviceName) override   { setMidiInputDevice (newDeviceName); }
    void panic (bool graphRunning) override   { if (graphRunning) reset(); }
    void setScriptOwner (KVScriptManager* owner) override   { scriptEngine = owner; }
    void addedToEditedRackspace() override   { registerMidiInputCallback(); }
    bool deferBypass() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    void reset() override;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return false; }
    bool producesMidi() const override              { return true; }
    bool hasEditor() const override                 { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override   { scriptCallbacks.reset(); }
    void rackspaceActivated() override;
    void rackspaceDeactivated() override;
    void blockDuplicated() override;
    bool resetBlockState (bool holdover) override;
    bool registerOSCHandlers (const juce::String& handle) override;

private:
    void handleAsyncUpdate() override;
    void handleIncomingMidiMessage (const juce::String& device, const juce::MidiMessage& message) override;

    juce::String deviceName;
    juce::MidiMessageCollector collector;
    MidiEventScriptCallbackSystem scriptCallbacks;
    bool registered = false;
    std::atomic<bool> sendAllNotesOff { false };
    std::atomic<int> heldNotes { 0 };
    bool noteOn[16][128] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiver)
};

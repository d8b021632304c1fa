#pragma once

#include "engine/InternalPlugin.h"

#include <atomic>

/**
    The MIDI In block: brings the MIDI of one input device ("OMNI": every input,
    "OSC": OSC input) into a rackspace graph.

    This is the minimal form that the MIDI blocks subsystem will replace: messages
    reach it through injectMessage() (the device routing comes with the MIDI layer);
    it outputs them in the next block, keeps track of held notes (so a rackspace with
    holdover keeps sounding), sends all-notes-off when reset, and finishes a bypass in
    its own processing block.

    Threads: injectMessage on any thread; processBlock on the audio thread; the rest
    on the message thread or the thread that switches rackspaces.
*/
class MIDIMessageReceiver : public InternalPlugin,
                            private juce::AsyncUpdater
{
public:
    static constexpr const char* baseName = "MIDI In";

    explicit MIDIMessageReceiver (const juce::String& deviceName);
    ~MIDIMessageReceiver() override;

    /** Queues a message for the next block. */
    void injectMessage (const juce::MidiMessage& message);

    /** Registers the block's collector with its input device (nothing yet). */
    void registerMidiInputCallback() {}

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
    void releaseScriptBindings() override {}
    bool resetBlockState (bool holdover) override;
    bool registerOSCHandlers (const juce::String& handle) override;

private:
    void handleAsyncUpdate() override;

    juce::String deviceName;
    juce::MidiMessageCollector collector;
    std::atomic<bool> sendAllNotesOff { false };
    std::atomic<int> heldNotes { 0 };
    bool noteOn[16][128] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiver)
};

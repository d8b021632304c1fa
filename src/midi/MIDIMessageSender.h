#pragma once

#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MidiDeviceBlock.h"
#include "mididevice/MidiDeviceBackend.h"

/**
    The MIDI Out block: sends the MIDI that reaches it to one output device (or over
    OSC).

    This is the minimal form that the MIDI blocks subsystem will replace: it keeps its
    device name and counts what it would send.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class MIDIMessageSender : public InternalPlugin,
                          public MidiDeviceBlock
{
public:
    static constexpr const char* baseName = InternalPluginRegistry::midiOutBaseName;

    explicit MIDIMessageSender (const juce::String& deviceName);
    ~MIDIMessageSender() override;

    const juce::String& getMidiOutputDevice() const noexcept   { return deviceName; }
    void setMidiOutputDevice (const juce::String& newDeviceName)   { deviceName = newDeviceName; }

    /** The open output (null when none). */
    KVMidiOutput* output = nullptr;
    juce::CriticalSection outputLock;

    //==============================================================================
    // The block as the rackspace reaches it
    bool isMidiInputBlock() const override   { return false; }
    juce::String getMidiDeviceName() const override   { return deviceName; }
    void setMidiDeviceName (const juce::String& newDeviceName) override   { setMidiOutputDevice (newDeviceName); midiDeviceChanged(); }
    void panic (bool) override   { reset(); }
    void outputDeviceUnavailable (const juce::String& unavailableDevice) override;

    /** The number of messages that reached the block. */
    int getNumMessagesReceived() const noexcept   { return messagesReceived.load(); }

    const juce::String getName() const override;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return false; }
    bool hasEditor() const override                 { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override {}

private:
    juce::String deviceName;
    std::atomic<int> messagesReceived { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSender)
};

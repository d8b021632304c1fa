#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    Receives the messages of the MIDI inputs, with the name of the input they came
    from. Called on the input's own thread.
*/
class KVMidiInputCallback
{
public:
    virtual ~KVMidiInputCallback() = default;

    /** A message arrived from the named input. */
    virtual void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) = 0;
};

//==============================================================================
/**
    One open MIDI output port.

    Threads: sendMessageNow may be called from any thread; the port is opened and
    deleted on the message thread.
*/
class KVMidiOutput
{
public:
    virtual ~KVMidiOutput() = default;

    /** The device name the port was opened under. */
    virtual juce::String getName() const = 0;

    /** Sends one message at once. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    /** Sends every message of the buffer at once, in order. */
    virtual void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer);

    /** True for an output that takes messages on the audio thread itself (see
        sendFromAudioThread): a JACK MIDI port, whose messages leave in the port's buffer
        at their frame. Others are sent from a thread of their own. */
    virtual bool takesMessagesFromAudioThread() const noexcept   { return false; }

    /** Audio thread (of outputs that take messages there): queues the bytes to leave at
        this sample of the device's current block (its start is 0), in the order of
        every message queued or sent on this output. Allocates nothing, takes no lock
        and never waits. False when the message was not taken (no room, too long, the
        port is gone): the caller sends it another way or drops it. */
    virtual bool sendFromAudioThread (const juce::uint8* data, int numBytes, int sampleInDeviceBlock) noexcept
    {
        juce::ignoreUnused (data, numBytes, sampleInDeviceBlock);
        return false;
    }
};

//==============================================================================
/**
    Where the system's MIDI ports come from: the lists of input and output device
    names in the order the MIDI service gives them, inputs that can be opened and then
    deliver their messages to one sink, and outputs opened by their index in the
    output list.

    The application uses JuceMidiDeviceBackend (the platform's MIDI service through
    JUCE). Tests install a backend of their own in the device manager to inject device
    lists and messages.

    Threads: the lists may be read from any thread; inputs and outputs are opened and
    closed on the message thread. Open inputs call the sink on their own threads.
*/
class MidiDeviceBackend
{
public:
    virtual ~MidiDeviceBackend() = default;

    /** The names of the MIDI inputs the service lists now, in its order. */
    virtual juce::StringArray getInputDeviceNames() = 0;

    /** The names of the MIDI outputs the service lists now; index = device index. */
    virtual juce::StringArray getOutputDeviceNames() = 0;

    /** Opens (and starts) or closes the named input; false when it cannot be opened.
        Opening an open input or closing a closed one changes nothing. */
    virtual bool setInputOpen (const juce::String& name, bool shouldBeOpen) = 0;

    /** True while the named input is open. */
    virtual bool isInputOpen (const juce::String& name) const = 0;

    /** Opens the output at this index of getOutputDeviceNames(); null when it fails. */
    virtual std::unique_ptr<KVMidiOutput> openOutput (int index) = 0;

    /** Makes a device list unique, as the system names its ports: the second and later
        devices of one name get "-2", "-3" and so on (the first keeps its name). Backends
        list and open their inputs under these names. */
    static juce::StringArray makeNamesUnique (const juce::StringArray& names);

    /** Sets where open inputs deliver their messages (null: nowhere). Set it before any
        input is opened; it is read on the input threads. */
    void setInputSink (KVMidiInputCallback* sink) noexcept   { inputSink = sink; }

protected:
    /** Hands a message of an open input to the sink. Called on the input's thread. */
    void deliver (const juce::String& deviceName, const juce::MidiMessage& message)
    {
        if (auto* sink = inputSink.load())
            sink->handleIncomingMidiMessage (deviceName, message);
    }

private:
    std::atomic<KVMidiInputCallback*> inputSink { nullptr };
};

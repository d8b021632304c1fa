#pragma once

#include "mididevice/MidiDeviceBackend.h"

#include <memory>
#include <vector>

namespace kvtest
{

/**
    A MIDI device layer whose ports a test makes up: it sets the input and output
    device lists (and changes them to play hot-plugging), sends messages from inputs,
    and sees what the system opened, closed and sent.

    Install it in the device manager before Globals opens the ports:

    @code
    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setOutputDevices ({ "Synth", "Lights" });
    Globals::getInstance()->getDeviceManager().setMidiBackend (midi);
    Globals::getInstance()->initialise();
    @endcode

    Messages sent with sendFromInput() reach the device manager on the calling thread,
    as a real input's would on its own thread. Thread-safe throughout.
*/
class InjectedMidiBackend : public MidiDeviceBackend
{
public:
    InjectedMidiBackend();
    ~InjectedMidiBackend() override;

    /** The device lists the MIDI service reports from now on. Inputs of one name are
        listed, opened and sent from as "name", "name-2" and so on. */
    void setInputDevices (const juce::StringArray& names);
    void setOutputDevices (const juce::StringArray& names);

    /** Makes opening the named output fail (or succeed again). */
    void setOutputFails (const juce::String& name, bool fails);

    /** Outputs of that name opened from now on take messages on the audio thread, as
        a JACK MIDI port does (KVMidiOutput::sendFromAudioThread): without a lock, into
        a log of fixed room (131072 messages), each with its sample in the device's
        block. getSentMessages has them in order with the ones sent from other threads. */
    void setOutputTakesAudioThreadMessages (const juce::String& name, bool takes);

    /** The samples in the device's block of the messages handed over on the audio
        thread to outputs of that name, in order. */
    std::vector<int> getAudioThreadSamples (const juce::String& name) const;

    /** Delivers a message from the named input; false when that input is not open. */
    bool sendFromInput (const juce::String& name, const juce::MidiMessage& message);

    /** The inputs open now. */
    juce::StringArray getOpenInputs() const;

    /** The outputs open now (opened and not yet deleted), in the order opened. */
    juce::StringArray getOpenOutputs() const;

    /** How often the named output was opened successfully. */
    int getNumTimesOpened (const juce::String& name) const;

    /** The device indexes asked for by openOutput, in order. */
    std::vector<int> getRequestedOutputIndexes() const;

    /** The messages sent to outputs of that name, in order. */
    std::vector<juce::MidiMessage> getSentMessages (const juce::String& name) const;

    // MidiDeviceBackend
    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;
    bool setInputOpen (const juce::String& name, bool shouldBeOpen) override;
    bool isInputOpen (const juce::String& name) const override;
    std::unique_ptr<KVMidiOutput> openOutput (int index) override;

    /** What the backend and its outputs share (outputs may outlive the backend). */
    struct State;

private:
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (InjectedMidiBackend)
};

} // namespace kvtest

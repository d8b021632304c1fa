/*
 * Lists, opens and closes the platform's MIDI ports through JUCE and passes incoming messages on
 * under the name each input is listed by. Listing ports or opening a new one first asks
 * isServiceAvailable, so without the service the lists are empty and opening fails. Inputs are
 * found by unique name and kept in openInputs under inputLock until closed; outputs are found by
 * index and handed to the caller, who owns them. Incoming messages go straight to deliver without
 * taking inputLock.
 */
#include "mididevice/JuceMidiDeviceBackend.h"

#include <unistd.h>

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}

class JuceMidiOutput : public KVMidiOutput
{
public:
    // Takes ownership; o must not be null, because the methods use it unchecked. openOutput wraps
    // only a device that did open.
    explicit JuceMidiOutput (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}

    juce::String getName() const override                          { return output->getName(); }
    void sendMessageNow (const juce::MidiMessage& m) override       { output->sendMessageNow (m); }
    void sendBlockOfMessagesNow (const juce::MidiBuffer& b) override { output->sendBlockOfMessagesNow (b); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

JuceMidiDeviceBackend::JuceMidiDeviceBackend() = default;

JuceMidiDeviceBackend::~JuceMidiDeviceBackend()
{
    const juce::ScopedLock sl (inputLock);
    for (auto& input : openInputs)
        input.second->stop();
    openInputs.clear();
}

bool JuceMidiDeviceBackend::isServiceAvailable()
{
   #if JUCE_LINUX
    // The check runs on the first call only, and the language makes that safe with several threads
    // calling at once. The answer then holds until the program ends, even if the device appears
    // later.
    static const bool available = []
    {
        const char* device = "/dev/snd/seq";
        const bool canOpen = ::access (device, R_OK | W_OK) == 0;

        if (! canOpen)
            juce::Logger::writeToLog ("MIDI: the ALSA sequencer (" + juce::String (device)
                                      + ") is not available; MIDI ports come through JACK only");
        return canOpen;
    }();
    return available;
   #else
    return true;
   #endif
}

juce::StringArray JuceMidiDeviceBackend::getInputDeviceNames()
{
    return isServiceAvailable() ? makeNamesUnique (namesOf (juce::MidiInput::getAvailableDevices())) : juce::StringArray();
}

juce::StringArray JuceMidiDeviceBackend::getOutputDeviceNames()
{
    // Names are left as they are, duplicates included, because outputs are opened by position and
    // not by name.
    return isServiceAvailable() ? namesOf (juce::MidiOutput::getAvailableDevices()) : juce::StringArray();
}

bool JuceMidiDeviceBackend::setInputOpen (const juce::String& name, bool shouldBeOpen)
{
    // Declared outside the locked block so that the input outlives it and is stopped and deleted
    // after inputLock is released.
    std::unique_ptr<juce::MidiInput> closing;
    {
        const juce::ScopedLock sl (inputLock);
        auto existing = openInputs.find (name);

        if (! shouldBeOpen)
        {
            // Closing an input that is not open does nothing and still returns true.
            if (existing != openInputs.end())
            {
                closing = std::move (existing->second);
                openInputs.erase (existing);
            }
        }
        else
        {
            if (existing != openInputs.end())
                return true;

            if (! isServiceAvailable())
                return false;

            const auto devices = juce::MidiInput::getAvailableDevices();
            // Built from the same device array that is indexed below, so a name and its identifier
            // belong together. Two devices called "Keys" are listed as "Keys" and "Keys-2"; asking
            // for "Keys-2" gives index 1 and opens the second one.
            const auto names = makeNamesUnique (namesOf (devices));

            for (int index = 0; index < devices.size(); ++index)
            {
                if (names[index] != name)
                    continue;

                if (auto input = juce::MidiInput::openDevice (devices[index].identifier, this))
                {
                    // Its messages are delivered under the name it is listed by.
                    input->setName (name);
                    input->start();
                    openInputs[name] = std::move (input);
                    return true;
                }
                return false;
            }
            return false;
        }
    }

    // Stopped outside the lock: stopping waits for the input's thread, which may be
    // delivering a message right now.
    if (closing != nullptr)
        closing->stop();
    return true;
}

bool JuceMidiDeviceBackend::isInputOpen (const juce::String& name) const
{
    const juce::ScopedLock sl (inputLock);
    return openInputs.find (name) != openInputs.end();
}

std::unique_ptr<KVMidiOutput> JuceMidiDeviceBackend::openOutput (int index)
{
    if (! isServiceAvailable())
        return {};

    const auto devices = juce::MidiOutput::getAvailableDevices();
    // The list may have shrunk since the caller read it, so an index outside it gives null.
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    if (auto output = juce::MidiOutput::openDevice (devices[index].identifier))
        return std::make_unique<JuceMidiOutput> (std::move (output));

    return {};
}

void JuceMidiDeviceBackend::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    deliver (source != nullptr ? source->getName() : juce::String(), message);
}

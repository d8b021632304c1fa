#include "mididevice/MidiDeviceBackend.h"

void KVMidiOutput::sendBlockOfMessagesNow (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        sendMessageNow (metadata.getMessage());
}

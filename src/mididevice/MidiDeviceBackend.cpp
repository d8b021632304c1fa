/*
 * Sends a block message by message and numbers the repeated names in a device list.
 */
#include "mididevice/MidiDeviceBackend.h"

void KVMidiOutput::sendBlockOfMessagesNow (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        sendMessageNow (metadata.getMessage());
}

juce::StringArray MidiDeviceBackend::makeNamesUnique (const juce::StringArray& names)
{
    juce::StringArray unique;
    for (int i = 0; i < names.size(); ++i)
    {
        // Counts equal names earlier in the list: A, B, A, A gives A, B, A-2, A-3.
        int occurrence = 1;
        for (int j = 0; j < i; ++j)
            if (names[j] == names[i])
                ++occurrence;

        unique.add (occurrence == 1 ? names[i] : names[i] + "-" + juce::String (occurrence));
    }
    return unique;
}

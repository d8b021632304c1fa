/*
 * Checks status, length and data bytes in turn, and builds a juce::MidiMessage only from bytes
 * that pass.
 */
#include "extensions/ExtensionMidi.h"

bool ExtensionMidi::isWholeMessage (const unsigned char* data, int length) noexcept
{
    if (data == nullptr || length <= 0)
        return false;

    const int status = data[0];

    if (status < 0x80 || status == 0xf4 || status == 0xf5 || status == 0xf7 || status == 0xf9 || status == 0xfd)
        return false;

    if (status == 0xf0)
    {
        // The shortest system-exclusive message accepted is F0 F7, with no data between.
        if (length < 2 || data[length - 1] != 0xf7)
            return false;

        for (int i = 1; i < length - 1; ++i)
            if (data[i] >= 0x80)
                return false;

        return true;
    }

    // The status fixes the length: 0x90 takes 3 bytes, 0xc0 takes 2 and 0xf8 just 1.
    if (length != juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status))
        return false;

    for (int i = 1; i < length; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}

bool ExtensionMidi::makeMessage (const unsigned char* data, int length, juce::MidiMessage& message)
{
    if (! isWholeMessage (data, length))
        return false;

    message = juce::MidiMessage (data, length);
    return true;
}

/*
 * Turns a MIDI message into an identity text, an integer key and a display text.
 * getMidiEventIdentity joins the device name, the wording chosen by kindText and the channel,
 * while getMidiMessageKey works from the bytes alone. byteAt lets them look at data bytes without
 * checking the length first.
 */
#include "base/MidiEventIdentity.h"
#include "base/MidiMessageDescription.h"
#include "base/MusicalText.h"

namespace
{
    /** Byte i of the message, 0 when the message is shorter. */
    int byteAt (const juce::MidiMessage& message, int i)
    {
        return i < message.getRawDataSize() ? message.getRawData()[i] : 0;
    }

    juce::String kindText (const juce::MidiMessage& message)
    {
        const int kind = byteAt (message, 0) & 0xf0;
        const int d1 = byteAt (message, 1);
        const int d2 = byteAt (message, 2);

        if (kind == 0xe0)
            return "Pitch Wheel";

        if (kind == 0xb0)
            return "Controller " + juce::String (d1);

        if (kind == 0x90 && d2 != 0)
            return "Note ON " + getMidiNoteName (d1, true);

        // A note on that gets this far has velocity 0, which MIDI treats as a note off.
        if (kind == 0x80 || kind == 0x90)
            return "Note OFF " + getMidiNoteName (d1, true);

        if (kind == 0xd0)
            return "Aftertouch";

        if (kind == 0xa0)
            return "Polytouch " + getMidiNoteName (d1, true);

        // Program changes end here too, as raw bytes in hex: "c0 05" is program 5 on channel 1.
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
    }
}

juce::String getMidiEventIdentity (const juce::String& deviceName, const juce::MidiMessage& message)
{
    juce::String identity;

    if (deviceName.isNotEmpty())
        identity << deviceName << " : ";

    const int status = byteAt (message, 0);
    const int channel = status < 0xf0 ? (status & 0x0f) + 1 : 0;

    identity << kindText (message) << ", Channel " << channel;
    return identity;
}

int getMidiMessageKey (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    const int status = byteAt (message, 0);
    const int d1 = byteAt (message, 1);

    if (status == 0xf0 && size == 2)
        return 0;

    // Status 0x95 with note 60 gives 0x85 | 0x3c00 = 0x3c85, the same as status 0x85 with that
    // note.
    if (status >= 0x80 && status <= 0x9f)
        return (0x80 | (status & 0x0f)) | (d1 << 8);

    // The data bytes of these two kinds are the value itself, so including one would change the
    // key with every movement.
    if ((status & 0xf0) == 0xe0 || (status & 0xf0) == 0xd0 || size == 1)
        return status;

    return status | (d1 << 8);
}

juce::String getMidiMessageText (const juce::MidiMessage& message)
{
    const auto text = getMidiMessageDescription (message);
    return byteAt (message, 0) == 0xf0 ? text.toUpperCase() : text;
}

/*
 * Converts between MIDI messages, integer keys and identity texts. A key holds the status in its
 * low byte and, for kinds whose text names it, the first data byte above that. of() packs a
 * message, and describe() sends the sample from makeMessage() through getMidiEventIdentity, so the
 * wording is defined in one place. fromIdentity() goes the other way by describing candidate keys
 * and comparing the texts.
 */
#include "base/MidiEventKey.h"
#include "base/MidiEventIdentity.h"

namespace
{
    /** True for the kinds whose identity text names the first data byte. */
    bool namesFirstByte (int kind) noexcept
    {
        return kind == 0x80 || kind == 0x90 || kind == 0xa0 || kind == 0xb0 || kind == 0xc0;
    }
}

MidiEventKey MidiEventKey::of (const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();

    if (size <= 0)
        return {};

    const auto* raw = message.getRawData();
    int status = raw[0];

    if (status < 0x80 || status >= 0xf0)
        return {};

    const int kind = status & 0xf0;
    const int d1 = size > 1 ? raw[1] : 0;
    const int d2 = size > 2 ? raw[2] : 0;

    // The bytes 90 3c 00 thus give 0x3c80, the key of a real note off for that note. kind keeps
    // its old value, which namesFirstByte accepts just the same.
    if (kind == 0x90 && d2 == 0)
        status = 0x80 | (status & 0x0f);

    return MidiEventKey (namesFirstByte (kind) ? (status | (d1 << 8)) : status);
}

juce::MidiMessage MidiEventKey::makeMessage() const
{
    if (! isValid())
        return juce::MidiMessage (0xf0, 0xf7);

    const int status = value & 0xff;
    const int d1 = (value >> 8) & 0xff;
    const int kind = status & 0xf0;

    if (kind == 0xc0 || kind == 0xd0)
        return juce::MidiMessage (status, d1);

    // With velocity 0 a note on would be described as "Note OFF", and fromIdentity could not find
    // its key.
    return juce::MidiMessage (status, d1, kind == 0x90 ? 1 : 0);
}

juce::String MidiEventKey::describe (const juce::String& deviceName) const
{
    return isValid() ? getMidiEventIdentity (deviceName, makeMessage()) : juce::String();
}

MidiEventKey MidiEventKey::fromIdentity (const juce::String& identity, juce::String& deviceName)
{
    deviceName = {};

    // "[device : ]kind, Channel n": the device is what comes before the last " : ".
    const int channelAt = identity.lastIndexOf (", Channel ");
    if (channelAt < 0)
        return {};

    // The 10 is the length of ", Channel ". Channel 0, written for system messages, fails the
    // range test below, as they have no key.
    const int channel = identity.substring (channelAt + 10).getIntValue();
    if (channel < 1 || channel > 16)
        return {};

    const int deviceEnd = identity.substring (0, channelAt).lastIndexOf (" : ");
    const auto device = deviceEnd >= 0 ? identity.substring (0, deviceEnd) : juce::String();
    const auto kindText = identity.substring (deviceEnd >= 0 ? deviceEnd + 3 : 0, channelAt);
    const int c = channel - 1;

    // Every key of the channel whose text could be this one; the first whose identity
    // text is the whole text wins (so the answer is exact, whatever the wording).
    auto tryKind = [&] (int kind, bool firstByte, int likely = -1) -> MidiEventKey
    {
        // A number read from the text can save the search: "Controller 7, Channel 1" tries 0x07b0
        // first. A wrong guess does no harm, because the texts must match and the loop still
        // follows.
        if (likely >= 0 && likely < 256)
        {
            const MidiEventKey key ((kind | c) | (likely << 8));
            if (key.describe (device) == identity)
                return key;
        }

        for (int d1 = 0; d1 < (firstByte ? 128 : 1); ++d1)
        {
            const MidiEventKey key ((kind | c) | (d1 << 8));
            if (key.describe (device) == identity)
                return key;
        }
        return {};
    };

    MidiEventKey found;

    // This test must come before the last one, which takes any text starting with c, such as "c0
    // 05" for a program change. Note names are not parsed; their branches try all 128 keys.
    if (kindText.startsWith ("Controller "))      found = tryKind (0xb0, true, kindText.substring (11).getIntValue());
    else if (kindText.startsWith ("Note ON "))    found = tryKind (0x90, true);
    else if (kindText.startsWith ("Note OFF "))   found = tryKind (0x80, true);
    else if (kindText.startsWith ("Polytouch "))  found = tryKind (0xa0, true);
    else if (kindText == "Pitch Wheel")           found = tryKind (0xe0, false);
    else if (kindText == "Aftertouch")            found = tryKind (0xd0, false);
    else if (kindText.startsWithIgnoreCase ("c")) found = tryKind (0xc0, true, kindText.substring (3).getHexValue32());

    if (found.isValid())
        deviceName = device;

    return found;
}

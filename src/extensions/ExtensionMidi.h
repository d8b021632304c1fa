#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    MIDI bytes from an extension. They are sent or injected only when they form exactly
    one whole message: a status byte first (no running status), then as many data bytes
    (each below 0x80) as that status takes, or a system-exclusive message from F0 to its
    closing F7. A length of 0 or less, a null pointer, undefined status bytes (F4, F5,
    F7 alone, F9, FD) and bytes left over or missing are refused.
*/
struct ExtensionMidi
{
    /** True, with the message made, when the bytes are one whole message. */
    static bool makeMessage (const unsigned char* data, int length, juce::MidiMessage& message);

    /** Whether the bytes are one whole message. */
    static bool isWholeMessage (const unsigned char* data, int length) noexcept;
};

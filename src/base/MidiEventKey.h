#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The integer by which MIDI learn recognises a control again on the MIDI input
    threads: the kind and channel of a channel message with its first data byte where
    the event identity text names it (note, controller, polytouch key, program). It
    tells apart exactly what the identity text of getMidiEventIdentity tells apart,
    the device aside: a note on with velocity 0 is a note off, every value of one
    control gives the same key, each program is a key of its own. System messages
    have none (MIDI learn never takes them).

    The identity text stays what gig and options files store; it is built from the
    key (describe) only where it is shown or stored, on the message thread.

    A plain value. of() takes no lock and makes no allocation (MIDI input threads call
    it); describe() and fromIdentity() build and read texts.
*/
class MidiEventKey
{
public:
    /** No key (a system message, or a text that names no channel message). */
    constexpr MidiEventKey() noexcept = default;

    /** The key of a message; no key for a system message or an empty one. */
    static MidiEventKey of (const juce::MidiMessage& message) noexcept;

    /** The key an identity text names and the device it names (empty when the text has
        no device part); no key when the text is not the identity of a channel message. */
    static MidiEventKey fromIdentity (const juce::String& identity, juce::String& deviceName);

    /** The identity text of the key on the named device: the same text as
        getMidiEventIdentity of any message of this key. Empty for no key. */
    juce::String describe (const juce::String& deviceName) const;

    /** A message of this key (value 0, a note on with velocity 1). */
    juce::MidiMessage makeMessage() const;

    constexpr bool isValid() const noexcept      { return value >= 0; }
    constexpr int getValue() const noexcept      { return value; }

    constexpr bool operator== (MidiEventKey other) const noexcept   { return value == other.value; }
    constexpr bool operator!= (MidiEventKey other) const noexcept   { return value != other.value; }
    constexpr bool operator< (MidiEventKey other) const noexcept    { return value < other.value; }

private:
    constexpr explicit MidiEventKey (int v) noexcept : value (v) {}

    int value = -1;
};

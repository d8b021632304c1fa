#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    The one text form in which the performer sees a MIDI message: the MIDI monitor,
    the lists of targeted messages, the last-message line of MIDI learn and the text
    of a message in scripts all use it. It replaces JUCE's own wording (note names
    with middle C as "C3", "CC" for controllers, hexadecimal bytes for system
    messages, a reading of the common meta events).

    Pure functions; any thread may call them. No message makes them read past its
    own bytes.
*/

/** The text of a message, for example "Note on C3 (60) Velocity 100 Channel 1",
    "CC 7 Volume (coarse): 100 Channel 2", "Pitch wheel 8192 Channel 1", or the
    bytes in lower-case hexadecimal ("f0 7e 7f 06 01 f7") for system messages. */
juce::String getMidiMessageDescription (const juce::MidiMessage& message);

/** The text of a message whose first byte is 0xFF: "Meta type 81: Tempo: 120 BPM",
    "Meta type 3: Trackname: Verse", "Reset" for the single byte 0xFF,
    "Unknown meta event" for a type it does not know. */
juce::String describeMetaEvent (const juce::MidiMessage& message);

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A MIDI message with the name of where it goes (a block handle, an open MIDI output
    or "Local KV Port"), and the text form in which lists of them are stored in gig
    files: entries "Target: 0x90 0x3C 0x64" joined by ", ".

    Reading accepts "," and ";" (or the separators given) between entries, bytes in hex
    ("0x3C", "x3C") or decimal, and entries without a target (they go to the target of
    the nearest earlier entry that named one). A target ends at the first colon of its
    entry, so a name holding a colon, comma or semicolon is not read back. Three kinds
    of entry are read: channel messages (status and one or two data bytes, the length
    fixed by the status), system exclusive (F0 ... F7) and other system messages of up
    to three bytes.

    Threads: any; nothing is kept between calls.
*/
struct TargetedMidiMessage
{
    juce::MidiMessage message;
    juce::String target;

    /** The raw bytes as "0x" and two upper-case hex digits each, joined by blanks. */
    static juce::String toHexText (const juce::MidiMessage& message);

    /** The stored text form of a list (empty for an empty list). */
    static juce::String listToText (const juce::Array<TargetedMidiMessage>& list);

    /** Fills the list from the text form; the error text of the first entry that could
        not be read (the entries before it stay), or empty. */
    static juce::String parseList (const juce::String& text, juce::Array<TargetedMidiMessage>& list,
                                   const juce::String& separators);
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    How the system recognises a MIDI control again, whatever value it sends.

    The identity text names the input device, the kind of event with its number and
    the channel ("Keys : Controller 7, Channel 1", "Note ON C#3, Channel 10"); MIDI
    learn stores assignments under it in gig and options files, so its wording is a
    file format. The message key is a compact integer for the same purpose, and the
    message text is the display form of a message.

    Pure functions; any thread may call them (MIDI input threads do).
*/

/** The identity text of a message from the named device (no device part when the name is
    empty): device + " : " + kind + ", Channel " + 1..16, or channel 0 for system
    messages. Values are left out, so every value of one control gives the same text;
    a note on with velocity 0 reads as a note off. */
juce::String getMidiEventIdentity (const juce::String& deviceName, const juce::MidiMessage& message);

/** The key of a message's control: note on and note off of one key and channel share a
    key; pitch wheel and channel pressure are keyed by their status byte; others by the
    status byte and first data byte. The empty system exclusive message F0 F7 has key 0. */
int getMidiMessageKey (const juce::MidiMessage& message);

/** The display text of a message, upper-cased for system exclusive messages. */
juce::String getMidiMessageText (const juce::MidiMessage& message);

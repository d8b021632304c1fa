#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    Texts musicians type and read, and the MIDI numbers behind them: note names
    (middle C, note 60, is "C3"), system exclusive messages written as hexadecimal
    text, chord symbols moved by semitones, and combined bank:program numbers.

    These texts are stored in gig files, options and scripts, so the rules here are a
    file format: change nothing without keeping old files readable.

    Every function is pure and may be called from any thread.
*/

/** The sharp name of noteNumber mod 12 ("C", "C#" ... "B"), followed when withOctave by
    the octave noteNumber / 12 - 2: 60 gives "C3", 0 "C-2", 127 "G8". Outside 0..127 the
    name part is empty; the octave is still appended when asked for. */
juce::String getMidiNoteName (int noteNumber, bool withOctave);

/** The first note name found anywhere in the text (a letter A-G in either case, an
    optional "b" or "#", an optional minus sign and an octave digit 0-8) as a note
    number: "C3" gives 60, "Bb-1" 22. There is no range check ("G#8" gives 128);
    -1 when the text holds no note name. */
int parseMidiNoteName (const juce::String& text);

/** Trims the text in place and checks that it is F0, then data bytes (two hexadecimal
    digits, the first 0-7, optionally written with "0x") and white space, then F7. */
bool validateSysexText (juce::String& text);

/** Builds a system exclusive message from hexadecimal text: spaces, "0x", "#" and ";"
    are removed, digit pairs become bytes (a final odd digit is ignored), and the first
    and last bytes are forced to F0 and F7. Check the text with validateSysexText first.
    Text of fewer than two byte pairs gives the empty message F0 F7. */
juce::MidiMessage createSysexFromText (const juce::String& text);

/** Converts consecutive pairs of hexadecimal digits (either case, first digit high) into
    bytes until the text ends; a character that is no hexadecimal digit counts as 0. The
    destination must have room for strlen (hexText) / 2 bytes. */
void hexPairsToBytes (const char* hexText, juce::uint8* bytes);

/** Moves the root (and the bass note after "/", when it is a note) of a chord symbol by
    the given semitones, spelling it with sharps or flats: "C/E" up 2 with sharps gives
    "D/F#", "Am7" up 3 with flats "Cm7". A symbol without a root ("N.C.") is returned
    unchanged; a bass part that is no note is dropped. */
juce::String transposeChordSymbol (const juce::String& chord, int semitones, bool useSharps);

/** A combined bank and program number as "bank:program": 130 gives "1:2". */
juce::String formatBankProgramNumber (int number);

#include <gtest/gtest.h>

#include "base/MusicalText.h"

namespace
{
    juce::String hexOf (const juce::MidiMessage& message)
    {
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
    }
}

TEST (NoteNames, NumberToName)
{
    struct Case { int note; bool withOctave; const char* expected; };
    const Case cases[] = {
        { 60, true, "C3" }, { 60, false, "C" }, { 61, true, "C#3" }, { 0, true, "C-2" },
        { 11, true, "B-2" }, { 12, true, "C-1" }, { 22, true, "A#-1" }, { 127, true, "G8" },
        { 69, false, "A" }, { 128, false, "" }, { 128, true, "8" }, { -1, false, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getMidiNoteName (c.note, c.withOctave), c.expected) << c.note << " " << c.withOctave;
}

TEST (NoteNames, NameToNumber)
{
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        { "C3", 60 }, { "c-2", 0 }, { "G8", 127 }, { "Bb-1", 22 }, { "C#3", 61 }, { "a4", 81 },
        { "G#8", 128 }, { "Cb-2", -1 },             // no range check
        { "Split at E4", 76 },                       // found inside other text, first occurrence
        { "E4 and C3", 76 },
        { "H3", -1 }, { "", -1 }, { "C", -1 }, { "C9", -1 },
        { "CB3", 71 },                               // the flat sign is lower case only: this reads B3
        { "c#-1", 13 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseMidiNoteName (c.text), c.expected) << c.text;
}

TEST (NoteNames, EveryNoteReadsBackFromItsName)
{
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (parseMidiNoteName (getMidiNoteName (note, true)), note);
}

TEST (SysexText, Validation)
{
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        { "F0 43 10 4C F7", true },
        { "f0 0x43 0x10 0x4c f7", true },
        { "F0 43\n10\r\n4C\tF7", true },
        { "  F0 43 10 4C F7  ", true },             // trimmed first
        { "F0F7", true },
        { "F0 80 F7", false },                       // data byte above 7F
        { "43 10 F7", false },                       // does not start with F0
        { "F0 43 10", false },                       // does not end with F7
        { "F0 43 1 F7", false },                     // single digit
        { "F0 0X43 F7", false },                     // "0x" only in lower case
        { "F0 4G F7", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        juce::String text (c.text);
        EXPECT_EQ (validateSysexText (text), c.valid) << c.text;
    }

    juce::String padded ("  F0 01 F7 \n");
    validateSysexText (padded);
    EXPECT_EQ (padded, "F0 01 F7");
}

TEST (SysexText, MessageFromText)
{
    struct Case { const char* text; const char* bytes; };
    const Case cases[] = {
        { "F0 43 10 4C 00 00 7E 00 F7", "f0 43 10 4c 00 00 7e 00 f7" },
        { "f0 0x43 0x10 f7", "f0 43 10 f7" },
        { "F0 #43; 10; F7", "f0 43 10 f7" },
        { "F0 43 10 F", "f0 43 f7" },                // final odd digit ignored, last byte forced to F7
        { "00 43 10 00", "f0 43 10 f7" },            // first and last bytes forced
        { "F0 00 0x10 F7", "f0 00 10 f7" },
        { "F0", "f0 f7" },                           // too short: the empty message
        { "", "f0 f7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hexOf (createSysexFromText (c.text)), c.bytes) << c.text;

    EXPECT_EQ (createSysexFromText ("F0 43 10 4C 00 00 7E 00 F7").getRawDataSize(), 9);
}

TEST (SysexText, HexPairsToBytes)
{
    juce::uint8 bytes[4] = { 0xaa, 0xaa, 0xaa, 0xaa };
    hexPairsToBytes ("7fA0zq1", bytes);
    EXPECT_EQ (bytes[0], 0x7f);
    EXPECT_EQ (bytes[1], 0xa0);
    EXPECT_EQ (bytes[2], 0x00);                      // non-hex characters count as 0
    EXPECT_EQ (bytes[3], 0xaa);                      // the lone final digit is not converted
}

TEST (ChordSymbols, Transposition)
{
    struct Case { const char* chord; int semitones; bool sharps; const char* expected; };
    const Case cases[] = {
        { "C/E", 2, true, "D/F#" },
        { "Am7", 3, false, "Cm7" },
        { "F#m", -1, false, "Fm" },
        { "Bb", 1, true, "B" },
        { "Bb", 2, true, "C" },
        { "Eb7/Bb", 2, false, "F7/C" },
        { "G", 5, false, "C" },
        { "G", -7, true, "C" },
        { "A#dim", 1, false, "B" "dim" },
        { "Cmaj7", 12, true, "Cmaj7" },
        { "Cb", 1, true, "C" },                      // a root in neither list counts as index -1
        { "E#", 2, true, "C#" },
        { "N.C.", 3, true, "N.C." },                 // no root: unchanged
        { "am", 2, true, "am" },                     // roots are upper case only
        { "  Dm", 2, true, "Em" },                   // leading spaces are lost
        { "C/x", 2, true, "D" },                     // a bass part that is no note is dropped
        { "C/E/G", 2, true, "D/F#" },                // further parts are dropped
        { "D sus4", 2, true, "E sus4" },
        { "N.C.", 0, true, "N.C." },
        { "  C/E", 0, true, "  C/E" },               // no transposition: untouched
    };

    for (const auto& c : cases)
        EXPECT_EQ (transposeChordSymbol (c.chord, c.semitones, c.sharps), c.expected)
            << c.chord << " by " << c.semitones;
}

TEST (ChordSymbols, LargeDownwardShiftStaysInTheTables)
{
    for (int semitones = -30; semitones <= 30; ++semitones)
        for (auto* chord : { "C", "Cb/Fb", "B#m" })
            EXPECT_TRUE (transposeChordSymbol (chord, semitones, true).isNotEmpty());
}

TEST (BankProgramNumbers, Format)
{
    EXPECT_EQ (formatBankProgramNumber (130), "1:2");
    EXPECT_EQ (formatBankProgramNumber (0), "0:0");
    EXPECT_EQ (formatBankProgramNumber (127), "0:127");
    EXPECT_EQ (formatBankProgramNumber (128), "1:0");
    EXPECT_EQ (formatBankProgramNumber (16383), "127:127");
}

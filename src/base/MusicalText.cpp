/*
 * Turns note names, chord symbols, bank numbers and sysex text into MIDI values or back again. The
 * note and chord functions share two tables of twelve names, indexed by semitones above C, and the
 * chord path runs from pattern match to table index to respelled root. Nothing is kept between
 * calls except the patterns, which are built on first use and then only read.
 */
#include "base/MusicalText.h"
#include "base/RegularExpressionManager.h"

namespace
{
    // Both tables must keep the same order, because an index found in one is also used to read the
    // other.
    const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const char* const flatNames[]  = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    int letterSemitone (juce::juce_wchar upperLetter)
    {
        switch (upperLetter)
        {
            case 'C': return 0;
            case 'D': return 2;
            case 'E': return 4;
            case 'F': return 5;
            case 'G': return 7;
            case 'A': return 9;
            case 'B': return 11;
            default:  return 0;
        }
    }

    int hexDigitValue (char c)
    {
        if (c >= '0' && c <= '9')  return c - '0';
        if (c >= 'a' && c <= 'f')  return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')  return c - 'A' + 10;
        return 0;
    }

    /** Index of a root in the sharp list, else in the flat list, else -1 ("Cb", "E#" ...). */
    int rootIndex (const juce::String& root)
    {
        for (int i = 0; i < 12; ++i)
            if (root == sharpNames[i])
                return i;

        for (int i = 0; i < 12; ++i)
            if (root == flatNames[i])
                return i;

        return -1;
    }

    juce::String transposeRoot (const juce::String& root, int semitones, bool useSharps)
    {
        const int index = rootIndex (root.trim());
        // A move down becomes the matching move up: A (9) down 2 is 9 + 10 = 19, and 19 mod 12 is
        // 7, G.
        const int shift = semitones < 0 ? semitones + 12 : semitones;
        // Kept non-negative so that shifts below -11 cannot index outside the tables.
        const int newIndex = (((shift + index) % 12) + 12) % 12;
        return useSharps ? sharpNames[newIndex] : flatNames[newIndex];
    }

    const RegularExpressionManager& chordPattern()
    {
        // Group 1 is the root with its accidental, group 2 the accidental alone, group 3 the rest:
        // "Bbm7" gives "Bb", "b" and "m7". Callers use groups 1 and 3.
        static const RegularExpressionManager expression ("^\\s*([A-G](b|#)?)(.*)$");
        return expression;
    }
}

juce::String getMidiNoteName (int noteNumber, bool withOctave)
{
    juce::String name;

    if (noteNumber >= 0 && noteNumber <= 127)
        name = sharpNames[noteNumber % 12];

    if (withOctave)
        name << (noteNumber / 12 - 2);

    return name;
}

int parseMidiNoteName (const juce::String& text)
{
    static const RegularExpressionManager expression ("([A-Ga-g])(b|#)?(-)?([0-8])");
    const auto groups = expression.getMatchGroups (text);

    if (groups.isEmpty())
        return -1;

    int value = letterSemitone (juce::CharacterFunctions::toUpperCase (groups[1][0]));

    if (groups[2] == "#")
        value += 1;
    else if (groups[2] == "b")
        value -= 1;

    // The sign is joined to the digit before parsing. "Bb-1" is 11 - 1 = 10, then 10 - 12 + 24 =
    // 22; the 24 makes octave -2 start at note 0.
    const int octave = (groups[3] + groups[4]).getIntValue();
    return value + octave * 12 + 24;
}

bool validateSysexText (juce::String& text)
{
    // White space may stand between bytes but not inside a pair, so "F0 1 2 F7" fails. F0 directly
    // followed by F7 passes.
    static const RegularExpressionManager expression (
        "^((f|F)0(((0x)?[0-7][0-9a-fA-F])|[ \\n\\r\\t])*(f|F)7)$");

    text = text.trim();
    return expression.matches (text);
}

void hexPairsToBytes (const char* hexText, juce::uint8* bytes)
{
    // The second character is read only when the first is not the terminator, so an odd length
    // never leads past the end.
    while (hexText[0] != 0 && hexText[1] != 0)
    {
        *bytes++ = (juce::uint8) ((hexDigitValue (hexText[0]) << 4) | hexDigitValue (hexText[1]));
        hexText += 2;
    }
}

juce::MidiMessage createSysexFromText (const juce::String& text)
{
    const auto digits = text.removeCharacters (" ")
                            .replace ("0x", {})
                            .replace ("#", {})
                            .replace (";", {})
                            .toUpperCase();

    // Only ASCII hexadecimal digits are meaningful; a wider character would make the
    // UTF-8 form longer than the character count, so size the buffer from the bytes.
    const char* raw = digits.toRawUTF8();
    const auto numBytes = (int) (strlen (raw) / 2);

    // The first and last bytes are overwritten below, which needs two separate positions.
    if (numBytes < 2)
        return juce::MidiMessage();

    juce::HeapBlock<juce::uint8> bytes ((size_t) numBytes, true);
    hexPairsToBytes (raw, bytes.get());
    bytes[0] = 0xf0;
    bytes[numBytes - 1] = 0xf7;
    return juce::MidiMessage (bytes.get(), numBytes);
}

juce::String transposeChordSymbol (const juce::String& chord, int semitones, bool useSharps)
{
    // Returning early also keeps the original spelling: "Db" moved by 0 stays "Db" even with
    // sharps requested.
    if (semitones == 0)
        return chord;

    const auto tokens = juce::StringArray::fromTokens (chord, "/", {});
    const auto mainPart = chordPattern().getMatchGroups (tokens[0]);

    if (mainPart.isEmpty())
        return chord;

    auto result = transposeRoot (mainPart[1], semitones, useSharps) + mainPart[3];

    if (tokens.size() > 1)
    {
        const auto bassPart = chordPattern().getMatchGroups (tokens[1]);

        if (! bassPart.isEmpty())
            result << "/" << transposeRoot (bassPart[1], semitones, useSharps) << bassPart[3];
    }

    return result;
}

juce::String formatBankProgramNumber (int number)
{
    return juce::String (number / 128) + ":" + juce::String (number % 128);
}

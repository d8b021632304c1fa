#pragma once

#include "chordpro/ChordProAST.h"

#include <exception>
#include <vector>

/** What a parse error is; its text is "Unhandled exception - ooops\n" unless a
    subclass says more. */
class ChordProException : public std::exception
{
public:
    const char* what() const noexcept override   { return "Unhandled exception - ooops\n"; }
};

/** A parse error with its message (at most 1023 bytes of UTF-8 are kept). */
class ChordProParseException : public ChordProException
{
public:
    explicit ChordProParseException (const juce::String& message);
    const char* what() const noexcept override   { return buffer; }

private:
    char buffer[1024] {};
};

/**
    Reads a lyrics-and-chords text into a tree: lyric lines with chords in square
    brackets at their syllables, directives in curly braces (title, subtitle, comments,
    chorus, images, song-part names, markers, text colour and weight, include). Chords
    are transposed by `transposition` semitones as they are read (sharp spelling).

    A single pass with one character of look-ahead. An error ends the parse (reported
    on the standard output only); the tree keeps what was closed before it.

    Threads: the owner's (the viewer's message thread).
*/
class ChordProParser
{
public:
    /** The largest source the viewer parses (UTF-8 bytes); a longer file or text is
        refused with a message before it is parsed. Songs are a few kilobytes; a 16 MB
        text still parses and renders in about a second. */
    static constexpr juce::int64 maxSourceBytes = (juce::int64) 16 << 20;

    /** Parses `source` into `tree`, replacing what it held. Never throws. */
    void parse();

    juce::String source;
    int transposition = 0;
    ChordProAST tree;

    /** The text with every "[...]" group's chord transposed and spelt with sharps or
        flats (0 semitones only respells; an unclosed "[" and all after it stay as they are). */
    static juce::String transposeBracketedChords (const juce::String& text, int semitones, bool useSharps);

    /** The directive name as the parser acts on it: lower case, "t", "c" and "st" long. */
    static juce::String normaliseDirectiveName (const juce::String& name);

    /** "red", "yellow" ... as given, an empty value empty, anything else "black". */
    static juce::String parseTextColour (const juce::String& value);

private:
    juce::juce_wchar current = 0;
    int position = 0;
    std::vector<juce::juce_wchar> characters;   ///< the source, one code point each
    int pendingStart = 0, pendingEnd = 0;       ///< the run of plain text not yet in the tree

    void nextChar();
    int currentIndex() const noexcept;   ///< where `current` stands in the source (its end after the last)
    juce::String textBetween (int start, int end) const;
    void parseBody();
    void lineEnd();
    void flushText();
    juce::String parseValue();
    void parseDirective();
    void parseImage (const juce::String& file);
    void parseChord();
    void expect (juce::juce_wchar c);
    void skipSpaces();
    juce::String transposeChord (const juce::String& chord) const;
};

#include "chordpro/ChordProParser.h"

#include "base/MusicalText.h"

#include <iostream>

ChordProParseException::ChordProParseException (const juce::String& message)
{
    message.copyToUTF8 (buffer, sizeof (buffer));
}

namespace
{
bool isAsciiLetter (juce::juce_wchar c)   { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
} // namespace

//==============================================================================
void ChordProParser::parse()
{
    position = 0;
    pendingStart = pendingEnd = 0;
    characters.clear();
    characters.reserve ((size_t) source.getNumBytesAsUTF8());
    for (auto p = source.getCharPointer(); ! p.isEmpty();)
        characters.push_back (p.getAndAdvance());

    tree.clear();
    nextChar();

    try
    {
        parseBody();
    }
    catch (const ChordProParseException& e)
    {
        std::cout << "ChordProParse Exception: " << e.what() << std::endl;
    }
    catch (...)
    {
        std::cout << "Something threw an unexpected exception\n";
    }
}

void ChordProParser::nextChar()
{
    if (position < (int) characters.size())
        current = characters[(size_t) position++];
    else
        current = 0;
}

juce::String ChordProParser::textBetween (int start, int end) const
{
    if (end <= start)
        return {};

    return juce::String (juce::CharPointer_UTF32 (characters.data() + start), (size_t) (end - start));
}

void ChordProParser::skipSpaces()
{
    while (current == ' ')
        nextChar();
}

void ChordProParser::lineEnd()
{
    if (current == '\n')
    {
        nextChar();
        if (current == '\r')
            nextChar();
    }
    else if (current == '\r')
    {
        nextChar();
        if (current == '\n')
            nextChar();
    }
}

void ChordProParser::flushText()
{
    if (pendingEnd > pendingStart)
    {
        tree.addItem (new TextChunk (textBetween (pendingStart, pendingEnd)));
        pendingStart = pendingEnd = 0;
    }
}

void ChordProParser::parseBody()
{
    while (current != 0)
    {
        if (current == '\n')
        {
            flushText();
            tree.closeLine();
            lineEnd();
        }
        else if (current == '\r')
        {
            flushText();
            tree.closeLine();
            nextChar();
            lineEnd();
        }
        else if (current == '[')
        {
            flushText();
            nextChar();
            parseChord();
        }
        else if (current == '{')
        {
            flushText();
            nextChar();
            parseDirective();
        }
        else
        {
            // Plain text runs on: the run is taken from the source when it ends.
            if (pendingEnd == pendingStart)
                pendingStart = position - 1;
            pendingEnd = position;
            nextChar();
        }
    }

    flushText();
    tree.closeLine();
}

juce::String ChordProParser::parseValue()
{
    skipSpaces();
    juce::String value;

    if (current == '"' || current == '\'')
    {
        const auto quote = current;
        nextChar();

        while (current != quote)
        {
            if (current == '\n' || current == '\r' || current == 0)
                throw ChordProParseException ("Unterminated string");

            value += juce::String::charToString (current);
            nextChar();
        }

        nextChar();
    }
    else
    {
        while (current != '}' && current != 0)
        {
            value += juce::String::charToString (current);
            nextChar();
        }
    }

    return value.trim();
}

juce::String ChordProParser::normaliseDirectiveName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    if (lower == "t")   return "title";
    if (lower == "c")   return "comment";
    if (lower == "st")  return "subtitle";
    return lower;
}

juce::String ChordProParser::parseTextColour (const juce::String& value)
{
    const auto lower = value.toLowerCase();
    if (lower.isEmpty() || juce::String (" red yellow green blue black brown ").contains (lower))
        return lower;
    return "black";
}

void ChordProParser::parseDirective()
{
    skipSpaces();
    juce::String name;

    while (isAsciiLetter (current) || current == '_' || current == '-')
    {
        name += juce::String::charToString (current);
        nextChar();
    }

    name = normaliseDirectiveName (name);
    skipSpaces();

    juce::String value;
    if (current == ':')
    {
        nextChar();
        value = parseValue();
    }

    if (name == "image")                                   parseImage (value);
    else if (name == "songpartname")                       tree.addItem (new SongPartNameChunk (value));
    else if (name == "marker")                             tree.addItem (new MarkerChunk (value));
    else if (name == "textcolour" || name == "textcolor")  tree.addItem (new TextColorChunk (parseTextColour (value)));
    else if (name == "textweight")                         tree.addItem (new TextWeightChunk (value.toLowerCase() == "bold" ? 700 : 400));
    else if (name == "soc")                                tree.addItem (new StartOfChorus());
    else if (name == "eoc")                                tree.addItem (new EndOfChorus());
    else if (name == "include")                            tree.addItem (new IncludeChunk (value));
    else if (name == "title")                              tree.title = value;
    else if (name == "subtitle")                           tree.subtitle = value;
    else                                                   tree.addItem (new MetaChunk (name, value));

    expect ('}');

    if (name == "title" || name == "subtitle")
    {
        // The rest of the source line goes with the directive, its line end too.
        while (current != 0 && current != '\n' && current != '\r')
            nextChar();
        lineEnd();
    }
}

void ChordProParser::parseImage (const juce::String& file)
{
    std::map<juce::String, juce::String> attributes;
    skipSpaces();

    while (isAsciiLetter (current))
    {
        juce::String attribute;
        while (isAsciiLetter (current))
        {
            attribute += juce::String::charToString (current);
            nextChar();
        }

        skipSpaces();
        juce::String value;

        if (current == '=')
        {
            nextChar();
            value = parseValue();
        }

        attributes[attribute] = value;
        skipSpaces();
    }

    tree.addItem (new ImageChunk (file, std::move (attributes)));
}

void ChordProParser::parseChord()
{
    skipSpaces();
    juce::String chord;

    while (current != ']')
    {
        if (current == 0)
            throw ChordProParseException ("Unterminated chord");

        chord += juce::String::charToString (current);
        nextChar();
    }

    expect (']');

    juce::String padding;

    if (current == ' ')
    {
        // A run of spaces right after "]" that leads to the next chord keeps them apart.
        int run = 0;
        const auto at = [this] (int i) { return i < (int) characters.size() ? characters[(size_t) i] : 0; };
        while (at (position - 1 + run) == ' ')
            ++run;

        if (at (position - 1 + run) == '[')
        {
            padding = juce::String::repeatedString (" ", run);
            for (int i = 0; i < run; ++i)
                nextChar();
        }
    }

    if (! chord.endsWithChar (' '))
        padding += " ";

    tree.addItem (new ChordChunk (transposeChord (chord) + padding));
}

juce::String ChordProParser::transposeChord (const juce::String& chord) const
{
    return transposition != 0 ? transposeChordSymbol (chord, transposition, true) : chord;
}

void ChordProParser::expect (juce::juce_wchar c)
{
    if (current == c)
    {
        nextChar();
        return;
    }

    throw ChordProParseException ("Expected '" + juce::String::charToString (c) + "' but saw '"
                                  + (current != 0 ? juce::String::charToString (current) : juce::String()) + "'\n");
}

//==============================================================================
juce::String ChordProParser::transposeBracketedChords (const juce::String& text, int semitones, bool useSharps)
{
    juce::String output, rest = text;

    for (;;)
    {
        const int open = rest.indexOfChar ('[');
        const int close = open >= 0 ? rest.indexOfChar (open, ']') : -1;

        if (open < 0 || close < 0)
            return output + rest;

        output << rest.substring (0, open);
        const auto chord = rest.substring (open, close + 1).trim().removeCharacters ("[]");
        // A whole octave keeps the pitch and respells it: no steps still respells.
        output << "[" << transposeChordSymbol (chord, semitones != 0 ? semitones : 12, useSharps) << "]";
        rest = rest.substring (close + 1);
    }
}

/*
 * Walks the source once and builds the tree as it goes. parse() loads the characters and the first
 * look-ahead; parseBody() then tracks plain text as a pair of indices and hands over to
 * parseChord() or parseDirective() at an opening bracket or brace. Both share current and
 * position, start just after the opening character and consume the closing one. Syntax errors are
 * thrown from where they are found and caught in parse().
 */
#include "chordpro/ChordProParser.h"

#include "base/MusicalText.h"

#include <cstring>
#include <iostream>

ChordProParseException::ChordProParseException (const juce::String& message)
{
    // The message is cut to fit and held in the object, so what() can return it without
    // allocating.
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
    // The UTF-8 byte count is never less than the number of code points (é is two bytes but one
    // entry), so the vector does not grow in the loop.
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

// Leaves position one past current. At the end current becomes 0 and position stays at the length,
// so further calls change nothing.
void ChordProParser::nextChar()
{
    if (position < (int) characters.size())
        current = characters[(size_t) position++];
    else
        current = 0;
}

// For "ab" the first nextChar() gives position 1, so index 0. Past the end position stays 2 and so
// does the index, which makes textBetween (0, 2) the whole text.
int ChordProParser::currentIndex() const noexcept
{
    return current != 0 ? position - 1 : position;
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

// Takes LF, LF CR, CR or CR LF as one line end and does nothing on another character.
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

// Must run before another item is added or a line is closed, or the text would land after it.
// Equal indices mean that no run is pending.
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
            // The CR is taken here and lineEnd() takes the LF after it: CR LF closes one line, CR
            // LF CR LF closes two.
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
            // position is one past current, so it is the run's exclusive end: in "ab[C]" the run
            // grows from 0..1 to 0..2, and the bracket flushes "ab".
            pendingEnd = position;
            nextChar();
        }
    }

    // A last line without a line end is closed here.
    flushText();
    tree.closeLine();
}

// Reads a quoted value through its matching quote, or a bare one up to the closing brace, which is
// left for expect(). A value that holds a brace needs quotes; a bare one may run over line ends.
juce::String ChordProParser::parseValue()
{
    skipSpaces();
    juce::String value;

    // Values are taken from the source in one piece when they end.
    if (current == '"' || current == '\'')
    {
        const auto quote = current;
        nextChar();
        const int start = currentIndex();

        while (current != quote)
        {
            // The end of the text is tested too: current stays 0 from there on, so the loop would
            // not stop by itself.
            if (current == '\n' || current == '\r' || current == 0)
                throw ChordProParseException ("Unterminated string");

            nextChar();
        }

        value = textBetween (start, currentIndex());
        nextChar();
    }
    else
    {
        const int start = currentIndex();

        while (current != '}' && current != 0)
            nextChar();

        value = textBetween (start, currentIndex());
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

// The name ends at the first character that is not an ASCII letter, underscore or hyphen. Without
// a colon the value stays empty, as in {soc}.
void ChordProParser::parseDirective()
{
    skipSpaces();
    const int nameStart = currentIndex();

    while (isAsciiLetter (current) || current == '_' || current == '-')
        nextChar();

    const auto name = normaliseDirectiveName (textBetween (nameStart, currentIndex()));
    skipSpaces();

    juce::String value;
    if (current == ':')
    {
        nextChar();
        value = parseValue();
    }

    // Names are compared after normalising, so {t: X} sets the title. A name not listed becomes a
    // MetaChunk, whose name is later the CSS class: {c: Slowly} gives class comment.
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

// Called just past the file value, which has to be quoted for attributes to follow: {image:
// "a.png" width="10" height="20"} gives width 10 and height 20. An attribute without an equals
// sign gets an empty value, and a repeated one keeps its last.
void ChordProParser::parseImage (const juce::String& file)
{
    std::map<juce::String, juce::String> attributes;
    skipSpaces();

    while (isAsciiLetter (current))
    {
        const int attributeStart = currentIndex();
        while (isAsciiLetter (current))
            nextChar();

        const auto attribute = textBetween (attributeStart, currentIndex());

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
    const int chordStart = currentIndex();

    while (current != ']')
    {
        if (current == 0)
            throw ChordProParseException ("Unterminated chord");

        nextChar();
    }

    auto chord = textBetween (chordStart, currentIndex());
    expect (']');

    juce::String padding;

    if (current == ' ')
    {
        // A run of spaces right after "]" that leads to the next chord keeps them apart.
        int run = 0;
        const auto at = [this] (int i) { return i < (int) characters.size() ? characters[(size_t) i] : 0; };
        // position - 1 is the index of current, the first space. Past the end the lambda gives 0,
        // which stops the count.
        while (at (position - 1 + run) == ' ')
            ++run;

        if (at (position - 1 + run) == '[')
        {
            // In "[C]  [G]" run is 2: both spaces are consumed and, with the one added below, C is
            // followed by three. Before a lyric the spaces are left for parseBody() as text.
            padding = juce::String::repeatedString (" ", run);
            for (int i = 0; i < run; ++i)
                nextChar();
        }
    }

    if (! chord.endsWithChar (' '))
        padding += " ";

    // The padding is added after transposing, so the symbol is passed on without it.
    tree.addItem (new ChordChunk (transposeChord (chord) + padding));
}

// With 0 the chord keeps its spelling, so flats written in the source stay flats on the page.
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
    // Brackets are ASCII, so they are found in the UTF-8 bytes directly; the text is
    // walked once, however many chords a line holds.
    juce::MemoryOutputStream output;
    // rest points into the buffer of text, which must stay unchanged until the loop returns.
    const char* rest = text.toRawUTF8();

    for (;;)
    {
        const char* open = std::strchr (rest, '[');
        const char* close = open != nullptr ? std::strchr (open, ']') : nullptr;

        // No complete pair is left, so the remainder is copied unchanged, a lone opening bracket
        // included.
        if (open == nullptr || close == nullptr)
        {
            output << rest;
            return output.toUTF8();
        }

        output.write (rest, (size_t) (open - rest));
        // The slice includes both brackets. They are stripped together with further opening
        // brackets inside, so "[[C]" yields C.
        const auto chord = juce::String::fromUTF8 (open, (int) (close + 1 - open)).trim().removeCharacters ("[]");
        // A whole octave keeps the pitch and respells it: no steps still respells.
        output << "[" << transposeChordSymbol (chord, semitones != 0 ? semitones : 12, useSharps) << "]";
        rest = close + 1;
    }
}

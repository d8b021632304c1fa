/*
 * Splits chord source into coloured tokens, one per call, by looking at the first character after
 * any whitespace. The iterator carries all progress, so every call that is not at the end must
 * move it on.
 */
#include "chordpro/KVChordProTokenizer.h"

namespace
{
void readGroup (juce::CodeDocument::Iterator& source)
{
    while (! source.isEOF())
    {
        const auto c = source.nextChar();
        if (c == ']' || c == '}' || c == '\n' || c == '\r')
            return;
    }
}
} // namespace

KVChordProTokenizer::KVChordProTokenizer (const juce::CodeDocument& d) : document (d) {}

int KVChordProTokenizer::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();
    const auto c = source.peekNextChar();

    if (c == 0)
        return identifier;

    // The start of the iterator's line is known to the document without a walk.
    const auto lineStart = juce::CodeDocument::Position (document, source.getLine(), 0).getPosition();

    // Tested where a token starts: a group opening at column 999 is still read whole, while at
    // column 1000 the rest of the line becomes one token.
    if (source.getPosition() - lineStart >= maxColouredColumns)
    {
        source.skipToEndOfLine();
        return identifier;
    }

    source.skip();

    switch (c)
    {
        case '[':  readGroup (source); return bracket;
        case ']':  return bracket;
        case '{':  readGroup (source); return curlyBrace;
        case '}':  return curlyBrace;
        default:   return identifier;
    }
}

juce::CodeEditorComponent::ColourScheme KVChordProTokenizer::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    // A token's number is its index in this scheme, so the entries must be added in the order of
    // TokenType.
    scheme.set ("Error", juce::Colour (0xffcc0000));
    scheme.set ("Identifier", juce::Colour (0xff000000));
    scheme.set ("Curly Brace", juce::Colour (0xff00008b));
    scheme.set ("Bracket", juce::Colour (0xff8b0000));
    return scheme;
}

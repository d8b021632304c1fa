#pragma once

#include "script/grammar/PooledTokenFactory.h"
#include "antlr4-runtime.h"

#include <memory>
#include <string>
#include <vector>

/**
    A hand-written lexer for the first, fast stage of a compile's parse. It gives the
    same tokens as the generated lexer (type, channel, start and stop index, line,
    column; the text read from the same input stream) for ordinary script text, in a
    fraction of the time. Whatever it is not sure of, it does not guess: at a character
    that no token begins with, an unterminated or nested comment, a string or sysex
    constant it cannot end, an include line or any byte that is not well-formed UTF-8,
    it gives up, ends the stream there and says so (gaveUp()); the compile then lexes
    with the generated lexer, which reports the error exactly.

    Keywords and note names are looked up in a table made once from the generated
    lexer's own rules (every rule whose text is one of a few strings of identifier
    characters), so the two cannot disagree on which words are keywords.

    One lexer per text, used on one thread.
*/
class QuickScriptLexer : public antlr4::TokenSource
{
public:
    /** Lexes text, which input holds (decoded). Tokens are made by factory. */
    QuickScriptLexer (const std::string& text, antlr4::CharStream& input, antlr4::TokenFactory<antlr4::CommonToken>& factory);

    std::unique_ptr<antlr4::Token> nextToken() override;

    /** Lexes up to n tokens more (fewer when the stream ends: its end is the last), each
        appended to tokens, numbered by its place there, with its type appended to types.
        Returns how many it appended. What nextToken gives one at a time, without a call
        through the table for each. */
    size_t lexInto (std::vector<std::unique_ptr<antlr4::Token>>& tokens, std::vector<size_t>& types, size_t n);

    size_t getLine() const override                                { return line; }
    size_t getCharPositionInLine() override                        { return column; }
    antlr4::CharStream* getInputStream() override                  { return &input; }
    std::string getSourceName() override                           { return input.getSourceName(); }
    antlr4::TokenFactory<antlr4::CommonToken>* getTokenFactory() override { return &factory; }

    /** True once the lexer met text it leaves to the generated lexer; the stream ended there. */
    bool gaveUp() const noexcept                                   { return abandoned; }

private:
    class WordTable;
    static const WordTable& wordTable();

    // Moves over n bytes of one line (no line end among them), each a character.
    void advance (size_t n) noexcept
    {
        position += n;
        index += n;
        column += n;
    }

    // Moves over the character at the position (one to four bytes, or a line end).
    bool advanceCharacter() noexcept;
    bool skipWhiteSpaceAndComments();
    size_t identifierType (size_t length) const;
    size_t operatorLength (size_t& type) const noexcept;
    // The next token (the caller owns it).
    antlr4::CommonToken* lexToken();
    antlr4::CommonToken* make (size_t type, size_t startIndex, size_t startLine, size_t startColumn);
    antlr4::CommonToken* giveUp();

    const std::string& text;
    antlr4::CharStream& input;
    antlr4::TokenFactory<antlr4::CommonToken>& factory;
    PooledTokenFactory* const pooledFactory;   // the factory, when it is one (its calls are direct)
    const WordTable& words;
    size_t position = 0;     // byte offset in text
    size_t index = 0;        // character (code point) index, as the input stream counts
    size_t line = 1, column = 0;
    bool abandoned = false;
};

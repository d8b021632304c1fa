#pragma once

#include "script/grammar/ParseArena.h"
#include "antlr4-runtime.h"

#include <typeinfo>

/**
    Makes the lexer's tokens as the runtime's own factory does (the text is read from
    the input when asked for, not copied), with their memory from the current
    ParseArena (or the heap when there is none).
*/
class PooledTokenFactory final : public antlr4::TokenFactory<antlr4::CommonToken>
{
public:
    std::unique_ptr<antlr4::CommonToken> create (std::pair<antlr4::TokenSource*, antlr4::CharStream*> source, size_t type,
                                                 const std::string& text, size_t channel, size_t start, size_t stop,
                                                 size_t line, size_t charPositionInLine) override;

    std::unique_ptr<antlr4::CommonToken> create (size_t type, const std::string& text) override;

    /** A token in pooled memory. */
    class Token final : public antlr4::CommonToken
    {
    public:
        using antlr4::CommonToken::CommonToken;

        /** The token the runtime's factory makes from these, with its line and column
            set (without asking the source for its own first). */
        Token (std::pair<antlr4::TokenSource*, antlr4::CharStream*> source, size_t type, size_t channel, size_t start,
               size_t stop, size_t line, size_t column)
            : antlr4::CommonToken (type)
        {
            _source = source;
            _channel = channel;
            _start = start;
            _stop = stop;
            _line = line;
            _charPositionInLine = column;
        }

        // What the token stream reads and writes of every token, without virtual calls.
        size_t typeNow() const noexcept             { return _type; }
        size_t channelNow() const noexcept          { return _channel; }
        void numberAs (size_t index) noexcept       { _index = index; }

        /** Whether a token is one of these that lives in an arena and holds nothing
            else (no text of its own): nothing of it needs destroying, and its memory
            goes with the arena's, which outlives it. */
        static bool isLeftToArena (const antlr4::Token* token) noexcept
        {
            if (token == nullptr || typeid (*token) != typeid (Token))
                return false;

            const auto* pooled = static_cast<const Token*> (token);
            return pooled->_text.empty() && ParseArena::isArenaMemory (pooled);
        }

        static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
        static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
    };
};

#pragma once

#include "script/grammar/ParseArena.h"
#include "antlr4-runtime.h"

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

        static void* operator new (std::size_t size)         { return ParseArena::allocate (size); }
        static void operator delete (void* memory) noexcept  { ParseArena::release (memory); }
    };
};

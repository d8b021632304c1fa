/*
 * Builds every token as PooledTokenFactory::Token, whose own operator new and delete also serve it
 * when it is deleted through the base-class pointer returned.
 */
#include "script/grammar/PooledTokenFactory.h"

std::unique_ptr<antlr4::CommonToken> PooledTokenFactory::create (std::pair<antlr4::TokenSource*, antlr4::CharStream*> source,
                                                                 size_t type, const std::string& text, size_t channel,
                                                                 size_t start, size_t stop, size_t line, size_t charPositionInLine)
{
    auto* token = new Token (source, type, channel, start, stop, line, charPositionInLine);

    // Only a token with no text of its own can be left to the arena undestroyed.
    if (! text.empty())
        token->setText (text);

    return std::unique_ptr<antlr4::CommonToken> (token);
}

std::unique_ptr<antlr4::CommonToken> PooledTokenFactory::create (size_t type, const std::string& text)
{
    return std::unique_ptr<antlr4::CommonToken> (new Token (type, text));
}

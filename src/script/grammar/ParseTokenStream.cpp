#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/PooledTokenFactory.h"

#include <typeinfo>

namespace
{
    antlr4::WritableToken* writable (antlr4::Token* token)
    {
        const auto& type = typeid (*token);

        if (type == typeid (PooledTokenFactory::Token) || type == typeid (antlr4::CommonToken))
            return static_cast<antlr4::CommonToken*> (token);

        return dynamic_cast<antlr4::WritableToken*> (token);
    }
}

size_t ParseTokenStream::fetch (size_t n)
{
    if (_fetchedEOF)
        return 0;

    size_t fetched = 0;

    while (fetched < n)
    {
        std::unique_ptr<antlr4::Token> token (_tokenSource->nextToken());

        if (auto* numbered = writable (token.get()))
            numbered->setTokenIndex (_tokens.size());

        _tokens.push_back (std::move (token));
        ++fetched;

        if (_tokens.back()->getType() == antlr4::Token::EOF)
        {
            _fetchedEOF = true;
            break;
        }
    }

    return fetched;
}

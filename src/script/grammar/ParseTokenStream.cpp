/*
 * Keeps the fetched tokens and their types in two parallel lists and answers look-ahead, look-back
 * and consuming by index while every token is on the stream's channel. Calls that miss the index
 * go to lookFurther, typeFurther or consumeFurther, which have sync fetch what is lacking and fall
 * back to CommonTokenStream. One token off the channel turns indexing off until setTokenSource.
 */
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"

#include <algorithm>
#include <typeinfo>

namespace
{
    antlr4::WritableToken* writable (antlr4::Token* token)
    {
        // The exact type is compared, so a class derived from either goes to the dynamic_cast
        // below, which may give nullptr.
        const auto& type = typeid (*token);

        if (type == typeid (PooledTokenFactory::Token) || type == typeid (antlr4::CommonToken))
            return static_cast<antlr4::CommonToken*> (token);

        return dynamic_cast<antlr4::WritableToken*> (token);
    }
}

void ParseTokenStream::setup()
{
    if (auto* text = _tokenSource != nullptr ? _tokenSource->getInputStream() : nullptr)
    {
        // A text of 1000 characters reserves 516 places in each list.
        _tokens.reserve (text->size() / 2 + 16);
        types.reserve (text->size() / 2 + 16);
    }

    CommonTokenStream::setup();
}

ParseTokenStream::~ParseTokenStream()
{
    // Letting go of a token keeps the list's destructor from deleting it. The check reads the
    // header before the token, so the arena must still be alive here.
    for (auto& token : _tokens)
        if (PooledTokenFactory::Token::isLeftToArena (token.get()))
            token.release();
}

size_t ParseTokenStream::fetch (size_t n)
{
    if (_fetchedEOF)
        return 0;

    if (_tokenSource != sourceSeen)
    {
        sourceSeen = _tokenSource;
        quickSource = dynamic_cast<QuickScriptLexer*> (_tokenSource);
    }

    if (quickSource != nullptr)
    {
        // Its tokens are all on the default channel.
        allOnChannel = allOnChannel && channel == antlr4::Token::DEFAULT_CHANNEL;
        // A request for 1 token asks for 4096, one for 5000 asks for 5000.
        const auto fetched = quickSource->lexInto (_tokens, types, std::max (n, quickBatch));
        _fetchedEOF = ! types.empty() && types.back() == antlr4::Token::EOF;
        return fetched;
    }

    size_t fetched = 0;

    while (fetched < n)
    {
        std::unique_ptr<antlr4::Token> token (_tokenSource->nextToken());
        size_t type = 0;

        if (typeid (*token) == typeid (PooledTokenFactory::Token))
        {
            auto* pooled = static_cast<PooledTokenFactory::Token*> (token.get());
            // The index is the list's size before the push, so the first token gets 0.
            pooled->numberAs (_tokens.size());
            allOnChannel = allOnChannel && pooled->channelNow() == channel;
            type = pooled->typeNow();
        }
        else
        {
            if (auto* numbered = writable (token.get()))
                numbered->setTokenIndex (_tokens.size());

            if (token->getChannel() != channel)
                allOnChannel = false;

            type = token->getType();
        }

        _tokens.push_back (std::move (token));
        // The type was read before the move, which leaves token empty.
        types.push_back (type);
        ++fetched;

        if (type == antlr4::Token::EOF)
        {
            _fetchedEOF = true;
            break;
        }
    }

    return fetched;
}

// The common cases (the current token, the one before, a consume within the tokens
// fetched) return at once; tokens are there only once the stream has started.
antlr4::Token* ParseTokenStream::LT (ssize_t k)
{
    if (allOnChannel && _p < _tokens.size())
    {
        if (k == 1)
            return _tokens[_p].get();

        if (k == -1 && _p > 0)
            return _tokens[_p - 1].get();
    }

    return lookFurther (k);
}

antlr4::Token* ParseTokenStream::lookFurther (ssize_t k)
{
    // Until the stream has started, the call goes to the runtime, which sets it up.
    if (direct())
    {
        if (k > 0)
        {
            // The k-th token from here, or the end when the text ends before it.
            const auto i = _p + (size_t) (k - 1);
            if (i >= _tokens.size())
                sync (i);
            // Asked again because sync may have fetched a token off the channel. With _p = 10 and
            // k = 3, i is 12; if the text ended at 12 tokens, the last one, index 11, is returned.
            if (allOnChannel)
                return _tokens[std::min (i, _tokens.size() - 1)].get();
        }
        else if (k < 0)
        {
            return LB ((size_t) -k);
        }
    }

    return CommonTokenStream::LT (k);
}

size_t ParseTokenStream::LA (ssize_t i)
{
    return typeAhead (i);
}

size_t ParseTokenStream::typeFurther (ssize_t i)
{
    if (i > 0 && direct())
    {
        const auto at = _p + (size_t) (i - 1);
        if (at >= _tokens.size())
            sync (at);
        // An index into one list holds for the other only while both have the same length.
        if (allOnChannel && types.size() == _tokens.size())
            return types[std::min (at, types.size() - 1)];
    }

    return CommonTokenStream::LA (i);
}

antlr4::Token* ParseTokenStream::LB (size_t k)
{
    // k <= _p keeps the unsigned subtraction from wrapping; k == _p gives the first token.
    if (allOnChannel && k > 0 && k <= _p && _p < _tokens.size())
        return _tokens[_p - k].get();

    return CommonTokenStream::LB (k);
}

void ParseTokenStream::consume()
{
    if (allOnChannel && _p + 1 < _tokens.size())
    {
        ++_p;
        return;
    }

    consumeFurther();
}

void ParseTokenStream::consumeFurther()
{
    if (direct())
    {
        if (_p + 1 >= _tokens.size())
            sync (_p + 1);
        if (allOnChannel && _p + 1 < _tokens.size())
        {
            ++_p;
            return;
        }
    }

    // At the end token there is nothing to step onto, and the runtime refuses to consume it.
    CommonTokenStream::consume();
}

void ParseTokenStream::setTokenSource (antlr4::TokenSource* source)
{
    CommonTokenStream::setTokenSource (source);
    // The runtime has just dropped its tokens, so their types must go too or the lists would fall
    // out of step.
    types.clear();
    allOnChannel = true;
    started = false;
}

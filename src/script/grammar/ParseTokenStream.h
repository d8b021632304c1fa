#pragma once

#include "antlr4-runtime.h"

#include <vector>

/**
    The token stream of the KVScript parser: the runtime's CommonTokenStream, with
    differences that change nothing of what it gives:
    - it numbers the tokens it fetches without asking each one with a dynamic_cast
      whether it can be numbered (the runtime's tokens and the pooled token factory's
      are CommonTokens; any other kind is still asked);
    - while every token fetched is on its channel (the KVScript lexers put none
      elsewhere), looking ahead (at a token or its type, which it keeps beside the
      tokens) or back and consuming index the tokens directly (fetching what is not there yet) instead of searching for the next
      token on the channel, one virtual call at a time. Anything else (a token off the channel, the stream not
      started) goes the runtime's way;
    - it makes room for the tokens of its source's text at once (about one for every
      two characters), instead of growing its list as they come;
    - from a QuickScriptLexer it fetches thousands of tokens at a time, with direct calls;
    - the tokens that live in a parse arena and hold nothing else (no text of their own)
      are left to the arena when the stream ends, instead of being destroyed one by one.
*/
class QuickScriptLexer;

class ParseTokenStream : public antlr4::CommonTokenStream
{
public:
    using antlr4::CommonTokenStream::CommonTokenStream;
    ~ParseTokenStream() override;

    antlr4::Token* LT (ssize_t k) override;
    size_t LA (ssize_t i) override;
    void consume() override;
    void setTokenSource (antlr4::TokenSource* source) override;

    // What the parser and its prediction ask most, answered without a call when the
    // tokens are there (as LT (1), LT (-1), LA (i) with i > 0 and consume answer).
    antlr4::Token* current()
    {
        return allOnChannel && _p < _tokens.size() ? _tokens[_p].get() : ParseTokenStream::LT (1);
    }

    antlr4::Token* previous()
    {
        return allOnChannel && _p - 1 < _tokens.size() && _p < _tokens.size() ? _tokens[_p - 1].get() : ParseTokenStream::LT (-1);
    }

    size_t typeAhead (ssize_t i)
    {
        const auto at = _p + (size_t) (i - 1);
        return i > 0 && allOnChannel && at < types.size() && _p < types.size() ? types[at] : typeFurther (i);
    }

    void advance()
    {
        if (allOnChannel && _p + 1 < _tokens.size())
            ++_p;
        else
            consumeFurther();
    }

protected:
    void setup() override;
    size_t fetch (size_t n) override;
    antlr4::Token* LB (size_t k) override;

private:
    // The cases LT, LA and consume do not answer at once.
    [[gnu::noinline]] antlr4::Token* lookFurther (ssize_t k);
    [[gnu::noinline]] size_t typeFurther (ssize_t i);
    [[gnu::noinline]] void consumeFurther();

    // Whether the tokens can be indexed directly: all on the channel, the stream started.
    bool direct()
    {
        if (! started)
            started = isInitialized();
        return allOnChannel && started;
    }

    // The tokens fetched from a quick lexer at a time (it has no listeners to tell of
    // anything, so fetching ahead changes nothing else).
    static constexpr size_t quickBatch = 4096;

    std::vector<size_t> types;  // the type of every token fetched, in order
    antlr4::TokenSource* sourceSeen = nullptr;   // the source quickSource was found for
    QuickScriptLexer* quickSource = nullptr;     // the source, when it is a quick lexer
    bool allOnChannel = true;   // every token fetched so far is on the stream's channel
    bool started = false;       // the stream has set itself up (it stays so until a new source)
};

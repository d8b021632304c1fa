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
      two characters), instead of growing its list as they come.
*/
class ParseTokenStream : public antlr4::CommonTokenStream
{
public:
    using antlr4::CommonTokenStream::CommonTokenStream;

    antlr4::Token* LT (ssize_t k) override;
    size_t LA (ssize_t i) override;
    void consume() override;
    void setTokenSource (antlr4::TokenSource* source) override;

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

    std::vector<size_t> types;  // the type of every token fetched, in order
    bool allOnChannel = true;   // every token fetched so far is on the stream's channel
    bool started = false;       // the stream has set itself up (it stays so until a new source)
};

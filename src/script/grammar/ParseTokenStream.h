#pragma once

#include "antlr4-runtime.h"

/**
    The token stream of the KVScript parser: the runtime's CommonTokenStream, except that
    it numbers the tokens it fetches without asking each one with a dynamic_cast whether
    it can be numbered (the runtime's tokens and the pooled token factory's are
    CommonTokens; any other kind is still asked).
*/
class ParseTokenStream : public antlr4::CommonTokenStream
{
public:
    using antlr4::CommonTokenStream::CommonTokenStream;

protected:
    size_t fetch (size_t n) override;
};

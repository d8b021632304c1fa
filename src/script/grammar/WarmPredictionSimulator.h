#pragma once

#include "antlr4-runtime.h"

#include <cstdint>
#include <vector>

class ParseTokenStream;

/**
    The KVScript parser's prediction: the runtime's ParserATNSimulator, except for a
    decision whose prediction cache already has its start state (every decision of a
    parse after the first few, in a process that has parsed before):
    - it first walks the cache from that state along the edges it already has, looking
      ahead in the token stream without moving it. When the walk ends in a state that
      predicts (with or without precedence predicates, which it evaluates as the runtime
      does), that is the prediction. Anything else (an edge the cache lacks, no viable
      alternative, a conflict that needs full-context prediction, predicates that all
      fail) is left to the runtime's own prediction from the start, so what it adds to
      the cache, reports and throws is the runtime's.
    - a prediction that the next token alone decided (an edge from the decision's start
      state straight to a state that predicts without predicates) is answered from a
      table by decision and token type the next time;
    - the edges it has followed (and the start states by precedence of left-recursive
      rules) are kept in a table of its own, so that each is looked up under the
      runtime's lock (shared by every parser in the process) only once per parser. An edge in the cache never changes once it is there (its target is the
      cache's one state for its configurations), so a copy stays true.
    - where the runtime's own prediction is needed, it runs without the runtime's
      per-call clean-up object, which costs three heap allocations and a type-erased call
      each time.
    A decision without its start state yet goes to the runtime as it is.

    The edge table holds states of the shared cache: the cache is not to be cleared
    while a parser that predicts this way lives (clearDFA through this simulator clears
    its table too).
*/
class WarmPredictionSimulator : public antlr4::atn::ParserATNSimulator
{
public:
    using antlr4::atn::ParserATNSimulator::ParserATNSimulator;

    size_t adaptivePredict (antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outerContext) override;
    void clearDFA() override;

private:
    // A prediction that the table of first steps does not answer.
    [[gnu::noinline]] size_t predictFurther (antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outerContext);
    // The first prediction of a decision: finds whether it starts by precedence.
    [[gnu::noinline]] size_t predictFirst (antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outerContext);
    // The runtime's own prediction from start, where the cache's is not enough.
    [[gnu::noinline]] size_t predictAgain (antlr4::TokenStream* input, size_t decision, antlr4::dfa::DFAState* start,
                                           antlr4::ParserRuleContext* outerContext);
    // The prediction of the cache from start on, or INVALID_ALT_NUMBER where the runtime
    // has to predict. The input (tokens, when it is a ParseTokenStream) does not move.
    // A prediction that the next token alone decides is kept for the decision and the
    // precedence its start state is for (0 where it has one start state).
    size_t predictFromCache (antlr4::TokenStream* input, ParseTokenStream* tokens, antlr4::dfa::DFAState* start,
                             antlr4::ParserRuleContext* outerContext, size_t decision, size_t precedence);
    [[gnu::noinline]] void keepFirstStep (size_t decision, size_t precedence, size_t symbol, size_t alternative);

    // Precedences above this (none of the grammar's are) are not kept by first step.
    static constexpr size_t maxKeptPrecedence = 63;
    // The target of an edge that is in the cache, or nullptr.
    antlr4::dfa::DFAState* knownTarget (antlr4::dfa::DFAState* from, size_t symbol);
    // The same for an edge not in the table yet: from the cache, then kept in the table.
    [[gnu::noinline]] antlr4::dfa::DFAState* learnTarget (antlr4::dfa::DFAState* from, size_t symbol);

    struct Edge
    {
        antlr4::dfa::DFAState* from = nullptr;
        size_t symbol = 0;
        antlr4::dfa::DFAState* to = nullptr;
    };

    // Open addressing, a power of two long, never more than half full.
    std::vector<Edge> edges;
    size_t edgeCount = 0;

    // What is known of each decision that has predicted:
    // - whether its cache starts by precedence (left-recursive rules);
    // - by the precedence of its start state (0 for a decision with one start state)
    //   times `symbols`, plus the next token's type plus one (the end's is 0): the
    //   alternative that token alone predicted from there, or 0 (not known yet). Taken
    //   from the cache's edges, so as true as they are.
    enum : unsigned char { unknown, oneStart, byPrecedenceStart };

    struct Decision
    {
        std::vector<std::uint16_t> firstSteps;
        unsigned char start = unknown;
    };

    std::vector<Decision> decisions;
    size_t symbols = 0;   // token types plus two (the end's and the ones from 0)
};

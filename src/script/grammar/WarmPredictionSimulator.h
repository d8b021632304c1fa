#pragma once

#include "antlr4-runtime.h"

/**
    The KVScript parser's prediction: the runtime's ParserATNSimulator, except that a
    decision whose prediction cache already has its start state (every decision of a
    parse after the first few, in a process that has parsed before) is predicted without
    the runtime's per-call clean-up object, which costs three heap allocations and a
    type-erased call each time. The prediction itself, its cache, and what it does when
    it fails are the runtime's own; a decision without its start state yet goes to the
    runtime as it is.
*/
class WarmPredictionSimulator : public antlr4::atn::ParserATNSimulator
{
public:
    using antlr4::atn::ParserATNSimulator::ParserATNSimulator;

    size_t adaptivePredict (antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outerContext) override;
};

#include "script/grammar/WarmPredictionSimulator.h"

size_t WarmPredictionSimulator::adaptivePredict (antlr4::TokenStream* input, size_t decision,
                                                 antlr4::ParserRuleContext* outerContext)
{
    auto& dfa = decisionToDFA[decision];
    auto* start = dfa.isPrecedenceDfa() ? dfa.getPrecedenceStartState (parser->getPrecedence()) : dfa.s0;

    if (start == nullptr)
        return ParserATNSimulator::adaptivePredict (input, decision, outerContext);

    const size_t index = input->index();
    _input = input;
    _startIndex = index;
    _outerContext = outerContext;
    _dfa = &dfa;

    // Whether the prediction returns or throws (no viable alternative), the input goes
    // back to where it was and the per-prediction state is cleared, as the runtime does.
    struct Restore
    {
        ~Restore()
        {
            simulator.mergeCache.clear();
            simulator._dfa = nullptr;
            stream->seek (index);
            stream->release (marker);
        }

        WarmPredictionSimulator& simulator;
        antlr4::TokenStream* stream;
        size_t index;
        ssize_t marker;
    };

    const Restore restore { *this, input, index, input->mark() };

    return execATN (dfa, start, input, index,
                    outerContext != nullptr ? outerContext : &antlr4::ParserRuleContext::EMPTY);
}

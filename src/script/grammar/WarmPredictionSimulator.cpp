/*
 * Answers the parser's predictions from what earlier ones left behind, in steps of rising cost.
 * adaptivePredict tries an alternative kept for the next token alone; predictFurther walks the
 * runtime's cached DFA through a hash table of edges; predictAgain hands over to the runtime's
 * execATN, which can add to that DFA. On the way, learnTarget copies edges out of the DFA and
 * keepFirstStep records one-token decisions. Both depend on the DFA's contents, so clearDFA drops
 * them with it.
 */
#include "script/grammar/WarmPredictionSimulator.h"
#include "script/grammar/ParseTokenStream.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

namespace
{
    // The mask is the table's size less one, so the size has to be a power of two. The shift drops
    // low pointer bits that alignment tends to leave alike.
    size_t slotOf (const antlr4::dfa::DFAState* from, size_t symbol, size_t mask) noexcept
    {
        const auto key = (reinterpret_cast<std::uintptr_t> (from) >> 4) + symbol * 0x9E3779B1u;
        return (size_t) (key ^ (key >> 11)) & mask;
    }
}

inline antlr4::dfa::DFAState* WarmPredictionSimulator::knownTarget (antlr4::dfa::DFAState* from, size_t symbol)
{
    if (! edges.empty())
    {
        const auto mask = edges.size() - 1;

        // Linear probing ends at the first empty slot; learnTarget keeps at least half the slots
        // empty, so there is one.
        for (auto slot = slotOf (from, symbol, mask);; slot = (slot + 1) & mask)
        {
            const auto& edge = edges[slot];

            if (edge.from == from && edge.symbol == symbol)
                return edge.to;

            if (edge.from == nullptr)
                break;
        }
    }

    return learnTarget (from, symbol);
}

antlr4::dfa::DFAState* WarmPredictionSimulator::learnTarget (antlr4::dfa::DFAState* from, size_t symbol)
{
    auto* to = getExistingTargetState (from, symbol);   // the runtime's lookup, under its lock

    // A missing edge is not stored, so the next lookup asks the runtime again and finds it once a
    // prediction has added it.
    if (to == nullptr)
        return nullptr;

    // At most half the slots are used: 64 slots take 32 edges, and the 33rd doubles the table to
    // 128. The edges are then placed anew, since a slot depends on the mask.
    if (2 * (edgeCount + 1) > edges.size())
    {
        std::vector<Edge> old (edges.empty() ? 64 : 2 * edges.size());
        old.swap (edges);
        edgeCount = 0;

        for (const auto& edge : old)
            if (edge.from != nullptr)
            {
                auto slot = slotOf (edge.from, edge.symbol, edges.size() - 1);
                while (edges[slot].from != nullptr)
                    slot = (slot + 1) & (edges.size() - 1);
                edges[slot] = edge;
                ++edgeCount;
            }
    }

    const auto mask = edges.size() - 1;
    auto slot = slotOf (from, symbol, mask);
    while (edges[slot].from != nullptr)
        slot = (slot + 1) & mask;

    edges[slot] = { from, symbol, to };
    ++edgeCount;
    return to;
}

void WarmPredictionSimulator::keepFirstStep (size_t decision, size_t precedence, size_t symbol, size_t alternative)
{
    // A 0 in the table means nothing kept, so alternative 0 is refused, and one above 0xFFFF would
    // not fit the 16-bit entry. EOF is the largest size_t, so symbol + 1 wraps to 0 and EOF is
    // kept in column 0.
    if (alternative == 0 || alternative > 0xFFFF || symbol + 1 >= symbols || precedence > maxKeptPrecedence)
        return;

    auto& steps = decisions[decision].firstSteps;   // the decision has predicted before
    // One row of symbols entries per precedence: with 102 symbols, precedence 2 and symbol 5 land
    // at 2 * 102 + 6 = 210, and the table grows to three whole rows, 306 entries.
    const auto at = precedence * symbols + symbol + 1;

    if (at >= steps.size())
        steps.resize ((precedence + 1) * symbols, 0);

    steps[at] = (std::uint16_t) alternative;
}

// Reads by lookahead without consuming, so the input stays at the decision's start.
// INVALID_ALT_NUMBER means the cache did not settle the decision and the caller has to go on to
// the runtime.
inline size_t WarmPredictionSimulator::predictFromCache (antlr4::TokenStream* input, ParseTokenStream* tokens,
                                                         antlr4::dfa::DFAState* start, antlr4::ParserRuleContext* outerContext,
                                                         size_t decision, size_t precedence)
{
    constexpr auto none = antlr4::atn::ATN::INVALID_ALT_NUMBER;
    auto* state = start;
    ssize_t ahead = 1;

    for (;;)
    {
        const auto symbol = tokens != nullptr ? tokens->typeAhead (ahead) : input->LA (ahead);
        auto* target = knownTarget (state, symbol);

        // An edge not yet computed and one known to lead to an error are both left to the runtime.
        if (target == nullptr || target == ERROR.get())
            return none;

        if (target->requiresFullContext && getPredictionMode() != antlr4::atn::PredictionMode::SLL)
            return none;

        if (target->isAcceptState)
        {
            if (target->predicates.empty())
            {
                // Decided by the first token alone, whatever the prediction mode.
                if (ahead == 1 && ! target->requiresFullContext)
                    keepFirstStep (decision, precedence, symbol, target->prediction);

                return target->prediction;
            }

            // Every predicate evaluated, with the input at the decision's start (where it
            // is), as the runtime does; the lowest alternative whose predicate holds wins.
            auto alternative = none;

            for (const auto* p : target->predicates)
                if (p->pred == antlr4::atn::SemanticContext::NONE || evalSemanticContext (p->pred, outerContext, p->alt, false))
                    if (alternative == none || (size_t) p->alt < alternative)
                        alternative = (size_t) p->alt;

            return alternative;
        }

        state = target;

        // Nothing lies behind EOF: the walk may follow further edges on it, but keeps looking at
        // the same place.
        if (symbol != antlr4::Token::EOF)
            ++ahead;
    }
}

size_t WarmPredictionSimulator::adaptivePredict (antlr4::TokenStream* input, size_t decision,
                                                 antlr4::ParserRuleContext* outerContext)
{
    // A decision that the next token alone decided before (from the same start state)
    // is decided so again.
    if (decision < decisions.size())
    {
        const auto& known = decisions[decision];
        const auto& steps = known.firstSteps;

        if (! steps.empty())
        {
            const auto precedence = known.start == byPrecedenceStart ? (size_t) parser->getPrecedence() : 0;
            const auto symbol = typeid (*input) == typeid (ParseTokenStream) ? static_cast<ParseTokenStream*> (input)->typeAhead (1)
                                                                             : input->LA (1);
            const auto at = precedence * symbols + symbol + 1;

            if (precedence <= maxKeptPrecedence && symbol + 1 < symbols && at < steps.size() && steps[at] != 0)
                return steps[at];
        }
    }

    return predictFurther (input, decision, outerContext);
}

size_t WarmPredictionSimulator::predictFurther (antlr4::TokenStream* input, size_t decision,
                                                antlr4::ParserRuleContext* outerContext)
{
    auto& dfa = decisionToDFA[decision];

    if (decision >= decisions.size() || decisions[decision].start == unknown)
        return predictFirst (input, decision, outerContext);

    auto* const tokens = typeid (*input) == typeid (ParseTokenStream) ? static_cast<ParseTokenStream*> (input) : nullptr;
    const bool byPrecedence = decisions[decision].start == byPrecedenceStart;
    const auto precedence = byPrecedence ? (size_t) parser->getPrecedence() : 0;   // the start state's, with one

    // A precedence decision's start state for the precedence now is the edge of that
    // number from its cache's first state (found here as any other edge).
    auto* start = ! byPrecedence ? dfa.s0 : dfa.s0 != nullptr ? knownTarget (dfa.s0, precedence) : nullptr;

    // The runtime works out the missing start state and caches it, so a later call can walk from
    // it.
    if (start == nullptr)
        return ParserATNSimulator::adaptivePredict (input, decision, outerContext);

    auto* outer = outerContext != nullptr ? outerContext : &antlr4::ParserRuleContext::EMPTY;

    if (const auto alternative = predictFromCache (input, tokens, start, outer, decision, precedence);
        alternative != antlr4::atn::ATN::INVALID_ALT_NUMBER)
        return alternative;

    return predictAgain (input, decision, start, outerContext);
}

// Sets up the decision's entry, then starts over. The second pass finds start no longer unknown,
// so it does not come back here.
size_t WarmPredictionSimulator::predictFirst (antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outerContext)
{
    if (decision >= decisions.size())
        decisions.resize (std::max (decisionToDFA.size(), decision + 1));

    // Needed before the first walk, as the places in firstSteps are computed with it: EOF takes
    // column 0 and types 0 to maxTokenType the columns after it.
    symbols = atn.maxTokenType + 2;
    decisions[decision].start = decisionToDFA[decision].isPrecedenceDfa() ? byPrecedenceStart : oneStart;
    return adaptivePredict (input, decision, outerContext);
}

size_t WarmPredictionSimulator::predictAgain (antlr4::TokenStream* input, size_t decision, antlr4::dfa::DFAState* start,
                                              antlr4::ParserRuleContext* outerContext)
{
    auto& dfa = decisionToDFA[decision];
    auto* outer = outerContext != nullptr ? outerContext : &antlr4::ParserRuleContext::EMPTY;

    // What the runtime's prediction reads of this one (no other part reads it between
    // predictions).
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
            // Seeking comes before the release, since the marker is what guarantees that the
            // stream can still return to index.
            stream->seek (index);
            stream->release (marker);
        }

        WarmPredictionSimulator& simulator;
        antlr4::TokenStream* stream;
        size_t index;
        ssize_t marker;
    };

    const Restore restore { *this, input, index, input->mark() };

    return execATN (dfa, start, input, index, outer);
}

void WarmPredictionSimulator::clearDFA()
{
    ParserATNSimulator::clearDFA();
    // Edges hold raw pointers to states the base class has just discarded, and first steps are
    // answers drawn from them; neither may outlive the cache.
    edges.clear();
    edgeCount = 0;
    for (auto& decision : decisions)
        decision.firstSteps.clear();
}

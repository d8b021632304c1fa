// Benchmarks of the KVScript lexer and parser over a 5,000-line script.
//
// BM_FirstParse measures the first lex and parse of the process, while the
// shared prediction caches are still empty; it runs first and only once (run
// the binary without a filter to get it). The other benchmarks measure warm
// lexing and parsing: BM_LexAndParse with full prediction throughout,
// BM_LexAndParseFastStage as a compile parses (the quick lexer and fast prediction
// first; it fails when that stage gives up, which would make every compile parse
// twice). BM_LexOnly and BM_QuickLexOnly lex with the generated and the quick lexer.
// kvbench_grammar --decisions lists the prediction decisions that fall back to
// full-context prediction, with their rules.
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"
#include "script/grammar/ParseArena.h"
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/ScriptInputStream.h"
#include "script/grammar/PooledTokenFactory.h"
#include "script/grammar/QuickScriptLexer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int scriptLines = 5000;

// One group of blocks in the style of a performer's rackspace script.
std::string makeGroup (int i)
{
    const auto n = std::to_string (i);
    return "var level" + n + " : Double = 0.5\n"                                                    // 1
           "    gain" + n + " (\"Gain " + n + "\") : Continuous Parameter 0.0..1.0 = 0.7 Tooltip \"g\"\n"
           "const TOP" + n + " : Integer = " + n + "\n"
           "function scale" + n + "(x : Double, var steps : Integer) returns Double\n"
           "    var t : Double\n"                                                                    // 5
           "    t = x * steps + if steps > 1 then 0.5 else 0.0 end\n"
           "    if t > 1.0 or t < 0.0 then result = 0.0 elsif t == 0.5 then result = t * 2 else result = t end\n"
           "end\n"
           "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], 60 From keys" + n + "\n"
           "    var v : Integer\n"                                                                   // 10
           "    v = GetVelocity(m) + TOP" + n + " << 1\n"
           "    select v < 32 do v = 32 v > 100 : v = 100 end\n"
           "    for i = 0; i < 4; i = i + 1 do tracker.add(i, v) end\n"
           "    while v > 127 do v := v - 12 end\n"
           "    SendOSCMessage {/synth/level, v, \"note\"} To \"127.0.0.1\" : 9000\n"             // 15
           "end\n"
           "On WidgetValueChanged(w : Widget, idx : Integer, val : Double) From knob" + n + ", slider" + n + "\n"
           "    level" + n + " = scale" + n + "(val, 3) // follow the knob\n"
           "    /* keep the display in step */ SetWidgetLabel(w, \"L\" + idx)\n"
           "end\n";                                                                                  // 20
}

const std::string& script()
{
    static const std::string text = []
    {
        std::string s = "Pragma! \"Start System Scope\"\nBuiltin NoteTracker\nPragma! \"Start Global Scope\"\n";
        int lines = 3;
        for (int i = 0; lines + 20 <= scriptLines; ++i, lines += 20)
            s += makeGroup (i);
        for (; lines < scriptLines; ++lines)
            s += "var pad" + std::to_string (lines) + " : Integer\n";
        return s;
    }();
    return text;
}

// Lexes and parses the text; returns false on any error. With fastStage, as the first
// stage of a compile's parse: fast prediction that gives up at the first problem (the
// compile then parses again in full).
// The lexer and parser over a text, with no error listeners.
// Tokens and contexts take their memory from the arena, as in a compile; with
// quickLexing the tokens come from the quick lexer, as in a compile's first stage.
struct ParseChain
{
    explicit ParseChain (const std::string& text, bool quickLexing = false)
        : input (text), lexer (&input), quickLexer (text, input, tokenFactory),
          tokens (quickLexing ? static_cast<antlr4::TokenSource*> (&quickLexer) : &lexer), parser (&tokens)
    {
        lexer.setTokenFactory (&tokenFactory);
        lexer.removeErrorListeners();
        parser.useWarmPrediction();
        parser.removeErrorListeners();
    }

    AutoGen::BrisaneScriptParser::ProgramContext* program()
    {
        const ParseArena::Scope inArena (arena);
        return parser.program();
    }

    ParseArena arena;
    PooledTokenFactory tokenFactory;
    ScriptInputStream input;
    AutoGen::BrisaneScriptLexer lexer;
    QuickScriptLexer quickLexer;
    ParseTokenStream tokens;
    AutoGen::BrisaneScriptParser parser;
};

bool lexAndParseWith (const std::string& text, bool fastStage)
{
    ParseChain chain (text, fastStage);
    auto& lexer = chain.lexer;
    auto& parser = chain.parser;

    if (fastStage)
    {
        parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode (antlr4::atn::PredictionMode::SLL);
        parser.setErrorHandler (std::make_shared<antlr4::BailErrorStrategy>());
    }

    try
    {
        auto* program = chain.program();
        benchmark::DoNotOptimize (program);
    }
    catch (const antlr4::ParseCancellationException&)
    {
        return false;
    }

    return lexer.getNumberOfSyntaxErrors() == 0 && parser.getNumberOfSyntaxErrors() == 0 && ! chain.quickLexer.gaveUp();
}

bool lexAndParse (const std::string& text)        { return lexAndParseWith (text, false); }
bool lexAndParseFast (const std::string& text)    { return lexAndParseWith (text, true); }

void setLineCounters (benchmark::State& state)
{
    state.counters["lines/s"] = benchmark::Counter (static_cast<double> (scriptLines) * static_cast<double> (state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_FirstParse (benchmark::State& state)
{
    static bool done = false;
    const auto& text = script();
    for (auto _ : state)
    {
        if (done)
        {
            state.SkipWithError ("the process has parsed before: run without a filter");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = lexAndParse (text);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        done = true;
        if (! ok)
        {
            state.SkipWithError ("the benchmark script has syntax errors");
            break;
        }
        state.SetIterationTime (elapsed);
    }
}
BENCHMARK (BM_FirstParse)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// Parses the script once per iteration; stops with the error text when a parse fails.
void parseRepeatedly (benchmark::State& state, bool (*parse) (const std::string&), const char* failure)
{
    const auto& text = script();
    for (auto _ : state)
        if (! parse (text))
        {
            state.SkipWithError (failure);
            break;
        }
    setLineCounters (state);
}

void BM_LexAndParse (benchmark::State& state)
{
    parseRepeatedly (state, lexAndParse, "the benchmark script has syntax errors");
}
BENCHMARK (BM_LexAndParse)->Unit (benchmark::kMillisecond);

void BM_LexAndParseFastStage (benchmark::State& state)
{
    parseRepeatedly (state, lexAndParseFast, "the fast stage gave up on the benchmark script");
}
BENCHMARK (BM_LexAndParseFastStage)->Unit (benchmark::kMillisecond);

void BM_LexOnly (benchmark::State& state)
{
    const auto& text = script();
    for (auto _ : state)
    {
        antlr4::ANTLRInputStream input (text);
        AutoGen::BrisaneScriptLexer lexer (&input);
        antlr4::CommonTokenStream tokens (&lexer);
        lexer.removeErrorListeners();
        tokens.fill();
        benchmark::DoNotOptimize (tokens.size());
    }
    setLineCounters (state);
}
BENCHMARK (BM_LexOnly)->Unit (benchmark::kMillisecond);

void BM_QuickLexOnly (benchmark::State& state)
{
    const auto& text = script();
    for (auto _ : state)
    {
        ParseArena arena;
        const ParseArena::Scope inArena (arena);
        PooledTokenFactory factory;
        antlr4::ANTLRInputStream input (text);
        QuickScriptLexer lexer (text, input, factory);
        antlr4::CommonTokenStream tokens (&lexer);
        tokens.fill();
        if (lexer.gaveUp())
        {
            state.SkipWithError ("the quick lexer gave up on the benchmark script");
            break;
        }
        benchmark::DoNotOptimize (tokens.size());
    }
    setLineCounters (state);
}
BENCHMARK (BM_QuickLexOnly)->Unit (benchmark::kMillisecond);

// With --decisions: parses the script once with the parser's profiler on and lists the
// prediction decisions that fell back to full-context prediction or met an ambiguity,
// with the rule each belongs to, then the parse time with and without fast prediction.
int printDecisions()
{
    ParseChain chain (script());
    auto& tokens = chain.tokens;
    auto& parser = chain.parser;
    parser.setProfile (true);
    chain.program();

    const auto& ruleNames = parser.getRuleNames();
    const auto info = parser.getParseInfo().getDecisionInfo();
    std::vector<const antlr4::atn::DecisionInfo*> decisions;
    for (const auto& d : info)
        decisions.push_back (&d);
    std::sort (decisions.begin(), decisions.end(), [] (auto* a, auto* b) { return a->timeInPrediction > b->timeInPrediction; });
    std::printf ("%-8s %-32s %10s %10s %10s %10s %8s %8s\n", "decision", "rule", "calls", "time us", "SLL look", "LL look",
                 "LL fall", "ambig");

    for (const auto* decision : decisions)
    {
        const auto& d = *decision;
        if (d.LL_Fallback == 0 && d.ambiguities.empty() && d.timeInPrediction < 1000000)
            continue;

        const auto rule = parser.getATN().decisionToState[d.decision]->ruleIndex;
        std::printf ("%-8zu %-32s %10lld %10lld %10lld %10lld %8lld %8zu\n", d.decision, ruleNames[rule].c_str(), d.invocations,
                     d.timeInPrediction / 1000, d.SLL_TotalLook, d.LL_TotalLook, d.LL_Fallback, d.ambiguities.size());
        if (! d.ambiguities.empty())
        {
            const auto& a = d.ambiguities.front();
            std::printf ("         first ambiguity: \"%s\"\n", tokens.getText (antlr4::misc::Interval (a.startIndex, a.stopIndex)).c_str());
        }
    }

    return parser.getNumberOfSyntaxErrors() == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], "--decisions") == 0)
        return printDecisions();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

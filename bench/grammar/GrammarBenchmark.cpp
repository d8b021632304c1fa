// Benchmarks of the KVScript lexer and parser over a 5,000-line script.
//
// BM_FirstParse measures the first lex and parse of the process, while the
// shared prediction caches are still empty; it runs first and only once (run
// the binary without a filter to get it). The other benchmarks measure warm
// lexing and parsing, the cost of every later compile.
#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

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

// Lexes and parses the text as a compile does; returns false on any error.
bool lexAndParse (const std::string& text)
{
    antlr4::ANTLRInputStream input (text);
    AutoGen::BrisaneScriptLexer lexer (&input);
    antlr4::CommonTokenStream tokens (&lexer);
    AutoGen::BrisaneScriptParser parser (&tokens);
    lexer.removeErrorListeners();
    parser.removeErrorListeners();
    auto* program = parser.program();
    benchmark::DoNotOptimize (program);
    return lexer.getNumberOfSyntaxErrors() == 0 && parser.getNumberOfSyntaxErrors() == 0;
}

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

void BM_LexAndParse (benchmark::State& state)
{
    const auto& text = script();
    for (auto _ : state)
        if (! lexAndParse (text))
        {
            state.SkipWithError ("the benchmark script has syntax errors");
            break;
        }
    setLineCounters (state);
}
BENCHMARK (BM_LexAndParse)->Unit (benchmark::kMillisecond);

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
} // namespace

BENCHMARK_MAIN();

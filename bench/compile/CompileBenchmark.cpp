// Compile time of whole scripts through the compile entry (expansion, prelude, lexing,
// parsing, code generation and the compiled-script document), as an owner compiles.
//
// BM_OrdinaryScript/N: N lines of ordinary script in groups of ten (declarations, a
// function with an If, a callback with expressions, a loop). Compare the times of the
// tenfold steps: the growth per step should stay near 10.
// BM_LighterScript/N: the same kinds of lines with less code each, which stays inside
// the compiled program's size limit up to 100,000 lines.
// BM_DeepCase/...: constructs near the compiler's nesting and length limits, and the
// same shapes far past them (which end early in a compile error).
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/compiler/ParseDepthGuard.h"
#include "script/vm/RuntimeEngine.h"

#include <benchmark/benchmark.h>

namespace
{
juce::String makeOrdinaryScript (int lines)
{
    juce::String s;
    s.preallocateBytes ((size_t) lines * 48);

    for (int i = 0; i + 10 <= lines; i += 10)
    {
        const juce::String n (i / 10);
        s << "var a" << n << " : Integer = " << n << "\n"                                           // 1
          << "var s" << n << " : String = \"text " << n << "\"\n"
          << "Function f" << n << "(x : Integer, y : Double) Returns Integer\n"
          << "  If x > " << n << " Then result = x * 2 + Length(\"ab\") Elsif x == 0 Then result = 1 Else result = x - 1 End\n"
          << "End\n"                                                                                  // 5
          << "Initialization\n"
          << "  a" << n << " = f" << n << "(a" << n << ", 1.5) + -" << n << " * (3 + a" << n << " % 7)\n"
          << "  s" << n << " = s" << n << " + a" << n << "\n"
          << "  While a" << n << " > 100 Do a" << n << " = a" << n << " - 7 End\n"
          << "End\n";                                                                                 // 10
    }

    return s;
}

// The same kinds of lines with less code per line (more declarations, one-line
// functions, no loops), so that 100,000 lines stay inside the compiled program's size
// limit that the ordinary mix passes at about 20,000 lines.
juce::String makeLighterScript (int lines)
{
    juce::String s;
    s.preallocateBytes ((size_t) lines * 40);

    for (int i = 0; i + 10 <= lines; i += 10)
    {
        const juce::String n (i / 10);
        s << "var i" << n << " : Integer\n"                                                          // 1
          << "var d" << n << " : Double\n"
          << "var b" << n << " : Boolean\n"
          << "var t" << n << " : String\n"
          << "// group " << n << ": values and a helper\n"                                             // 5
          << "Function g" << n << "(x : Integer) Returns Integer\n"
          << "  result = x + " << n << "\n"
          << "End\n"
          << "var j" << n << " : Integer\n"
          << "var e" << n << " : Double\n";                                                         // 10
    }

    return s;
}

juce::String repeated (const char* text, int times)    { return juce::String::repeatedString (text, times); }

juce::String inInitialization (const juce::String& statement)
{
    return "Function one(a : Integer) Returns Integer result = a End\n"
           "Function two(a : Integer, b : Integer) Returns Integer result = a + b End\n"
           "var x : Integer\nvar b : Boolean\nInitialization\n" + statement + "\nEnd\n";
}

void compileRepeatedly (benchmark::State& state, const juce::String& source, bool mustSucceed)
{
    RuntimeEngine engine;
    DevelopmentScriptRunner runner (ScriptOwnerKind::gigScript, engine, "Gig (Gig Script) - ");

    for (auto _ : state)
    {
        auto result = runner.compile (source);

        if (result.succeeded() != mustSucceed)
        {
            state.SkipWithError (("unexpected result: " + result.message.substring (0, 300)).toRawUTF8());
            break;
        }
    }

    state.counters["lines"] = (double) KVScriptCompiler::countLineEnds (source);
}

void BM_OrdinaryScript (benchmark::State& state)
{
    compileRepeatedly (state, makeOrdinaryScript ((int) state.range (0)), true);
}
BENCHMARK (BM_OrdinaryScript)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_LighterScript (benchmark::State& state)
{
    compileRepeatedly (state, makeLighterScript ((int) state.range (0)), true);
}
BENCHMARK (BM_LighterScript)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_DeepCase (benchmark::State& state, const juce::String& source, bool mustSucceed)
{
    compileRepeatedly (state, source, mustSucceed);
}

const int nestingInside = ParseDepthGuard::maxBracketNesting;

BENCHMARK_CAPTURE (BM_DeepCase, parentheses_near_limit,
                   inInitialization (" x = " + repeated ("(", nestingInside) + "1" + repeated (")", nestingInside)), true)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, parentheses_50000,
                   inInitialization (" x = " + repeated ("(", 50000) + "1" + repeated (")", 50000)), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, calls_near_limit,
                   inInitialization (" x = " + repeated ("one(", nestingInside) + "1" + repeated (")", nestingInside)), true)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, calls_10000, inInitialization (" x = " + repeated ("one(", 10000) + "1" + repeated (")", 10000)), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, unary_minus_100000, inInitialization (" x = " + repeated ("- ", 100000) + "1"), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, not_100000, inInitialization (" b = " + repeated ("not ", 100000) + "true"), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, sum_1000, inInitialization (" x = 1" + repeated (" + 1", 999)), true)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, sum_10000, inInitialization (" x = 1" + repeated (" + 1", 9999)), true)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, sum_500000, inInitialization (" x = 1" + repeated (" + 1", 499999)), false)
    ->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DeepCase, arguments_1000, inInitialization (" x = two(1" + repeated (", 1", 999) + ")"), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, arguments_10000, inInitialization (" x = two(1" + repeated (", 1", 9999) + ")"), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, arguments_100000, inInitialization (" x = two(1" + repeated (", 1", 99999) + ")"), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, nested_if_200, inInitialization (repeated ("If x == 0 Then\n", 200) + "x = 1\n" + repeated ("End\n", 200)), true)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (BM_DeepCase, nested_if_10000, inInitialization (repeated ("If x == 0 Then\n", 10000) + "x = 1\n" + repeated ("End\n", 10000)), false)
    ->Unit (benchmark::kMillisecond)->Iterations (5);
}

BENCHMARK_MAIN();

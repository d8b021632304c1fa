// Instructions per second of the interpreter loop ("items_per_second" in the output):
// a tight loop of integer arithmetic on globals, and a loop that calls a small script
// function on every iteration (result slot, argument, call, frame, return).

#include "script/vm/KVScriptAssembler.h"
#include "script/vm/RuntimeEngine.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
    // Assembles two bytecode programs by hand and times the interpreter running them. Each
    // benchmark gives emitLoop a callback that emits the loop body and returns how many
    // instructions one pass executes; emitLoop adds the loop's own and hands back the sum.
    // runProgram then finishes and loads the program, and turns that sum into a rate. The counts
    // are kept by hand, so adding or removing an instruction means changing the matching number.
    constexpr int iterations = 100000;

    // Loop header: while global 0 < iterations (5 instructions); the increment of
    // global 0 at the end (6) and the jump back (1).
    void emitLoop (KVScriptAssembler& a, const std::function<int (KVScriptAssembler&)>& body, int& instructionsPerIteration)
    {
        auto loop = a.newLabel(), done = a.newLabel();
        // The program resets both globals itself, so every execution makes the full number of
        // passes whatever the previous one left behind.
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushInt, { 0 });
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
        a.emit (KVOpcode::PushInt, { 0 });
        a.emit (KVOpcode::StoreIntValue);
        a.place (loop);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { iterations });
        a.emit (KVOpcode::CompareLT_Integer);
        a.emitJump (KVOpcode::JumpFalse, done);
        const int bodyInstructions = body (a);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 1 });
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::StoreIntValue);
        a.emitJump (KVOpcode::Jump, loop);
        a.place (done);
        a.emit (KVOpcode::Stop);
        instructionsPerIteration = 5 + bodyInstructions + 7;
    }

    void runProgram (benchmark::State& state, KVScriptAssembler& program, int instructionsPerIteration)
    {
        program.setGlobalSpaceSize (16);
        program.finish();
        RuntimeEngine engine;
        engine.loadProgram (program, {});

        for (auto _ : state)
            engine.execute (0);

        // For the tight loop one execution counts 100000 * (5 + 11 + 7) = 2,300,000 instructions;
        // the few outside the passes are left out. The cast comes first so that the whole product
        // is 64-bit.
        state.SetItemsProcessed ((int64_t) state.iterations() * iterations * instructionsPerIteration);
    }

    void BM_TightLoop (benchmark::State& state)
    {
        KVScriptAssembler a;
        int perIteration = 0;

        // global 4 := global 4 + global 0 * 3 xor 5
        emitLoop (a, [] (KVScriptAssembler& p)
        {
            p.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
            p.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
            p.emit (KVOpcode::DerefIntSizeValue);
            p.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            p.emit (KVOpcode::DerefIntSizeValue);
            p.emit (KVOpcode::PushInt, { 3 });
            p.emit (KVOpcode::IntMultiply);
            p.emit (KVOpcode::PushInt, { 5 });
            // The xor takes the product alone, before the sum: with global 0 at 2 and global 4 at
            // 10, 6 xor 5 gives 3 and 13 is stored.
            p.emit (KVOpcode::BitXor);
            p.emit (KVOpcode::IntPlus);
            p.emit (KVOpcode::StoreIntValue);
            return 11;
        }, perIteration);

        runProgram (state, a, perIteration);
    }

    void BM_CallHeavyLoop (benchmark::State& state)
    {
        KVScriptAssembler a;
        int perIteration = 0;
        auto function = a.newLabel(), start = a.newLabel();
        // Execution starts at 0, so the function body placed first has to be jumped over.
        a.emitJump (KVOpcode::Jump, start);

        // function next (n : integer) returns integer: result := n + 1
        a.place (function);
        a.emit (KVOpcode::Enter, { 0 });
        // The result slot lies 4 bytes below the argument at -12, because the caller reserves it
        // first.
        a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
        a.emit (KVOpcode::PushLocalVariableAddress, { -12 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 1 });
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::Leave, { 0 });
        // Drops the 4-byte argument, leaving the result on top for the caller's store.
        a.emit (KVOpcode::Return, { 4 });
        a.place (start);

        // global 4 := next (global 4)
        emitLoop (a, [function] (KVScriptAssembler& p)
        {
            p.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
            p.emit (KVOpcode::IncrementSP, { 4 });
            p.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
            p.emit (KVOpcode::DerefIntSizeValue);
            p.emitJump (KVOpcode::CallInternalFunction, function);
            p.emit (KVOpcode::StoreIntValue);
            // Six instructions here plus the nine from Enter to Return.
            return 6 + 9;
        }, perIteration);

        runProgram (state, a, perIteration);
    }
}

BENCHMARK (BM_TightLoop)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CallHeavyLoop)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

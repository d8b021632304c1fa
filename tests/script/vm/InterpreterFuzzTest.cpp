// Damaged programs must never crash the interpreter or make it write outside its
// image: random programs (mostly real opcodes with random operands, some plain
// random words) run for a bounded time, each from a few entry points. A watchdog
// ends runs that loop.
//
// KV_FUZZ_SECONDS sets the time budget (default 2 s); KV_FUZZ_SEED a starting seed.

#include "ScriptTestHarness.h"

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

using namespace kvtest;

namespace
{
    /** Stops whatever run has been going on for too long. */
    class RunWatchdog
    {
    public:
        RunWatchdog() : thread ([this] { watch(); }) {}

        // Setting the flag before joining lets watch() leave its loop after the sleep it is in.
        // The join has to finish before the members are destroyed, because the thread still reads
        // them until then.
        ~RunWatchdog()
        {
            quit = true;
            thread.join();
        }

        // Engine and start time change under one lock, so the watching thread cannot pair a new
        // engine with the previous run's start time.
        void begin (RuntimeEngine& engine)
        {
            std::lock_guard<std::mutex> l (lock);
            current = &engine;
            started = std::chrono::steady_clock::now();
        }

        // Once this returns, the watching thread no longer touches the engine, so it has to be
        // called before the engine goes away.
        void end()
        {
            std::lock_guard<std::mutex> l (lock);
            current = nullptr;
        }

    private:
        // Polls every 2 ms and asks for a stop once a run has passed 20 ms. The request is
        // repeated at each poll until end() clears the pointer. The sleep comes before the lock is
        // taken, so begin() and end() are not held up by it.
        void watch()
        {
            while (! quit)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                std::lock_guard<std::mutex> l (lock);

                if (current != nullptr && std::chrono::steady_clock::now() - started > std::chrono::milliseconds (20))
                    current->requestStop();
            }
        }

        std::mutex lock;
        RuntimeEngine* current = nullptr;
        std::chrono::steady_clock::time_point started;
        std::atomic<bool> quit { false };
        // Declared last because members are initialised in this order: the thread starts in
        // watch() at once and needs the lock, pointer and flag ready.
        std::thread thread;
    };

    class ProgramGenerator
    {
    public:
        explicit ProgramGenerator (std::uint32_t seed) : random (seed)
        {
            for (int op = 0; op < KVOpcodes::tableSize; ++op)
                if (KVOpcodes::isValid (op))
                    opcodes.push_back (op);
        }

        void fill (KVScriptAssembler& a, int dataSize)
        {
            const int numConstants = pick (0, 3);

            for (int i = 0; i < numConstants; ++i)
                a.addStringConstant (pick (0, 1) == 0 ? "F0 43 10 F7" : juce::String (pick (-5, 500)));

            a.externalFunction ("PushText");
            a.externalFunction ("PopInt");

            const int numInstructions = pick (1, 60);
            // A guess of 8 bytes per instruction, one opcode word and one operand, so 60
            // instructions give 480. It has to be set before the first operand() call, which draws
            // code addresses from it.
            codeGuess = numInstructions * 8;

            // Values on the stack and objects in the globals first, so that the random
            // instructions after them get past their first pops more often.
            for (int i = pick (0, 12); --i >= 0;)
            {
                switch (pick (0, 5))
                {
                    case 0:  a.emit (KVOpcode::PushInt, { operand (dataSize) }); break;
                    case 1:  a.emitPushDouble (std::uniform_real_distribution<double> (-10.0, 10.0) (random)); break;
                    case 2:  a.emit (KVOpcode::PushStringConstant, { pick (0, numConstants) }); break;
                    // The range includes its upper end: with 256 bytes of data the offset can be
                    // 256, just past the last global.
                    case 3:  a.emit (KVOpcode::PushGlobalVariableAddress, { pick (0, dataSize / 8) * 8 }); break;
                    case 4:  a.emit (KVOpcode::AllocateString, { 2, pick (0, dataSize / 8) * 8 }); break;
                    default: a.emit (KVOpcode::AllocateDynamicArray, { pick (33, 63), 0, pick (-2, 8), 2, pick (0, dataSize / 8) * 8 }); break;
                }
            }

            for (int i = 0; i < numInstructions; ++i)
            {
                // About one instruction in ten is a single random word in place of an opcode, with
                // no operands of its own.
                if (pick (0, 9) == 0)
                {
                    a.emitRaw ((std::int32_t) random());
                    continue;
                }

                const int op = opcodes[(size_t) pick (0, (int) opcodes.size() - 1)];
                a.emitRaw (op);

                // The table length is in bytes and includes the opcode word, so a length of 12
                // leaves 12 / 4 - 1 = 2 operand words.
                int words = KVOpcodes::getLength (op) / 4 - 1;

                if (op == (int) KVOpcode::CreateTimeline || op == (int) KVOpcode::CreateScriptletPluginParameter)
                    words += pick (0, 4);

                for (int w = 0; w < words; ++w)
                    a.emitRaw (operand (dataSize));
            }
        }

        // Both ends are included and low must not exceed high. Every draw advances the one random
        // engine, so adding or reordering calls changes the program a seed produces.
        int pick (int low, int high)    { return std::uniform_int_distribution<int> (low, high) (random); }

    private:
        // Picks one of eight kinds of value with equal chance. Most are small or word-aligned, so
        // that they are often plausible as an index, offset or address instead of being rejected
        // at once.
        std::int32_t operand (int dataSize)
        {
            switch (pick (0, 7))
            {
                case 0:  return (std::int32_t) random();
                case 1:  return pick (-3, 3);
                case 2:  return pick (0, 70);                                 // symbol types, scopes
                case 3:  return pick (0, 300);
                case 4:  return pick (0, dataSize / 4) * 4;                   // global offsets
                case 5:  return pick (-24, 24);                               // frame offsets
                case 6:  return pick (0, codeGuess / 4) * 4;                  // code addresses
                // Reaches well beyond the program: a code guess of 480 with 256 bytes of data
                // gives multiples of 4 up to 10736.
                default: return pick (0, (codeGuess + dataSize + 10000) / 4) * 4;
            }
        }

        std::mt19937 random;
        std::vector<int> opcodes;
        int codeGuess = 0;
    };

    // Text that is not a number reads as 0 and is raised to 0.1 s; 7200 is lowered to 3600.
    double budgetSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("KV_FUZZ_SECONDS", "2");
        return juce::jlimit (0.1, 3600.0, text.getDoubleValue());
    }
}

TEST (InterpreterFuzz, RandomProgramsNeverCrashTheInterpreter)
{
    const auto seedText = juce::SystemStats::getEnvironmentVariable ("KV_FUZZ_SEED", "20240611");
    std::uint32_t seed = (std::uint32_t) seedText.getLargeIntValue();
    RunWatchdog watchdog;
    juce::Random::getSystemRandom();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (budgetSeconds());
    int programs = 0, runs = 0, reports = 0;

    while (std::chrono::steady_clock::now() < deadline)
    {
        // Each program has its own seed, one above the last, so a single program can be generated
        // again by starting from its seed.
        ProgramGenerator generator (seed++);
        ScriptHarness h;
        // These two names match the external functions that fill() declares, so random calls can
        // reach native code that pushes and pops.
        h.addSystemFunction ("PushText", [] (RuntimeEngine& e) { e.pushString ("text"); });
        h.addSystemFunction ("PopInt", [] (RuntimeEngine& e) { e.popInt(); });

        const int dataSize = generator.pick (0, 256);
        generator.fill (h.program, dataSize);
        h.load (dataSize);
        h.loaded = true;
        ++programs;

        for (int entry = 0; entry < 3; ++entry)
        {
            // Reload so that a stop from an earlier entry does not block this one.
            h.engine.loadProgram (h.program, h.program.getExternalFunctionNames());
            // The first run starts at 0, the others at any position up to the end of the code,
            // including the middle of an instruction.
            const int address = entry == 0 ? 0 : generator.pick (0, h.program.getCodePosition());

            watchdog.begin (h.engine);
            h.engine.execute (address);
            watchdog.end();
            ++runs;

            // These must hold however the run ended, including when the watchdog stopped it.
            EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
            EXPECT_GE (h.engine.getStackPointer(), 0);
            EXPECT_LE (h.engine.getStackPointer(), h.engine.getStackEnd());
        }

        reports += h.log.posted.size();

        // Leaving here keeps the failing program's seed easy to find: it is one less than the next
        // seed printed below.
        if (HasFailure())
            break;
    }

    // Three looping runs take about 60 ms, so 11 such programs need about 0.7 s; a very small time
    // budget may not reach that.
    EXPECT_GT (programs, 10);
    RecordProperty ("programs", programs);
    RecordProperty ("runs", runs);
    RecordProperty ("reports", reports);
    std::cout << "fuzzed " << programs << " programs, " << runs << " runs, " << reports << " reports; next seed " << seed << "\n";
}

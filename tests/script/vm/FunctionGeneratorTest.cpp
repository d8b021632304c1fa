// Ramp, square wave, ADSR and timer generators stepped by a controlled clock, their
// callbacks run as the script receives them.

#include "ScriptSystemDoubles.h"
#include "script/vm/FGRamp.h"
#include "script/vm/FGSquareWave.h"
#include "script/vm/FGTimer.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KV_ADSR.h"
#include "script/vm/KVSDynamicArrayInstance.h"

#include <thread>

using namespace kvtest;

namespace
{
    /**
        A script with a generator "G" whose callbacks record what they receive:
        G_timePassing appends timeX to global array 0 and timeY to global array 8,
        G_timePassed appends timeX to array 16, "$timertick" appends ms to array 24 (each
        array keeps the last 255 values at most, plenty here). Jobs run at once on the
        test's thread; the clock is the test's.
    */
    struct GeneratorHarness
    {
        explicit GeneratorHarness (bool withTimerTick = false, bool withEndCycle = true)
            : h (std::make_unique<TestScriptOwner> (ScriptOwnerKind::rackspace)),
              manager (h.owner.getFunctionGeneratorManager())
        {
            auto& a = h.program;
            a.setCallbackHere ("$sysinit");
            a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 0, 2, 0 });
            a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Double, 0, 0, 2, 8 });
            a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 0, 2, 16 });
            a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Double, 0, 0, 2, 24 });
            a.emit (KVOpcode::Stop);

            a.setCallbackHere ("G_timePassing");
            a.emit (KVOpcode::Enter, { 0 });
            append (0, -20, ST_Integer);
            append (8, -16, ST_Double);
            a.emit (KVOpcode::Leave, { 0 });
            a.emit (KVOpcode::Return, { 12 });

            if (withEndCycle)
            {
                a.setCallbackHere ("G_timePassed");
                a.emit (KVOpcode::Enter, { 0 });
                append (16, -12, ST_Integer);
                a.emit (KVOpcode::Leave, { 0 });
                a.emit (KVOpcode::Return, { 4 });
            }

            if (withTimerTick)
            {
                a.setCallbackHere ("$timertick");
                a.emit (KVOpcode::Enter, { 0 });
                append (24, -16, ST_Double);
                a.emit (KVOpcode::Leave, { 0 });
                a.emit (KVOpcode::Return, { 8 });
            }

            h.run (0);
            manager.setClock ([this] { return now; });
            manager.setJobSink ([] (ScriptCallbackScheduler::Job job) { job(); });
        }

        void append (int arrayOffset, int frameOffset, int type)
        {
            auto& a = h.program;
            a.emit (KVOpcode::PushGlobalVariableAddress, { arrayOffset });
            a.emit (KVOpcode::RecallObject);
            a.emit (KVOpcode::PushLocalVariableAddress, { frameOffset });
            a.emit (type == ST_Double ? KVOpcode::DerefDoubleValue : KVOpcode::DerefIntSizeValue);
            a.emit (KVOpcode::AppendToArray, { type });
        }

        template <typename Generator>
        Generator& add()
        {
            auto generator = std::make_unique<Generator>();
            auto& g = *generator;
            manager.registerGenerator (std::move (generator), "G");
            manager.resolveCallbackAddresses();
            return g;
        }

        /** Ticks every 20 ms up to the time. */
        void tickUntil (double time)
        {
            while (now < time)
            {
                now += 20.0;
                manager.tick (now);
            }
        }

        template <typename T>
        std::vector<T> array (int offset)
        {
            auto* a = dynamic_cast<KVSDynamicArrayInstance<T>*> (KVSRTBaseObject::fromReference (h.globalReference (offset)));
            return a != nullptr ? std::vector<T> (a->elements, a->elements + a->getLength()) : std::vector<T>();
        }

        std::vector<int> timeX()            { return array<int> (0); }
        std::vector<double> values()        { return array<double> (8); }
        std::vector<int> endsOfCycle()      { return array<int> (16); }
        std::vector<double> timerTicks()    { return array<double> (24); }

        ScriptHarness h;
        FunctionGeneratorManager& manager;
        double now = 1000.0;
    };
}

TEST (FunctionGenerators, RampDeliversEveryStepAndWrapsWithAnEndOfCycleFirst)
{
    GeneratorHarness g;
    auto& ramp = g.add<FGRamp>();
    EXPECT_EQ (ramp.runningCallback, g.h.program.getCallbackTable()["G_timePassing"].address);
    ramp.start();
    g.tickUntil (g.now + 100);

    EXPECT_EQ (g.timeX(), (std::vector<int> { 20, 40, 60, 80, 100 }));
    EXPECT_EQ (g.values(), (std::vector<double> { 0.02, 0.04, 0.06, 0.08, 0.1 }));

    g.tickUntil (g.now + 920);        // 1020 ms after the start
    const auto x = g.timeX();
    ASSERT_EQ (x.size(), 51u);
    EXPECT_EQ (x[48], 980);
    EXPECT_EQ (x[49], 0);              // wrapped to a small value at 1000 ms
    EXPECT_EQ (x[50], 20);
    EXPECT_DOUBLE_EQ (g.values()[49], 0.0);
    EXPECT_DOUBLE_EQ (g.values().back(), 0.02);
    EXPECT_TRUE (g.h.log.posted.isEmpty()) << g.h.log.posted.joinIntoString ("\n");

    // The wrapping step queued the end of the cycle (previous position + new one)
    // before its value.
    EXPECT_EQ (g.endsOfCycle(), (std::vector<int> { 980 + 0 }));
}

TEST (FunctionGenerators, OneShotRampStopsAtTheFirstWrap)
{
    GeneratorHarness g;
    auto& ramp = g.add<FGRamp>();
    ramp.oneShot = true;
    ramp.period = 100;
    ramp.start();
    g.tickUntil (g.now + 200);

    EXPECT_EQ (g.timeX(), (std::vector<int> { 20, 40, 60, 80 }));
    EXPECT_EQ (g.endsOfCycle(), (std::vector<int> { 80 }));
    EXPECT_FALSE (ramp.isRunning());
}

TEST (FunctionGenerators, SquareWaveDeliversOnlyItsEdges)
{
    GeneratorHarness g;
    auto& square = g.add<FGSquareWave>();
    square.start();
    g.tickUntil (g.now + 1100);

    EXPECT_EQ (g.values(), (std::vector<double> { 1.0, 0.0, 1.0 }));
    EXPECT_EQ (g.timeX(), (std::vector<int> { 20, 500, 0 }));
}

TEST (FunctionGenerators, StartingARunningGeneratorKeepsItsCycle)
{
    GeneratorHarness g;
    auto& ramp = g.add<FGRamp>();
    ramp.start();
    g.tickUntil (g.now + 60);
    ramp.start();
    g.tickUntil (g.now + 20);
    EXPECT_EQ (g.timeX().back(), 80);

    ramp.stop();
    g.tickUntil (g.now + 100);
    EXPECT_EQ (g.timeX().size(), 4u);
    EXPECT_DOUBLE_EQ (ramp.position, 80.0);      // kept while stopped
}

TEST (FunctionGenerators, EnvelopePhases)
{
    {
        // No attack and no decay: the sustain level at the first step.
        GeneratorHarness g;
        auto& adsr = g.add<KV_ADSR>();
        adsr.sustainLevel = 0.6;
        adsr.startAttackPhase();
        g.tickUntil (g.now + 20);
        EXPECT_EQ (g.values(), (std::vector<double> { 0.6 }));
        EXPECT_EQ (adsr.phase, 'S');
        g.tickUntil (g.now + 100);
        EXPECT_EQ (g.values().size(), 1u);       // nothing new while sustaining

        // A release of 0 ms delivers 0 and stops at its first step.
        adsr.startReleasePhase();
        g.tickUntil (g.now + 20);
        EXPECT_EQ (g.values(), (std::vector<double> { 0.6, 0.0 }));
        EXPECT_FALSE (adsr.isRunning());
    }
    {
        // Attack 100 ms to 1.0, decay 100 ms to 0.5, release 100 ms.
        GeneratorHarness g;
        auto& adsr = g.add<KV_ADSR>();
        adsr.attackTime = 100;
        adsr.decayTime = 100;
        adsr.sustainLevel = 0.5;
        adsr.releaseTime = 100;
        adsr.startAttackPhase();
        EXPECT_EQ (adsr.period, 200);
        g.tickUntil (g.now + 300);

        const auto v = g.values();
        EXPECT_DOUBLE_EQ (v[0], 0.2);             // 20 ms into the attack
        EXPECT_DOUBLE_EQ (v[3], 0.8);
        EXPECT_DOUBLE_EQ (v[4], 1.0);             // 100 ms: decay begins at the attack level
        EXPECT_DOUBLE_EQ (v[5], 0.9);
        EXPECT_DOUBLE_EQ (v.back(), 0.5);
        EXPECT_EQ (adsr.phase, 'S');

        adsr.startReleasePhase();
        g.tickUntil (g.now + 120);
        const auto r = g.values();
        EXPECT_DOUBLE_EQ (r[r.size() - 5], 0.4);  // 20 ms into the release
        EXPECT_DOUBLE_EQ (r.back(), 0.0);
        EXPECT_FALSE (adsr.isRunning());
    }
}

TEST (FunctionGenerators, TimerTickEveryFifthTick)
{
    GeneratorHarness g (true);
    g.manager.resolveCallbackAddresses();
    ASSERT_TRUE (g.manager.hasTimerGenerator());
    auto* timer = g.manager.getTimerGenerator();
    EXPECT_EQ (timer->name, "$timertick");
    EXPECT_EQ (timer->period, 1000);

    const double start = g.now;
    g.tickUntil (start + 20 * 12);
    EXPECT_EQ (g.timerTicks(), (std::vector<double> { start + 100, start + 200 }));

    // Without the callback the script has no timer generator.
    GeneratorHarness none;
    none.add<FGRamp>();
    EXPECT_FALSE (none.manager.hasTimerGenerator());
}

TEST (FunctionGenerators, TheTickTimerRunsOnlyWithSomethingToStep)
{
    GeneratorHarness g;
    auto& ramp = g.add<FGRamp>();
    g.manager.startTimer();
    EXPECT_FALSE (g.manager.isTimerRunning());     // nothing running, no timer generator

    ramp.start();
    g.h.engine.startGeneratorTimer();
    EXPECT_TRUE (g.manager.isTimerRunning());
    ramp.stop();
    EXPECT_TRUE (g.manager.isTimerRunning());      // stopping generators leaves the timer

    g.h.owner.stopGeneratorTimer();
    EXPECT_FALSE (g.manager.isTimerRunning());
}

TEST (FunctionGenerators, ClearingWhileTheTickRunsOnAnotherThreadIsSafe)
{
    GeneratorHarness g;
    std::atomic<bool> stop { false };
    std::thread ticker ([&]
    {
        double t = 0;
        while (! stop)
            g.manager.tick (t += 20);
    });

    for (int round = 0; round < 300; ++round)
    {
        for (int i = 0; i < 5; ++i)
        {
            auto ramp = std::make_unique<FGRamp>();
            auto* r = ramp.get();
            g.manager.registerGenerator (std::move (ramp), "G");
            r->start();
        }

        g.manager.clear();
    }

    stop = true;
    ticker.join();
    EXPECT_EQ (g.manager.getNumRegistered(), 0);
    EXPECT_EQ (g.manager.getNumRunning(), 0);
}

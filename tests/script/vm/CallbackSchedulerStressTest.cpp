// Thousands of callback jobs from several producer threads (MIDI, sysex, OSC and
// plain jobs, some of them failing) while the message thread stops and reloads one
// of the scripts again and again, holds and releases the queue and clears it. Nothing
// may crash or race, and every object a job owned must be freed in the end.
//
// Built into the normal test binary and into the sanitized variants.

#include "ScriptTestHarness.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/SysexMessageManager.h"

#include <random>
#include <thread>

using namespace kvtest;

namespace
{
    /** A script whose callback at "$work" builds strings and arrays (temporaries),
        counts its runs in global 0 and, when its first int argument is 13, fails. */
    juce::String makeWorkScript()
    {
        KVScriptAssembler a;
        a.setCallbackHere ("$sysinit");
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushInt, { 0 });
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::AllocateString, { 2, 8 });
        a.emit (KVOpcode::Stop);

        auto fail = a.newLabel();
        a.setCallbackHere ("$work");
        a.emit (KVOpcode::Enter, { 0 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 1 });
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
        a.emitPushString ("run ");
        a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::IntToString);
        a.emit (KVOpcode::StringConcat);
        a.emit (KVOpcode::StoreStringValue);
        for (int v : { 3, 1, 2 })
            a.emit (KVOpcode::PushInt, { v });
        a.emit (KVOpcode::AllocateAndPushIntegerArray, { 3 });
        a.emit (KVOpcode::IncrementSP, { -8 });
        a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 13 });
        a.emit (KVOpcode::CompareNEQ_Integer);
        a.emitJump (KVOpcode::JumpFalse, fail);       // 13 fails
        a.emit (KVOpcode::Leave, { 0 });
        a.emit (KVOpcode::Return, { 8 });
        a.place (fail);
        a.emit (KVOpcode::AppendToArray, { ST_Widget });   // a run-time error
        a.emit (KVOpcode::Stop);

        // The MIDI, sysex and OSC callbacks just count.
        for (auto* name : { "$midi", "$sysex", "$osc" })
        {
            a.setCallbackHere (name);
            a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            a.emit (KVOpcode::DerefIntSizeValue);
            a.emit (KVOpcode::PushInt, { 1 });
            a.emit (KVOpcode::IntPlus);
            a.emit (KVOpcode::StoreIntValue);
            a.emit (KVOpcode::Stop);
        }

        a.setGlobalSpaceSize (16);
        a.finish();
        return a.writeCompiledScript ({})->toString();
    }

    struct StressedOwner
    {
        StressedOwner()
        {
            owner.fullStop = true;
            load();
        }

        void load()
        {
            auto& e = owner.getRuntimeEngine();

            if (e.loadCompiledScript (script))
            {
                auto addressOf = [&e] (const char* name)
                {
                    int address = -1, extra = 0;
                    e.findCallbackFunction (name, address, extra);
                    return address;
                };

                work = addressOf ("$work");
                midi = addressOf ("$midi");
                sysex = addressOf ("$sysex");
                osc = addressOf ("$osc");
                e.execute (0);
            }
        }

        const juce::String script = makeWorkScript();
        RecordingScriptOwner owner;
        std::atomic<int> work { -1 }, midi { -1 }, sysex { -1 }, osc { -1 };
    };

    double budgetSeconds()
    {
        return juce::jlimit (0.2, 600.0, juce::SystemStats::getEnvironmentVariable ("KV_STRESS_SECONDS", "2").getDoubleValue());
    }
}

TEST (CallbackSchedulerStress, ProducersWhileAScriptIsStoppedAndReloaded)
{
    RuntimeLogCapture log;   // keeps the reports of the failing runs off the real log
    const int oscInUse = OSCMessageContainer::getPool().getNumInUse();
    const int sysexInUse = SysexMessageManager::getPool().getNumInUse();
    std::atomic<int> produced { 0 }, completions { 0 };

    {
        ScriptCallbackScheduler scheduler;
        StressedOwner restarted, steady;
        std::atomic<bool> stop { false };

        const juce::uint8 sysexData[] = { 0x43, 0x10, 0x4C };
        const auto sysexMessage = juce::MidiMessage::createSysExMessage (sysexData, 3);

        std::vector<std::thread> producers;

        for (int t = 0; t < 4; ++t)
        {
            producers.emplace_back ([&, t]
            {
                std::mt19937 random ((unsigned) t + 1);

                while (! stop)
                {
                    auto& target = (random() % 3 == 0) ? steady : restarted;
                    auto& engine = target.owner.getRuntimeEngine();
                    const int kind = (int) (random() % 5);
                    const int value = (int) (random() % 20);

                    switch (kind)
                    {
                        case 0: engine.executeAsyncWithArgs (target.work, value, 1, [&] { ++completions; }); break;
                        case 1: engine.executeAsyncWithMidiMessage (target.midi, juce::MidiMessage::noteOn (1, value, (juce::uint8) 64)); break;
                        case 2: engine.executeAsyncWithSysex (target.sysex, sysexMessage); break;
                        case 3: scheduleScriptCallback (engine.makeOSCMessageJob (target.osc, value, juce::OSCMessage ("/stress", value))); break;
                        default: scheduleScriptCallback ([&] { ++completions; }); break;
                    }

                    ++produced;

                    if (produced % 64 == 0)
                        std::this_thread::yield();
                }
            });
        }

        // The message thread: stop, reload, hold and release, clear, in a loop.
        const auto end = juce::Time::getMillisecondCounterHiRes() + budgetSeconds() * 1000.0;
        int round = 0;

        // At least a few dozen rounds however slow the machine is (a stop gives up
        // after a bounded wait, so a round never takes long).
        const int minimumRounds = 24;

        while (juce::Time::getMillisecondCounterHiRes() < end || round < minimumRounds)
        {
            switch (round++ % 4)
            {
                case 0:
                    restarted.owner.stopScript (true);
                    restarted.load();
                    break;

                case 1:
                    scheduler.setHolding (true);
                    juce::Thread::sleep (1);
                    scheduler.setHolding (false);
                    scheduler.releaseHeldJobs();
                    break;

                case 2:
                    scheduler.clearQueues (false);
                    break;

                default:
                    restarted.load();     // a reload while its jobs are queued
                    break;
            }

            juce::Thread::sleep (2);
        }

        stop = true;

        for (auto& p : producers)
            p.join();

        // Let the queue drain, then the scheduler, the owners and their engines go.
        const auto drainEnd = juce::Time::getMillisecondCounter() + 10000;
        while (scheduler.getNumQueuedJobs() > 0 && juce::Time::getMillisecondCounter() < drainEnd)
            juce::Thread::sleep (2);

        scheduler.clearQueues (false);
        EXPECT_GE (round, minimumRounds);
    }

    EXPECT_GT (produced.load(), 1000);
    EXPECT_GT (completions.load(), 0);
    EXPECT_EQ (OSCMessageContainer::getPool().getNumInUse(), oscInUse);
    EXPECT_EQ (SysexMessageManager::getPool().getNumInUse(), sysexInUse);
    std::cout << "stress: " << produced.load() << " jobs produced, " << completions.load() << " completed\n";
}

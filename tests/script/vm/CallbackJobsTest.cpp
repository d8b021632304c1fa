// What each kind of callback job pushes, and what becomes of the objects it owns.

#include "ScriptSystemDoubles.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/SysexMessageManager.h"

#include <optional>
#include <thread>

using namespace kvtest;

namespace
{
    using Arg = RuntimeEngine::CallbackArgument;

    /** An engine whose callback at address 0 stops at once, leaving the pushed
        arguments in the stack region for the test to read. */
    struct JobHarness : ScriptHarness
    {
        JobHarness()
        {
            program.emit (KVOpcode::Stop);
            load();
            loaded = true;
        }

        /** The bytes of the stack region after a job ran. */
        std::vector<std::uint8_t> stack (int numBytes)
        {
            std::vector<std::uint8_t> bytes ((size_t) numBytes);
            engine.readImage (engine.getStackBase(), bytes.data(), numBytes);
            return bytes;
        }

        template <typename T>
        T at (int offset)
        {
            T value {};
            engine.readImage (engine.getStackBase() + offset, &value, (int) sizeof (T));
            return value;
        }
    };
}

TEST (CallbackJobs, ArgumentLayoutsOfEveryKind)
{
    struct Case
    {
        const char* kind;
        std::vector<Arg> arguments;
        int expectedSize;   // bytes pushed, return marker included
    };

    const Case cases[] =
    {
        { "variation, song, song part, rackspace changed", { Arg::integer (3), Arg::integer (4) }, 12 },
        { "play head, tempo, timer tick", { Arg::real (120.5) }, 12 },
        { "global transpose, end of cycle", { Arg::integer (-2) }, 8 },
        { "beat", { Arg::integer (5), Arg::integer (2), Arg::integer (0) }, 16 },
        { "timeline", { Arg::integer (-1), Arg::integer (9), Arg::integer (4), Arg::integer (0) }, 20 },
        { "generator running, parameter changed", { Arg::integer (40), Arg::real (0.04) }, 16 },
        { "device status", { Arg::text ("USB Keyboard"), Arg::boolean (true), Arg::integer (0) }, 20 },
        { "widget changed", { Arg::object ((const void*) 0x1234), Arg::integer (2), Arg::real (0.75) }, 24 },
        { "MIDI event", { Arg::midiMessage (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90)) }, 28 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        JobHarness h;
        auto job = h.engine.makeCallbackJob (0, c.arguments);
        job();

        int offset = 0;

        for (auto& a : c.arguments)
        {
            switch (a.type)
            {
                case Arg::Type::integer:    EXPECT_EQ (h.at<std::int32_t> (offset), a.intValue); offset += 4; break;
                case Arg::Type::real:       EXPECT_EQ (h.at<double> (offset), a.doubleValue); offset += 8; break;
                case Arg::Type::object:     EXPECT_EQ (h.at<const void*> (offset), a.objectValue); offset += 8; break;
                case Arg::Type::text:
                    // A temporary string of the run: gone when the run ended.
                    EXPECT_NE (h.at<const void*> (offset), nullptr);
                    EXPECT_EQ (KVSRTBaseObject::fromReference (h.at<const void*> (offset)), nullptr);
                    offset += 8;
                    break;
                case Arg::Type::midiMessage:
                {
                    std::uint8_t bytes[24];
                    h.engine.readImage (h.engine.getStackBase() + offset, bytes, 24);
                    EXPECT_EQ (bytes[0], 0x92);
                    EXPECT_EQ (bytes[1], 64);
                    EXPECT_EQ (bytes[2], 90);
                    offset += 24;
                    break;
                }
                case Arg::Type::sysex:      break;
            }
        }

        EXPECT_EQ (h.at<std::int32_t> (offset), -1);
        EXPECT_EQ (offset + 4, c.expectedSize);
        EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
    }

    // A job without arguments pushes nothing, not even the marker.
    JobHarness h;
    h.engine.makeCallbackJob (0, {}) ();
    EXPECT_EQ (h.at<std::int32_t> (0), -1);          // untouched stack memory
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase());
}

TEST (CallbackJobs, TheDeviceNameReachesTheScriptAsAString)
{
    // "$devicestatus" (device name, connected, reserved) copies the name into a global.
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::Stop);
    const int callback = a.here();
    a.emit (KVOpcode::Enter, { 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -24 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::Leave, { 0 });
    a.emit (KVOpcode::Return, { 16 });
    h.run();

    h.engine.makeCallbackJob (callback, { Arg::text ("USB Keyboard"), Arg::boolean (true), Arg::integer (0) }) ();
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), "USB Keyboard");
    EXPECT_EQ (h.globalInt (8), 1);
    EXPECT_EQ (h.engine.getInstructionPointer(), -1);
}

TEST (CallbackJobs, SysexJobsMakeTheirObjectPerRunAndDeleteIt)
{
    ScriptHarness h;
    const void* seen = nullptr;
    juce::MidiMessage seenMessage;
    h.addSystemFunction ("Look", [&] (RuntimeEngine& e)
    {
        auto* sysex = e.popObject<SysexMessageManager>();
        seen = static_cast<const KVSRTBaseObject*> (sysex);
        seenMessage = sysex->message;
    });
    h.program.emit (KVOpcode::Stop);
    const int callback = h.program.here();
    // The reference at the stack base, the marker above it: FP - 16 after Enter.
    h.program.emit (KVOpcode::Enter, { 0 });
    h.program.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    h.program.emit (KVOpcode::RecallObject);
    h.program.emit (KVOpcode::CallExternalFunction, { h.program.externalFunction ("Look") });
    h.program.emit (KVOpcode::Leave, { 0 });
    h.program.emit (KVOpcode::Return, { 8 });
    h.run();

    const juce::uint8 data[] = { 0x43, 0x10 };
    const auto message = juce::MidiMessage::createSysExMessage (data, 2);
    const int inUse = SysexMessageManager::getPool().getNumInUse();
    auto job = h.engine.makeCallbackJob (callback, { Arg::sysex (message) });
    job();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    ASSERT_NE (seen, nullptr);
    EXPECT_EQ (seenMessage.getRawDataSize(), 4);
    EXPECT_EQ (KVSRTBaseObject::fromReference (seen), nullptr);          // deleted after the run
    EXPECT_EQ (SysexMessageManager::getPool().getNumInUse(), inUse);

    // A run that fails deletes it as well.
    h.addSystemFunction ("Look", [] (RuntimeEngine&) { throw std::runtime_error ("boom"); });
    h.engine.loadProgram (h.program, h.program.getExternalFunctionNames());
    EXPECT_THROW (h.engine.makeCallbackJob (callback, { Arg::sysex (message) }) (), std::runtime_error);
    EXPECT_EQ (SysexMessageManager::getPool().getNumInUse(), inUse);
}

TEST (CallbackJobs, OSCJobsDeleteTheirContainerOnEveryPath)
{
    auto& pool = OSCMessageContainer::getPool();
    const int inUse = pool.getNumInUse();
    ScriptHarness h;
    int seenIndex = -1;
    juce::String seenAddress;
    h.addSystemFunction ("Look", [&] (RuntimeEngine& e)
    {
        auto* container = e.popObject<OSCMessageContainer>();
        seenIndex = e.popInt();
        seenAddress = container->message.getAddressPattern().toString();
    });
    auto& a = h.program;
    a.emit (KVOpcode::Enter, { 0 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -20 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Look") });
    a.emit (KVOpcode::Leave, { 0 });
    a.emit (KVOpcode::Return, { 12 });
    h.load();

    // Ran: an OSC callback for the addresses /a and /b gets 1 for a message to /b.
    h.engine.makeOSCMessageJob (0, 1, juce::OSCMessage ("/b", 3.0f)) ();
    EXPECT_EQ (seenIndex, 1);
    EXPECT_EQ (seenAddress, "/b");
    EXPECT_EQ (pool.getNumInUse(), inUse);

    // Dropped by a cleared queue, never run.
    {
        ScriptCallbackScheduler scheduler;
        juce::WaitableEvent release, started;
        scheduler.enqueue ([&] { started.signal(); release.wait (5000); });
        started.wait (5000);
        scheduler.enqueue (h.engine.makeOSCMessageJob (0, 0, juce::OSCMessage ("/a")));
        EXPECT_EQ (pool.getNumInUse(), inUse + 1);
        scheduler.clearQueues (false);
        EXPECT_EQ (pool.getNumInUse(), inUse);
        release.signal();
    }

    // A run that throws.
    h.addSystemFunction ("Look", [] (RuntimeEngine&) { throw std::runtime_error ("boom"); });
    h.engine.loadProgram (h.program, h.program.getExternalFunctionNames());
    EXPECT_THROW (h.engine.makeOSCMessageJob (0, 0, juce::OSCMessage ("/a")) (), std::runtime_error);
    EXPECT_EQ (pool.getNumInUse(), inUse);

    // A job for a program that has since been replaced does nothing, and still frees it.
    auto stale = h.engine.makeOSCMessageJob (0, 0, juce::OSCMessage ("/a"));
    h.engine.loadProgram (h.program, h.program.getExternalFunctionNames());
    seenIndex = -1;
    stale();
    stale = nullptr;
    EXPECT_EQ (seenIndex, -1);
    EXPECT_EQ (pool.getNumInUse(), inUse);
}

TEST (CallbackJobs, JobsOfOneEngineRunOneAfterTheOtherFromAnEmptyStack)
{
    ScriptCallbackScheduler scheduler;
    ScriptHarness h;
    auto& a = h.program;
    // Each run adds the depth of the stack at its start (SP - stack base) to global 0.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IntPlus);
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::PushInt, { 5 });          // left on the stack: the next run starts empty anyway
    a.emit (KVOpcode::Stop);
    h.load();
    h.loaded = true;
    h.run();    // global 0 := 0 (it started as -1)

    std::atomic<int> done { 0 };
    for (int i = 0; i < 50; ++i)
        h.engine.executeAsync (0, [&] { ++done; });

    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (done < 50 && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    EXPECT_EQ (done.load(), 50);
    EXPECT_EQ (h.globalInt (0), 50);
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase() + 4);
}

TEST (CallbackJobs, MidiMessageJobsHandTheScriptTheMessageOfEverySize)
{
    // A note callback reads its message with a system function. The job that holds only
    // the message and the general job with the message as its one argument push the
    // same value, which reads back as the message itself: the short channel messages,
    // a short sysex held inline and a longer one held by an object of the run.
    const juce::uint8 shortSysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    juce::uint8 longSysex[20] = { 0xF0 };
    for (int i = 1; i < 19; ++i)
        longSysex[i] = (juce::uint8) i;
    longSysex[19] = 0xF7;

    const juce::MidiMessage messages[] =
    {
        juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90).withTimeStamp (1.25),
        juce::MidiMessage::channelPressureChange (2, 17),
        juce::MidiMessage::midiClock(),
        juce::MidiMessage (shortSysex, (int) sizeof (shortSysex), 2.5),
        juce::MidiMessage (longSysex, (int) sizeof (longSysex)),
    };

    // 0: the message job, 1: the general job, 2: the record made of the message's bytes.
    for (auto& message : messages)
    {
        for (int kind : { 0, 1, 2 })
        {
            const bool general = kind == 1;
            SCOPED_TRACE (message.getDescription() + (general ? " (general job)" : kind == 2 ? " (record of its bytes)" : ""));
            ScriptHarness h;
            juce::MidiMessage seen;
            int calls = 0;
            h.addSystemFunction ("Read", [&] (RuntimeEngine& e) { seen = e.popMidiMessage(); ++calls; });
            auto& a = h.program;
            a.emit (KVOpcode::Stop);
            const int callback = a.here();
            a.emit (KVOpcode::Enter, { 0 });
            a.emit (KVOpcode::PushLocalVariableAddress, { -32 });
            a.emit (KVOpcode::DerefMidiMessageValue);
            a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Read") });
            a.emit (KVOpcode::Leave, { 0 });
            a.emit (KVOpcode::Stop);
            h.run();

            if (kind == 2)
                h.engine.makeMidiEventJob (callback, message.getRawData(), message.getRawDataSize(), message.getTimeStamp())();
            else if (general)
                h.engine.makeCallbackJob (callback, { Arg::midiMessage (message) })();
            else
                h.engine.makeMidiMessageJob (callback, message)();

            EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
            ASSERT_EQ (calls, 1);
            ASSERT_EQ (seen.getRawDataSize(), message.getRawDataSize());
            EXPECT_EQ (std::memcmp (seen.getRawData(), message.getRawData(), (size_t) message.getRawDataSize()), 0);
            EXPECT_EQ (seen.getTimeStamp(), message.getTimeStamp());
            EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);

            // A job made for the program that was loaded runs nothing once it is gone.
            auto stale = h.engine.makeMidiMessageJob (callback, message);
            h.engine.resetEngine();
            stale();
            EXPECT_EQ (calls, 1);
        }
    }
}

namespace
{
    /** A note callback that checks the message it is handed with "Read" (note on, note
        number n, velocity n + 1: a mismatch is counted) and then adds 1 to global 0 a
        hundred times through a load-add-store sequence, counting in global 4: two runs
        overlapping would lose additions or mix their counters. Address 0 clears both. */
    struct NoteCountingHarness : ScriptHarness
    {
        NoteCountingHarness()
        {
            addSystemFunction ("Read", [this] (RuntimeEngine& e)
            {
                const auto m = e.popMidiMessage();
                const auto* d = m.getRawData();

                if (m.getRawDataSize() != 3 || d[0] != 0x90 || d[2] != d[1] + 1)
                    ++mismatches;
            });

            auto& a = program;
            for (int offset : { 0, 4 })
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { offset });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
            }
            a.emit (KVOpcode::Stop);

            callback = a.here();
            auto loop = a.newLabel(), done = a.newLabel();
            a.emit (KVOpcode::Enter, { 0 });
            a.emit (KVOpcode::PushLocalVariableAddress, { -32 });
            a.emit (KVOpcode::DerefMidiMessageValue);
            a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Read") });
            a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
            a.emit (KVOpcode::PushInt, { 0 });
            a.emit (KVOpcode::StoreIntValue);
            a.place (loop);
            a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
            a.emit (KVOpcode::DerefIntSizeValue);
            a.emit (KVOpcode::PushInt, { 100 });
            a.emit (KVOpcode::CompareLT_Integer);
            a.emitJump (KVOpcode::JumpFalse, done);
            for (int offset : { 0, 4 })
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { offset });
                a.emit (KVOpcode::PushGlobalVariableAddress, { offset });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
            }
            a.emitJump (KVOpcode::Jump, loop);
            a.place (done);
            a.emit (KVOpcode::Leave, { 0 });
            a.emit (KVOpcode::Stop);
            run();
        }

        RuntimeEngine::MidiEventJob note (int n, double timeStamp = 0.0)
        {
            const juce::uint8 bytes[] = { 0x90, (juce::uint8) n, (juce::uint8) (n + 1) };
            return engine.makeMidiEventJob (callback, bytes, 3, timeStamp);
        }

        int callback = -1;
        std::atomic<int> mismatches { 0 };
    };
}

TEST (CallbackJobs, MidiEventRecordsFromSeveralThreadsRunWholeOneAtATime)
{
    // Runs that find the engine free take it without waiting, the others wait for it:
    // in both cases each run is whole and alone, whatever thread makes and runs it.
    NoteCountingHarness h;
    ASSERT_EQ (h.globalInt (0), 0);

    constexpr int numThreads = 4, jobsPerThread = 300;
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&h, t] { for (int i = 0; i < jobsPerThread; ++i) h.note ((t * 31 + i) % 120)(); });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (h.globalInt (0), numThreads * jobsPerThread * 100);
    EXPECT_EQ (h.mismatches.load(), 0);
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_FALSE (h.engine.isRunningOnAnotherThread());
}

TEST (CallbackJobs, AProgramReplacedOrResetDuringARunIsNeverRunHalfWay)
{
    // A note callback holds in a system function while another thread loads the program
    // again or resets the engine: the load waits for the run to end, the reset is done
    // when it ends; the rest of the run works on the program it started with; and a
    // record made for the old program runs nothing afterwards.
    for (bool reset : { false, true })
    {
        SCOPED_TRACE (reset ? "reset" : "load");
        ScriptHarness h;
        juce::WaitableEvent inside, release;
        std::atomic<bool> changeStarted { false }, changeDone { false }, doneDuringRun { true };
        std::atomic<int> holds { 0 };

        h.addSystemFunction ("Hold", [&] (RuntimeEngine&)
        {
            ++holds;
            inside.signal();
            release.wait (10000);
            doneDuringRun = reset ? false : changeDone.load();
        });

        auto& a = h.program;
        a.emit (KVOpcode::Stop);
        const int callback = a.here();
        a.emit (KVOpcode::Enter, { 0 });
        a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Hold") });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushInt, { 7 });
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::Leave, { 0 });
        a.emit (KVOpcode::Stop);
        h.run();
        const auto compiled = CompiledProgram::fromImage (h.program, h.program.getExternalFunctionNames());

        const juce::uint8 bytes[] = { 0x90, 60, 100 };
        const auto job = h.engine.makeMidiEventJob (callback, bytes, 3, 0.0);
        std::thread runner ([&] { job(); });
        ASSERT_TRUE (inside.wait (5000));

        std::thread changer ([&]
        {
            changeStarted = true;

            if (reset)
                h.engine.resetEngine();
            else
                h.engine.loadProgram (compiled);

            changeDone = true;
        });

        while (! changeStarted)
            std::this_thread::yield();

        if (reset)
        {
            // The reset returns at once but waits for the run to end to be done.
            changer.join();
            EXPECT_TRUE (h.engine.hasProgram());
            EXPECT_FALSE (h.engine.isRunnable());
        }

        release.signal();
        runner.join();

        if (! reset)
            changer.join();

        EXPECT_FALSE (doneDuringRun.load());
        EXPECT_TRUE (changeDone.load());
        EXPECT_EQ (h.engine.hasProgram(), ! reset);
        EXPECT_EQ (h.engine.isRunnable(), ! reset);
        EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");

        if (! reset)
        {
            EXPECT_EQ (h.globalInt (0), -1);   // the new program's globals, untouched
        }

        // The record of the old program runs nothing now; one of the new program does.
        job();
        EXPECT_EQ (holds.load(), 1);

        if (! reset)
        {
            release.reset();
            release.signal();
            h.engine.makeMidiEventJob (callback, bytes, 3, 0.0)();
            EXPECT_EQ (holds.load(), 2);
            EXPECT_EQ (h.globalInt (0), 7);
        }
    }
}

TEST (CallbackJobs, AMidiEventRecordOutlivingItsEngineRunsNothingInTheEngineAfterIt)
{
    // The record keeps the engine's run gate, which the next engine made takes over: the
    // same program loaded there as often is another program for the record.
    std::optional<RuntimeEngine::MidiEventJob> stale;
    int callback = -1;

    {
        NoteCountingHarness first;
        callback = first.callback;
        stale = first.note (60);
        (*stale)();
        EXPECT_EQ (first.globalInt (0), 100);
        stale = first.note (61);
    }

    NoteCountingHarness next;
    ASSERT_EQ (next.callback, callback);
    (*stale)();
    EXPECT_EQ (next.globalInt (0), 0);
    EXPECT_EQ (next.mismatches.load(), 0);

    // Its own records run.
    next.note (62)();
    EXPECT_EQ (next.globalInt (0), 100);
    EXPECT_TRUE (next.log.posted.isEmpty()) << next.log.posted.joinIntoString ("\n");
}

TEST (CallbackJobs, AStaleMidiEventRecordNeverWaitsForTheRunOfTheEngineAfterIt)
{
    // The next engine, which took over the gate, is in a callback that holds: the stale
    // record gives up at once instead of waiting for that run to end.
    std::optional<RuntimeEngine::MidiEventJob> stale;

    {
        NoteCountingHarness first;
        stale = first.note (60);
    }

    ScriptHarness next;
    juce::WaitableEvent inside, release, staleDone;
    next.addSystemFunction ("Hold", [&] (RuntimeEngine&) { inside.signal(); release.wait (10000); });
    auto& a = next.program;
    a.emit (KVOpcode::Stop);
    const int callback = a.here();
    a.emit (KVOpcode::Enter, { 0 });
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Hold") });
    a.emit (KVOpcode::Leave, { 0 });
    a.emit (KVOpcode::Stop);
    next.run();

    const juce::uint8 bytes[] = { 0x90, 60, 100 };
    std::thread runner ([&] { next.engine.makeMidiEventJob (callback, bytes, 3, 0.0)(); });
    ASSERT_TRUE (inside.wait (5000));

    std::thread other ([&] { (*stale)(); staleDone.signal(); });
    EXPECT_TRUE (staleDone.wait (5000));
    EXPECT_TRUE (next.engine.isRunningOnAnotherThread());   // still holding

    release.signal();
    runner.join();
    other.join();
    EXPECT_TRUE (next.log.posted.isEmpty()) << next.log.posted.joinIntoString ("\n");
}

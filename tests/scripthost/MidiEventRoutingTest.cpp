/*
 * Compiles small scriptlet scripts and checks which of their callbacks a MIDI message reaches. A
 * Scriptlet compiles its source, gives the resulting engine to a RecordingSystem and rebuilds the
 * tables for "this"; a message sent through the static dispatch functions then ends up in a
 * recorded queue instead of running script code. The tests compare the recorded address with the
 * one the engine reports for the callback's name. The last two work on the tables directly:
 * replaced while a second thread reads them, and filled by hand without an engine.
 */
#include "script/compiler/BSCodeGenerator.h"
#include "scripthost/DevelopmentScriptHost.h"
#include "scripthost/KVScriptManager.h"
#include "mididevice/LastMessageTracker.h"
#include "scripthost/MidiEventScriptCallbackSystem.h"
#include "script/vm/RuntimeEngine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    /** A system that records the callbacks it queues instead of running them. */
    struct RecordingSystem : MidiEventScriptCallbackSystem
    {
        // The message is held by value, since the tests dispatch temporaries and examine the
        // recorded one afterwards.
        struct Queued { int address; juce::MidiMessage message; bool sysex; };
        // Mutable because queueCallback is const in the base class and still has to record.
        mutable std::vector<Queued> queued;

        // Replaces just the final step, so table lookup and message conversion are the real ones.
        // The vector has no lock: dispatch to this system from one thread only.
        void queueCallback (int address, const juce::MidiMessage& m, bool asSysex) const override
        {
            queued.push_back ({ address, m, asSysex });
        }
    };

    /** A scriptlet script compiled and loaded, with its tables built for "this". */
    struct Scriptlet
    {
        // A failed compilation is reported but doesn't end the test, as GoogleTest's fatal
        // assertions can't be used in a constructor.
        explicit Scriptlet (const juce::String& source)
            : host (ScriptOwnerKind::scriptlet)
        {
            const auto result = host.compile (source);
            EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
            // Has to be set before rebuild, which finds no callbacks without an engine.
            system.runtimeEngine = &host.getRuntimeEngine();
            system.rebuild ("this");
        }

        // Starts from -1, which is also what dispatched() returns when nothing was queued.
        // Asserting that an address is at least 0 keeps two misses from comparing as equal.
        int address (const juce::String& callbackName)
        {
            int a = -1, extra = 0;
            host.getRuntimeEngine().findCallbackFunction (callbackName, a, extra);
            return a;
        }

        /** The address queued for a message through table A (-1: none queued). */
        int dispatched (const juce::MidiMessage& m)
        {
            // Cleared first, so that the last entry can only come from this message.
            system.queued.clear();
            const bool result = MidiEventScriptCallbackSystem::dispatch (&system, m);
            // The return value of dispatch must agree with what was queued.
            EXPECT_EQ (result, ! system.queued.empty());
            return system.queued.empty() ? -1 : system.queued.back().address;
        }

        // Declared before the system, which points into the host's engine; members are destroyed
        // in reverse order, so the engine outlives its user.
        DevelopmentScriptHost host;
        RecordingSystem system;
    };
}

TEST (MidiEventRouting, RangesAndListsBeforePlainCallbacks)
{
    // (The compiler accepts the range only before the plain callback; the tables are
    // filled in the engine's own order of names, whatever the order of definition.)
    {
        Scriptlet s ("On NoteOnEvent(n : NoteMessage) Matching [60..72] End\n"
                     "On NoteOnEvent(n : NoteMessage) End\n"
                     "On ControlChangeEvent(c : ControlChangeMessage) Matching 1, 7, 64 End\n");

        // The name of a callback with a range lists every number in it: [60..72] becomes the 13
        // numbers from 60 to 72, joined by underscores.
        const int rangeAddress = s.address ("$this_NoteOnEvent%s_60_61_62_63_64_65_66_67_68_69_70_71_72");
        const int plainAddress = s.address ("$this_NoteOnEvent");
        ASSERT_GE (rangeAddress, 0);
        ASSERT_GE (plainAddress, 0);

        // Both ends of the range belong to it; 59 and 73, just outside, go to the plain callback.
        EXPECT_EQ (s.dispatched (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)), rangeAddress);
        EXPECT_EQ (s.dispatched (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100)), rangeAddress);   // any channel
        EXPECT_EQ (s.dispatched (juce::MidiMessage::noteOn (1, 59, (juce::uint8) 100)), plainAddress);
        EXPECT_EQ (s.dispatched (juce::MidiMessage::noteOn (1, 73, (juce::uint8) 100)), plainAddress);

        // The list fills exactly its three controllers.
        for (int cc = 0; cc < 128; ++cc)
            EXPECT_EQ (s.system.getCallback (7, cc) >= 0, cc == 1 || cc == 7 || cc == 64) << cc;
    }
}

TEST (MidiEventRouting, NoteOnWithVelocityZeroIsANoteOffWithVelocity127)
{
    Scriptlet s ("On NoteOffEvent(n : NoteMessage) End\nOn NoteOnEvent(n : NoteMessage) End\n");
    const int off = s.address ("$this_NoteOffEvent");

    EXPECT_EQ (s.dispatched (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 0)), off);
    // Refers into the queue, so it is valid only until the next dispatch clears it.
    const auto& m = s.system.queued.back().message;
    // With false, JUCE doesn't count a note-on of velocity 0 as a note-off, so this passes only if
    // the message itself was converted.
    EXPECT_TRUE (m.isNoteOff (false));
    EXPECT_EQ (m.getChannel(), 3);
    EXPECT_EQ (m.getNoteNumber(), 64);
    EXPECT_EQ (m.getVelocity(), 127);
}

TEST (MidiEventRouting, TheFallbackCoversChannelAndSystemMessagesButNotClockOrSysex)
{
    Scriptlet s ("On MidiEvent(m : MidiMessage) End\n");
    // The engine knows the script's MidiEvent under the name MidiMessageEvent.
    const int any = s.address ("$this_MidiMessageEvent");
    ASSERT_GE (any, 0);

    const juce::MidiMessage receives[] = {
        juce::MidiMessage::noteOn (1, 10, (juce::uint8) 1), juce::MidiMessage::noteOff (2, 10),
        juce::MidiMessage::aftertouchChange (1, 10, 5), juce::MidiMessage::controllerEvent (1, 74, 3),
        juce::MidiMessage::programChange (1, 4), juce::MidiMessage::channelPressureChange (1, 9),
        juce::MidiMessage::pitchWheel (1, 8000), juce::MidiMessage::songPositionPointer (8),
        juce::MidiMessage::midiStart(), juce::MidiMessage::midiStop(),
    };

    for (auto& m : receives)
        EXPECT_EQ (s.dispatched (m), any) << m.getDescription();

    const juce::uint8 sysexBytes[] = { 0x43, 0x10, 0x01 };
    // The single bytes 0xfe and 0xff are active sensing and system reset in the MIDI standard.
    const juce::MidiMessage ignored[] = {
        juce::MidiMessage::midiClock(), juce::MidiMessage (0xfe), juce::MidiMessage (0xff),
        juce::MidiMessage::createSysExMessage (sysexBytes, 3),
    };

    for (auto& m : ignored)
        EXPECT_EQ (s.dispatched (m), -1) << m.getDescription();
}

TEST (MidiEventRouting, SysexAndBlockedEvents)
{
    Scriptlet s ("On SysexEvent(x : SysexMessage) End\nOn NoteOnEvent(n : NoteMessage) End\n"
                 "On ProgramChangeEvent(p : ProgramChangeMessage) End\nOn ControlChangeEvent(c : ControlChangeMessage) End\n");
    const juce::uint8 bytes[] = { 0x7e, 0x7f, 0x06, 0x01 };
    const auto sysex = juce::MidiMessage::createSysExMessage (bytes, 4);

    EXPECT_EQ (s.dispatched (sysex), s.address ("$this_SysexEvent"));
    EXPECT_TRUE (s.system.queued.back().sysex);

    KVMidiEventBlockingManager blocking;
    blocking.blockNoteOn = true;
    blocking.blockSysex = true;
    blocking.blockSustain = true;

    // consumed is the return value: true if the event was blocked or a callback was queued.
    // Controller 10 is consumed because its callback runs, note 60 on because it is blocked, and
    // the note-off is neither.
    struct Case { juce::MidiMessage message; bool consumed; bool queued; };
    const Case cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), true, false },   // blocked: no callback runs
        { sysex, true, false },
        { juce::MidiMessage::controllerEvent (1, 64, 127), true, false },
        { juce::MidiMessage::controllerEvent (1, 10, 127), true, true },        // not blocked: its callback runs
        { juce::MidiMessage::programChange (1, 3), true, true },               // program changes are never blocked
        { juce::MidiMessage::noteOff (1, 60), false, false },                   // no callback, not blocked
        { juce::MidiMessage::midiClock(), false, false },
    };

    for (auto& c : cases)
    {
        s.system.queued.clear();
        EXPECT_EQ (MidiEventScriptCallbackSystem::dispatchWithBlocking (&s.system, blocking, c.message), c.consumed)
            << c.message.getDescription();
        EXPECT_EQ (! s.system.queued.empty(), c.queued) << c.message.getDescription();
    }

    // Controller 10 reached its callback above; with this flag it is still consumed, but nothing
    // is queued.
    blocking.blockOtherControllers = true;
    s.system.queued.clear();
    EXPECT_TRUE (MidiEventScriptCallbackSystem::dispatchWithBlocking (&s.system, blocking, juce::MidiMessage::controllerEvent (1, 10, 1)));
    EXPECT_TRUE (s.system.queued.empty());
}

TEST (MidiEventRouting, TablesAreReplacedWhileAnotherThreadDispatches)
{
    Scriptlet s ("On NoteOnEvent(n : NoteMessage) Matching [0..63] End\nOn NoteOnEvent(n : NoteMessage) End\n");
    // Builds the name for [0..63], the numbers 0 to 63 joined by underscores. Notes from 64 up are
    // left to the plain callback.
    const int low = s.address ("$this_NoteOnEvent%s_" + [] { juce::StringArray v; for (int i = 0; i < 64; ++i) v.add (juce::String (i)); return v.joinIntoString ("_"); }());
    const int high = s.address ("$this_NoteOnEvent");
    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 }, seen { 0 };

    // The reader only ever finds no callback or the right one for each note.
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // The two lookups may fall on either side of a table change, so each result is checked
            // by itself: one can be -1 while the other is an address.
            const int a = s.system.getCallback (4, 10);
            const int b = s.system.getCallback (4, 100);

            if ((a != -1 && a != low) || (b != -1 && b != high))
                ++wrong;

            ++seen;
        }
    });

    // Even rounds empty the tables and odd ones fill them. The last round, 1999, is odd, which is
    // why callbacks must exist at the end.
    for (int i = 0; i < 2000; ++i)
    {
        if (i % 2 == 0)
            s.system.reset();
        else
            s.system.rebuild ("this");
    }

    // Must come before join, or the reader would never leave its loop.
    stop = true;
    reader.join();
    EXPECT_EQ (wrong.load(), 0);
    // Without at least one completed round, the zero count of wrong results would prove nothing.
    EXPECT_GT (seen.load(), 0);
    EXPECT_TRUE (s.system.hasCallbacks());
}

TEST (MidiEventRouting, NoEngineMeansNoCallbacksAndTheTrackerStartsEmpty)
{
    RecordingSystem none;
    none.rebuild ("this");
    EXPECT_FALSE (none.hasCallbacks());
    EXPECT_FALSE (MidiEventScriptCallbackSystem::dispatch (&none, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));

    // The arguments are table, address, first and last number: 130 to 200 shrinks to 127 to 127,
    // so entry 127 holds 17.
    none.setRange (4, 17, 130, 200);   // numbers beyond 127 are kept within the table
    EXPECT_EQ (none.getCallback (4, 127), 17);
    none.setRange (4, 18, 5, 2);       // last below first: nothing
    // 3 lies between 2 and 5, so it would show if the reversed range had been swapped and filled.
    EXPECT_EQ (none.getCallback (4, 3), -1);

    LastMessageTracker tracker;
    // 255 stands for "no value yet"; it can't be mistaken for a MIDI data value, which ends at
    // 127.
    EXPECT_EQ (tracker.getValue (7, 0), 255);
    tracker.setValue (7, 15, 99);
    // A number beyond 127 is ignored when set and reads as 255 below.
    tracker.setValue (128, 0, 1);
    EXPECT_EQ (tracker.getValue (7, 15), 99);
    EXPECT_EQ (tracker.getValue (128, 0), 255);
}

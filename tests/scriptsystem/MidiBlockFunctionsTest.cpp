// A rackspace script drives the MIDI In and MIDI Out blocks of its rackspace: what each
// function leaves in a MIDI In block's timed queue (bytes, due times relative to a
// marker the script queues first, whether it runs the block's input path), the log
// lines for handles of other blocks, the bounded queue, and the -1 handle.
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "MessagePump.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    const char* const declarations =
        "var kb : MidiInBlock\n"
        "var synth : MidiOutBlock\n"
        "var other : MidiInBlock\n"
        "var eq : MidiOutBlock\n"
        "var sm : SysexMessage\n"
        "var nt : NoteTracker\n"
        "var i : Integer\n";

    /** A rackspace with a MIDI In block "kb", a MIDI Out block "synth" without a device,
        and two plug-ins, "other" and "eq", that MIDI block variables cannot hold. */
    class BlockRack
    {
    public:
        BlockRack()
        {
            inId = add (kvtest::internalDescription ("MIDI In"), "kb");
            outId = add (kvtest::internalDescription ("MIDI Out"), "synth");
            add (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"), "other");
            add (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"), "eq");
        }

        MIDIMessageReceiver& in()   { return *dynamic_cast<MIDIMessageReceiver*> (r.getNodeForId (inId)->getProcessor()); }

        /** Runs the body in the script's initialisation, after queueing the marker F8. */
        KVScriptManager::CompileResult run (const juce::String& body)
        {
            const auto result = kvtest::compileRackspaceScript (r, juce::String (declarations)
                                                                   + "Initialization\nSendNow(kb, MakeMidiMessage1(0xF8))\n" + body + "\nEnd\n");
            kvtest::drainScriptCallbacks();
            kvtest::pump (20);
            return result;
        }

        /** Everything waiting in the queue, as "delay:bytes" ("*" after the bytes when it
            runs the input path), delays in ms after the marker rounded to tens, ordered
            by delay and then bytes (equal times leave the queue in no defined order).
            An entry due at the clock's zero (the time stamp of a message the script
            built) reads "stamp:bytes" and comes first. */
        juce::String takeQueue()
        {
            std::vector<std::pair<double, juce::String>> entries;
            double marker = 0.0;

            in().drainDueTimed (1.0e300, [&] (const MidiMessagePriorityQueue::Entry& e)
            {
                const auto hex = juce::String::toHexString (e.message.getRawData(), e.message.getRawDataSize(), 0);

                if (hex == "f8" && marker == 0.0)
                    marker = e.dueMs;
                else
                    entries.emplace_back (e.dueMs, hex + (e.runsInputPath ? "*" : ""));
            });

            juce::StringArray lines;
            std::vector<std::pair<long, juce::String>> rounded;

            constexpr long atStamp = std::numeric_limits<long>::min();

            for (auto& [due, hex] : entries)
                rounded.emplace_back (due == 0.0 ? atStamp : std::lround ((due - marker) / 10.0) * 10, hex);

            std::sort (rounded.begin(), rounded.end());

            for (auto& [delay, hex] : rounded)
                lines.add ((delay == atStamp ? juce::String ("stamp") : juce::String (delay)) + ":" + hex);

            return lines.joinIntoString (" ");
        }

        kvtest::EngineTestEnvironment env;
        RackSpace r { env.context(), "Blocks" };
        juce::uint32 inId = 0, outId = 0;

    private:
        juce::uint32 add (const juce::PluginDescription& d, const juce::String& handle)
        {
            const auto id = (juce::uint32) r.addPlugin (d);
            EXPECT_GT (id, 0u) << d.name;
            r.blockNames().setNodeHandleName (id, handle);
            r.blockNames().setNodeKVScriptEnabled (id, true);
            return id;
        }
    };
}

TEST (MidiBlockFunctions, WhatEachFunctionQueues)
{
    BlockRack rack;

    struct Case { const char* body; const char* queued; };
    const Case cases[] =
    {
        { "SendNow(kb, MakeControlChangeMessage(7, 100))",                         "0:b00764" },
        { "SendLater(kb, MakeNoteMessage(60, 1), 100.0) SendLater(kb, MakeNoteMessage(61, 1), -10.0)", "0:903d01 100:903c01" },
        { "ScheduleMidiEvent(kb, MakeNoteMessage(60, 1), 50.0)",                    "50:903c01*" },
        { "ScheduleMidiEvent(kb, MakeNoteMessage(60, 1), -50.0)",                   "0:903c01*" },
        { "PlayNote(kb, 60, 300, 0, 0, 0)",                                         "0:903c00 0:903c2c" },
        { "PlayNote(kb, 60, 256, 17, 200, 300)",                                    "200:9f3c00 500:9f3c00" },
        { "PlayNote(kb, 188, -1, 2, -100, 50)",                                     "-100:913c7f -50:913c00" },
        { "PlayNotes(kb, [60, 64], 90, 1, -100, 50)",                               "0:903c5a 0:90405a 50:903c00 50:904000" },
        { "SendNoteMessagesNow(kb, [60, 64], 300, 0)",                              "0:903c2c 0:90402c" },
        { "SendNoteMessagesNow(kb, [60], -1, 20)",                                  "0:9f3c7f" },
        { "SendNoteMessagesLater(kb, [60], 0, 3, 40.0) SendNoteMessagesLater(kb, [61], 5, 3, -10.0)", "-10:923d05 40:923c00" },
        // Sent now, the copies keep the message's time stamp (0 for a message the script
        // built): they are due before the marker queued ahead of them.
        { "SendNoteMessageWithTranspositionsNow(kb, MakeNoteMessage(120, 9), [0, 10, -121])", "stamp:900209 stamp:907809 stamp:907f09" },
        { "SendNoteMessageWithTranspositionsLater(kb, MakeNoteMessage(60, 9), [12], 30.0)", "30:904809" },
        { "SM_CreateSysexFromString(sm, \"F0 01 02 F7\") SendSysexInternalNow(kb, sm) SendSysexInternalLater(kb, sm, 20.0) SendSysexInternal(kb, sm)",
          "0:f00102f7 0:f00102f7 20:f00102f7" },
        { "NoteTracker_GotNoteOn(nt, 60) NoteTracker_GotNoteOn(nt, 60) NoteTracker_StopAllPendingNotes(kb, nt)", "0:903c00 0:903c00" },
    };

    for (auto& c : cases)
    {
        const auto result = rack.run (c.body);
        ASSERT_EQ (result.status, CompileStatus::succeeded) << c.body << "\n" << result.message;
        EXPECT_EQ (rack.takeQueue(), c.queued) << c.body;
    }

    // All notes off: controllers 123, 120 and 121 on each of the 16 channels.
    ASSERT_EQ (rack.run ("AllNotesOff(kb)").status, CompileStatus::succeeded);
    juce::StringArray expected;

    for (int channel = 0; channel < 16; ++channel)
        for (auto controller : { "78", "79", "7b" })
            expected.add ("0:b" + juce::String::toHexString (channel) + controller + "00");

    expected.sort (false);
    EXPECT_EQ (rack.takeQueue(), expected.joinIntoString (" "));
}

TEST (MidiBlockFunctions, ReadersOfTheBlock)
{
    BlockRack rack;
    rack.in().minNote = 36;
    rack.in().maxNote = 84;
    rack.in().transpose = -12;
    kvtest::ScriptLogCapture log;

    ASSERT_EQ (rack.run ("Print(IntToString(GetMinNoteFromMidiInBlock(kb)) + \" \" + IntToString(GetMaxNoteFromMidiInBlock(kb)) + \" \""
                         " + IntToString(GetTransposeFromMidiInBlock(kb)))\n"
                         "Print(IntToString(GetVelocityCurveValue(kb, -5)) + \" \" + IntToString(GetVelocityCurveValue(kb, 0)) + \" \""
                         " + IntToString(GetVelocityCurveValue(kb, 64)) + \" \" + IntToString(GetVelocityCurveValue(kb, 200)))\n"
                         "Print(IntToString(GetMinNoteFromMidiInBlock(other)) + \" \" + IntToString(GetMaxNoteFromMidiInBlock(other)) + \" \""
                         " + IntToString(GetTransposeFromMidiInBlock(other)) + \" \" + IntToString(GetVelocityCurveValue(other, 300)))\n"
                         "SM_CreateSysexFromString(sm, \"F0 7E F7\") SM_SendMidiIn(sm, kb)").status, CompileStatus::succeeded);
    const auto lines = log.getLines();
    EXPECT_TRUE (lines.contains ("36 84 -12")) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines.contains ("0 0 64 127")) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines.contains ("0 127 0 127")) << lines.joinIntoString ("|");
    EXPECT_EQ (rack.takeQueue(), "0:f07ef7");
}

TEST (MidiBlockFunctions, HandlesOfOtherBlocksAreLoggedAndTheScriptGoesOn)
{
    BlockRack rack;

    struct Case { const char* body; const char* line; };
    const Case cases[] =
    {
        { "SendNow(other, MakeNoteMessage(60, 1))",                 "MIDI In Block does not exist" },
        { "SendLater(other, MakeNoteMessage(60, 1), 5.0)",          "MIDI In Block does not exist" },
        { "ScheduleMidiEvent(other, MakeNoteMessage(60, 1), 5.0)",  "MIDI In Block does not exist" },
        { "AllNotesOff(other)",                                     "MIDI In Block does not exist" },
        { "SendNowRespectingParameters(other, MakeNoteMessage(60, 1))", "MIDI In Block does not exist" },
        { "SM_SendMidiIn(sm, other)",                               "MIDI In Block does not exist" },
        { "SendNowExternal(eq, MakeNoteMessage(60, 1))",            "MidiOut Block does not exist" },
        { "SendSysexExternal(eq, sm)",                              "MidiOut Block does not exist" },
        { "SM_SendMidiOut(sm, eq)",                                 "MIDI Out Block does not exist" },
        { "SM_SendMidiOutNow(eq, sm)",                              "MIDI Out Block does not exist" },
    };

    for (auto& c : cases)
    {
        kvtest::ScriptLogCapture log;
        ASSERT_EQ (rack.run (juce::String (c.body) + "\nPrint(\"went on\")").status, CompileStatus::succeeded) << c.body;
        const auto lines = log.getLines();
        EXPECT_TRUE (lines.contains (c.line)) << c.body << ": " << lines.joinIntoString ("|");
        EXPECT_TRUE (lines.contains ("went on")) << c.body;
        EXPECT_EQ (rack.takeQueue(), "") << c.body;
    }

    // A MIDI Out block without an open output drops what it gets, without a word.
    kvtest::ScriptLogCapture log;
    ASSERT_EQ (rack.run ("SendNowExternal(synth, MakeNoteMessage(60, 1)) SendSysexExternal(synth, sm) SM_SendMidiOut(sm, synth)\n"
                         "Print(\"went on\")").status, CompileStatus::succeeded);
    juce::StringArray said;

    for (auto& line : log.getLines())
        if (! line.contains ("Warning") && ! line.contains ("is not a Midi"))
            said.add (line);

    EXPECT_EQ (said.joinIntoString ("|"), "went on");
}

TEST (MidiBlockFunctions, AScriptFloodingAQueueIsToldOnce)
{
    BlockRack rack;
    kvtest::ScriptLogCapture log;
    ASSERT_EQ (rack.run ("For i := 0; i < 3000; i := i + 1 Do SendLater(kb, MakeNoteMessage(60, 1), 1000.0) End").status,
               CompileStatus::succeeded);

    EXPECT_EQ (rack.in().getNumTimedMessages(), MidiMessagePriorityQueue::defaultCapacity);
    int overflowLines = 0;

    for (auto& line : log.getLines())
        overflowLines += line.contains ("too many messages waiting") ? 1 : 0;

    EXPECT_EQ (overflowLines, 1);
}

// The MIDI utility blocks in the running application on a private JACK server: a gig
// whose rackspace sends its MIDI input through a MIDI Filter (the sustain pedal, CC64,
// mapped to pitch bend; note-ons mapped to CC7) to a MIDI Out block on the
// application's JACK MIDI output, with its "Rechannelize" off so each message keeps its
// channel. jackd2's jack_midi_dump listens at the output; jackd2's jack_midiseq plays
// notes into the input, and the controllers come from tools/kvjackmidi (jackd2's
// example clients send notes only).
// The global rackspace holds a System Actions block under the handle "actions": its
// "GlobalBPM" set over OSC changes the tempo that "/GetCurrentBPM" reports, its
// "GlobalBPMUp" steps it by one, and its "TogglePanelSetlistView" switches the main
// window to the setlist view and back.

#include "KorvaneShowOnJack.h"
#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "internalplugins/MidiFilterProcessor.h"
#include "midi/MIDIMessageSender.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
/** The messages of jack_midi_dump -a's lines ("   512: b2 40 7f control change ..."), each
    as lower-case hex bytes without blanks ("b2407f"). */
juce::StringArray dumpedMessages (const juce::String& output)
{
    juce::StringArray messages;

    for (auto line : juce::StringArray::fromLines (output))
    {
        if (! line.containsChar (':'))
            continue;

        juce::String bytes;
        for (auto token : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), " ", ""))
        {
            if (token.isEmpty())
                continue;
            if (token.length() != 2 || ! token.containsOnly ("0123456789abcdef"))
                break;
            bytes << token;
        }

        if (bytes.isNotEmpty())
            messages.add (bytes);
    }

    return messages;
}

struct MidiUtilityBlocksOnJack : public kvtest::KorvaneShowOnJack
{
    MidiUtilityBlocksOnJack() : KorvaneShowOnJack ("Midi Utility Show") {}

    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Filtered");
        const auto filter = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("MIDI Filter"));
        auto description = kvtest::internalDescription ("MIDI Out");
        description.name = "MIDI Out (JACK MIDI Out 1)";
        description.descriptiveName = "JACK MIDI Out 1";
        const auto out = (juce::uint32) rack->addPlugin (description);
        ASSERT_GT (filter, 0u);
        ASSERT_GT (out, 0u);

        auto* f = dynamic_cast<MidiFilterProcessor*> (rack->getProcessorForNode (filter));
        ASSERT_NE (f, nullptr);
        f->setRowChoice (MidiFilterProcessor::firstControllerRow + 64, MidiFilterProcessor::pitchbendRow + 1);
        f->setRowChoice (MidiFilterProcessor::noteOnRow, MidiFilterProcessor::firstControllerRow + 7 + 1);

        // A new MIDI Out block moves every message to its channel (1); this show keeps
        // the channels the player plays on.
        auto* sender = rack->getProcessorForNode (out);
        ASSERT_NE (sender, nullptr);
        auto* rechannelize = sender->getParameters()[MIDIMessageSender::forceChannelParameter];
        ASSERT_NE (rechannelize, nullptr);
        rechannelize->setValue (0.0f);
        ASSERT_EQ (rechannelize->getValue(), 0.0f);

        ASSERT_TRUE (rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, filter, RackSpace::midiChannelIndex));
        ASSERT_TRUE (rack->addConnection (filter, RackSpace::midiChannelIndex, out, RackSpace::midiChannelIndex));

        auto* global = builder.gig().getGlobalRackspace();
        ASSERT_NE (global, nullptr);
        const auto actions = (juce::uint32) global->addPlugin (kvtest::internalDescription ("System Actions"));
        ASSERT_GT (actions, 0u);
        ASSERT_TRUE (global->blockNames().setNodeHandleName (actions, "actions"));
        global->blockNames().setNodeOSCEnabled (actions, "actions", true);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void send (const juce::StringArray& addressAndArguments)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
        args.addArray (addressAndArguments);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** The tempo "/GetCurrentBPM" answers: waits for the answer (up to the one limit);
        -1, with a failure that says what came instead, when none came. */
    float currentBpm()
    {
        client.skipWhatCame();
        send ({ "/GetCurrentBPM" });

        const auto answer = client.waitForAddress ("/CurrentBPM");
        if (answer.isEmpty())
        {
            ADD_FAILURE() << "no answer to /GetCurrentBPM; the last messages:\n" << client.recent();
            return -1.0f;
        }
        return juce::StringArray::fromTokens (answer, " ", "\"").strings.getLast().getFloatValue();
    }
};
}

TEST_F (MidiUtilityBlocksOnJack, TheFilterMapsThePedalToPitchBendAndSystemActionsSetTheTempo)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // jackd2's jack_midi_dump prints what leaves the program's JACK MIDI output.
    const auto dumped = folder.get().getChildFile ("dump.txt");
    juce::ChildProcess dump;
    ASSERT_TRUE (dump.start (juce::StringArray { "sh", "-c", "exec stdbuf -oL jack_midi_dump -a utilitydump > '" + dumped.getFullPathName() + "'" }));
    ASSERT_TRUE (kvtest::pumpUntil ([]
    {
        return ProcessLauncher::run ({ "jack_connect", "KorvaneMIDI:out_1", "utilitydump:input" }, 5000).exitCode == 0;
    }, 15000)) << "the application's JACK MIDI output or the dump never appeared";

    juce::StringArray received;

    // The road from the program's JACK MIDI input to its output is open once a message
    // sent in comes out (while the program settles after its start a message may find
    // the rackspace not yet playing): CC2 on channel 3, sent until it is heard.
    bool open = false;
    int probes = 0;
    for (int attempt = 0; attempt < 10 && ! open; ++attempt)
    {
        ++probes;
        const auto probe = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--timeout", "20000", "b20200" }, 40000);
        ASSERT_EQ (probe.exitCode, 0) << probe.output;
        open = kvtest::pumpUntil ([&] { return dumpedMessages (dumped.loadFileAsString()).contains ("b20200"); }, 2000);
    }
    ASSERT_TRUE (open) << "nothing sent in came out\nlog:\n" << log().getLastCharacters (3000);

    // CC64 127 and 64 on channel 3 become pitch bends 16383 and 8256 on channel 3; CC1
    // on channel 3 passes unchanged. Each is sent and its result waited for before the
    // next; on this shared machine the dummy server now and then skips a busy client's
    // period, and the MIDI of that period never reaches it, so a message whose result
    // does not come is sent again (the retries are recorded).
    struct Mapping { const char* in; const char* out; };
    int retries = 0;
    for (auto [in, out] : { Mapping { "b2407f", "e27f7f" }, Mapping { "b24040", "e24040" }, Mapping { "b20105", "b20105" } })
    {
        bool arrived = false;
        for (int attempt = 0; attempt < 5 && ! arrived; ++attempt)
        {
            retries += attempt > 0 ? 1 : 0;
            const auto sent = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--timeout", "20000", in }, 40000);
            ASSERT_EQ (sent.exitCode, 0) << sent.output;
            arrived = kvtest::pumpUntil ([&]
            {
                received = dumpedMessages (dumped.loadFileAsString());
                return received.contains (out);
            }, 3000);
        }
        EXPECT_TRUE (arrived) << in << " should leave as " << out << ": " << received.joinIntoString (" ")
                              << "\nlog:\n" << log().getLastCharacters (3000);
    }
    RecordProperty ("probes", probes);
    RecordProperty ("controllerRetries", retries);
    std::cout << "probes sent: " << probes << ", controllers sent again: " << retries << std::endl;

    // Nothing else came of them: no message on another channel, no CC64 left unmapped.
    juce::StringArray controllers;
    for (auto& m : received)
    {
        if (m == "b20200")
            controllers.clear();
        else if (! controllers.contains (m))
            controllers.add (m);
    }
    EXPECT_EQ (controllers.joinIntoString (" "), "e27f7f e24040 b20105") << received.joinIntoString (" ");

    // jackd2's sequencer plays note 60 (velocity 64) every half second on channel 1: each
    // note-on leaves as CC7 60, the note-off passes unchanged.
    juce::ChildProcess sequencer;
    ASSERT_TRUE (sequencer.start (juce::StringArray { "jack_midiseq", "utilityseq", "24000", "0", "60", "12000" }));
    EXPECT_TRUE (kvtest::pumpUntil ([]
    {
        return ProcessLauncher::run ({ "jack_connect", "utilityseq:out", "KorvaneMIDI:in_1" }, 5000).exitCode == 0;
    }, 15000)) << "the sequencer's port never appeared";
    // The sequencer may be joined between a note-on and its note-off: a whole note,
    // note-on then note-off, is waited for.
    const bool wholeNote = kvtest::pumpUntil ([&]
    {
        received = dumpedMessages (dumped.loadFileAsString());
        const int on = received.indexOf ("b0073c");
        for (int i = on + 1; on >= 0 && i < received.size(); ++i)
            if (received[i] == "803c40")
                return true;
        return false;
    }, 15000);
    sequencer.kill();
    dump.kill();

    EXPECT_TRUE (wholeNote) << received.joinIntoString (" ");
    for (auto& m : received)
        EXPECT_FALSE (m.startsWith ("90")) << "a note-on passed the filter: " << received.joinIntoString (" ");

    // The system actions block of the global rackspace, set over OSC.
    EXPECT_NEAR (currentBpm(), 120.0f, 0.01f);
    send ({ "/GlobalRackspace/actions/SetParam", "if", juce::String (KVSystemControlProcessor::globalBPM), "0.5" });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (currentBpm() - 330.0f) < 0.01f; }));
    send ({ "/GlobalRackspace/actions/SetParam", "if", juce::String (KVSystemControlProcessor::globalBPMUp), "1" });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (currentBpm() - 331.0f) < 0.01f; }));

    // Its view switch: the setlist view (setlist mode) and back to the panels.
    const auto view = juce::String (KVSystemControlProcessor::togglePanelSetlistView);
    send ({ "/GlobalRackspace/actions/SetParam", "if", view, "1" });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return parameter ("GlobalRackspace/actions", KVSystemControlProcessor::togglePanelSetlistView) == 1.0f; }));
    send ({ "/GlobalRackspace/actions/SetParam", "if", view, "0" });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return parameter ("GlobalRackspace/actions", KVSystemControlProcessor::togglePanelSetlistView) == 0.0f; }));

    quit (*app);
}

// The MIDI utility blocks in the running application on a private JACK server: a gig
// whose rackspace sends its MIDI input through a MIDI Filter (the sustain pedal, CC64,
// mapped to pitch bend) to a MIDI Out block on the application's JACK MIDI output; a
// JACK MIDI client (tools/kvjackmidi) plays into the input and listens at the output.
// The global rackspace holds a System Actions block under the handle "actions": its
// "GlobalBPM" set over OSC changes the tempo that "/GetCurrentBPM" reports, and its
// "GlobalBPMUp" steps it by one.

#include "KorvaneShowOnJack.h"
#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "internalplugins/MidiFilterProcessor.h"

#include <gtest/gtest.h>

namespace
{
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

        ASSERT_TRUE (rack->addConnection (rack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, filter, RackSpace::midiChannelIndex));
        ASSERT_TRUE (rack->addConnection (filter, RackSpace::midiChannelIndex, out, RackSpace::midiChannelIndex));

        auto* global = builder.gig().getGlobalRackspace();
        ASSERT_NE (global, nullptr);
        const auto actions = (juce::uint32) global->addPlugin (kvtest::internalDescription ("System Actions"));
        ASSERT_GT (actions, 0u);
        ASSERT_TRUE (global->setNodeHandleName (actions, "actions"));
        global->setNodeOSCEnabled (actions, "actions", true);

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

    /** The tempo "/GetCurrentBPM" answers (-1: no answer). */
    float currentBpm()
    {
        client.next (100, 100, 1000);
        send ({ "/GetCurrentBPM" });

        for (auto& line : client.nextMessages (3000, 3000))
            if (line.startsWith ("/CurrentBPM"))
                return juce::StringArray::fromTokens (line, " ", "\"").strings.getLast().getFloatValue();

        return -1.0f;
    }
};
}

TEST_F (MidiUtilityBlocksOnJack, TheFilterMapsThePedalToPitchBendAndSystemActionsSetTheTempo)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // CC64 127 and 64 become pitch bends 16383 and 8256; a note and CC1 pass unchanged.
    // (All on channel 1: the rackspace's MIDI blocks leave channel 1 as it is.)
    const auto result = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1",
                                                         "--timeout", "20000", "--gap", "300", "--listen", "1500",
                                                         "b0407f", "b04040", "903c64", "b00105" }, 40000);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto lines = juce::StringArray::fromLines (result.output.trim());
    lines.removeEmptyStrings();

    // The MIDI Out block's rackspace activation may add controller resets: keep what the
    // peer sent, in order.
    juce::StringArray received;
    for (auto& l : lines)
        if (l.startsWith ("e") || l.startsWith ("9") || l == "b00105" || l.startsWith ("b040"))
            received.add (l.trim());

    EXPECT_EQ (received.joinIntoString (" "), "e07f7f e04040 903c64 b00105")
        << result.output << "\nlog:\n" << log().getLastCharacters (3000);

    // The system actions block of the global rackspace, set over OSC.
    EXPECT_NEAR (currentBpm(), 120.0f, 0.01f);
    send ({ "/GlobalRackspace/actions/SetParam", "if", juce::String (KVSystemControlProcessor::globalBPM), "0.5" });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (currentBpm() - 330.0f) < 0.01f; }, 10000));
    send ({ "/GlobalRackspace/actions/SetParam", "if", juce::String (KVSystemControlProcessor::globalBPMUp), "1" });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (currentBpm() - 331.0f) < 0.01f; }, 10000));

    quit (*app);
}

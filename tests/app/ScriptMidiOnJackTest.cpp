// Rackspace scripts drive MIDI blocks on a real Globals with a private JACK server and
// injected MIDI ports: notes from "Keys" reach the script's callbacks of a MIDI In
// block, which sends them on now and later, as chords, through the block's input
// filter, and straight to a MIDI Out block's device; an injected message reaches the
// MIDI In block of its device; a program change from a script switches rackspace.
#include "GlobalsOnJack.h"

#include "../engine/EngineTestEnvironment.h"
#include "../engine/RackSpaceScriptFixture.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"

#include <chrono>
#include <thread>

using namespace kvtest;

namespace
{
    juce::String hexOf (const std::vector<juce::MidiMessage>& messages)
    {
        juce::StringArray text;

        for (auto& m : messages)
            text.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        return text.joinIntoString (" ");
    }

    using Clock = std::chrono::steady_clock;
}

struct ScriptMidiOnJack : GlobalsOnJack
{
    void send (const juce::MidiMessage& m)
    {
        std::thread sender ([&] { EXPECT_TRUE (midi->sendFromInput ("Keys", m)); });
        sender.join();
    }

    /** MIDI In (Keys, "kb") -> MIDI Out (Synth, "synth") in a new current rackspace whose
        script is the source. */
    RackSpace* buildRack (const juce::String& source)
    {
        auto* gig = getGigManager();
        const int index = gig->addNewRackspace ("Scripted", true);
        settle();
        auto* rack = gig->getRackspace (index);

        if (rack == nullptr)
            return nullptr;

        auto in = internalDescription ("MIDI In");
        in.name = "MIDI In (Keys)";
        in.descriptiveName = "Keys";
        auto out = internalDescription ("MIDI Out");
        out.name = "MIDI Out (Synth)";
        out.descriptiveName = "Synth";

        inNode = (juce::uint32) rack->addPlugin (in);
        const auto outNode = (juce::uint32) rack->addPlugin (out);
        EXPECT_TRUE (rack->addConnection (inNode, RackSpace::midiChannelIndex, outNode, RackSpace::midiChannelIndex));

        // The block's channels reach the device as they are (a new MIDI Out block forces
        // its own channel).
        if (auto* parameter = rack->getProcessorForNode (outNode)->getParameters()[MIDIMessageSender::forceChannelParameter])
            parameter->setValueNotifyingHost (0.0f);

        for (auto [node, handle] : { std::pair { inNode, "kb" }, { outNode, "synth" } })
        {
            EXPECT_TRUE (rack->blockNames().setNodeHandleName (node, handle));
            rack->blockNames().setNodeKVScriptEnabled (node, true);
        }

        EXPECT_TRUE (gig->switchToRackspace (index, 0, false, nullptr));
        settle();
        const auto result = compileRackspaceScript (*rack, source);
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        settle();

        // What the MIDI Out block sends at activation (its resets) is not the script's.
        pump (200);
        sent = midi->getSentMessages ("Synth").size();
        return rack;
    }

    MIDIMessageReceiver* kb (RackSpace& rack)
    {
        return dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (inNode));
    }

    /** Waits for count more messages on "Synth" and takes them. */
    juce::String takeSynth (size_t count, int timeoutMs = 10000)
    {
        EXPECT_TRUE (pumpUntil ([&] { return midi->getSentMessages ("Synth").size() >= sent + count; }, timeoutMs))
            << hexOf (midi->getSentMessages ("Synth"));
        const auto all = midi->getSentMessages ("Synth");
        std::vector<juce::MidiMessage> taken (all.begin() + (std::ptrdiff_t) juce::jmin (sent, all.size()), all.end());
        sent = all.size();
        return hexOf (taken);
    }

    size_t sent = 0;
    juce::uint32 inNode = 0;
};

TEST_F (ScriptMidiOnJack, ARackspaceScriptPlaysIntoItsMidiInBlockNowAndLater)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    ASSERT_NE (start(), nullptr);

    auto* rack = buildRack ("var kb : MidiInBlock\n"
                            "var synth : MidiOutBlock\n"
                            "On NoteEvent(m : NoteMessage) From kb\n"
                            "    SendNow(kb, WithTranspose(m, 12))\n"
                            "    SendLater(kb, WithTranspose(m, 7), 150.0)\n"
                            "End\n"
                            "On ControlChangeEvent(c : ControlChangeMessage) From kb\n"
                            "    If GetCCNumber(c) == 1 Then PlayNotes(kb, [48, 52, 55], 90, 2, 0, 100) End\n"
                            "    If GetCCNumber(c) == 2 Then AllNotesOff(kb) End\n"
                            "    If GetCCNumber(c) == 3 Then SendNowExternal(synth, MakeProgramChangeMessageEx(5, 4)) End\n"
                            "    If GetCCNumber(c) == 4 Then SendNoteMessageWithTranspositionsNow(kb, MakeNoteMessage(60, 80), [0, 4, 7]) End\n"
                            "End\n");
    ASSERT_NE (rack, nullptr);

    // Now, then the later note about 150 ms after.
    const auto played = Clock::now();
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_EQ (takeSynth (1), "904864");
    EXPECT_EQ (takeSynth (1), "904364");
    const auto later = std::chrono::duration<double, std::milli> (Clock::now() - played).count();
    EXPECT_GE (later, 140.0);

    // A chord with its releases 100 ms later, on channel 2.
    send (juce::MidiMessage::controllerEvent (1, 1, 127));
    const auto chord = takeSynth (6);
    for (auto note : { "91305a", "91345a", "91375a", "913000", "913400", "913700" })
        EXPECT_TRUE (chord.contains (note)) << chord;

    EXPECT_LT (juce::jmax (chord.indexOf ("91305a"), chord.indexOf ("91345a"), chord.indexOf ("91375a")),
               juce::jmin (chord.indexOf ("913000"), chord.indexOf ("913400"), chord.indexOf ("913700"))) << chord;

    // Straight to the MIDI Out block's device, past the graph.
    send (juce::MidiMessage::controllerEvent (1, 3, 1));
    EXPECT_EQ (takeSynth (1), "c305");

    send (juce::MidiMessage::controllerEvent (1, 4, 1));
    const auto transposed = takeSynth (3);
    for (auto note : { "903c50", "904050", "904350" })
        EXPECT_TRUE (transposed.contains (note)) << transposed;

    // All notes off: 48 controllers.
    send (juce::MidiMessage::controllerEvent (1, 2, 1));
    const auto off = takeSynth (48);
    EXPECT_TRUE (off.startsWith ("b") && off.contains ("bf7900")) << off;
}

TEST_F (ScriptMidiOnJack, ScheduledEventsRunTheBlocksInputFilter)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    ASSERT_NE (start(), nullptr);

    auto* rack = buildRack ("var kb : MidiInBlock\n"
                            "On ControlChangeEvent(c : ControlChangeMessage) From kb\n"
                            "    If GetCCNumber(c) == 1 Then ScheduleMidiEvent(kb, MakeNoteMessage(60, 100), 0.0) End\n"
                            "    If GetCCNumber(c) == 2 Then SendLater(kb, MakeNoteMessage(60, 100), 0.0) End\n"
                            "End\n");
    ASSERT_NE (rack, nullptr);
    kb (*rack)->transpose = 5;

    send (juce::MidiMessage::controllerEvent (1, 1, 1));
    EXPECT_EQ (takeSynth (1), "904164");
    send (juce::MidiMessage::controllerEvent (1, 2, 1));
    EXPECT_EQ (takeSynth (1), "903c64");
}

TEST_F (ScriptMidiOnJack, InjectedMidiReachesTheBlockOfItsDeviceAndProgramChangesSwitch)
{
    midi->setInputDevices ({ "Keys", "Pads" });
    midi->setOutputDevices ({ "Synth" });
    ASSERT_NE (start(), nullptr);

    auto* gig = getGigManager();
    auto* rack = buildRack ("var kb : MidiInBlock\n"
                            "On ControlChangeEvent(c : ControlChangeMessage) From kb\n"
                            "    If GetCCNumber(c) == 1 Then InjectMidiEvent(\"Keys\", MakeNoteMessage(62, 70)) End\n"
                            "    If GetCCNumber(c) == 2 Then InjectMidiEvent(\"Nowhere\", MakeNoteMessage(62, 70)) End\n"
                            "    If GetCCNumber(c) == 3 Then SwitchToProgramNumber(0, 0) End\n"
                            "End\n");
    ASSERT_NE (rack, nullptr);
    const auto scripted = gig->getCurrentRackspaceIndex();
    ASSERT_GT (scripted, 0);

    // Injected as from "Keys": the MIDI In block of Keys passes it on to Synth.
    send (juce::MidiMessage::controllerEvent (1, 1, 1));
    EXPECT_EQ (takeSynth (1), "903e46");

    // A program change from the script switches to the first rackspace, on the script
    // thread, under the MIDI-callback lock of the controller that ran the callback.
    send (juce::MidiMessage::controllerEvent (1, 3, 1));
    EXPECT_TRUE (pumpUntil ([&] { return gig->getCurrentRackspaceIndex() == 0; })) << gig->getCurrentRackspaceIndex();
}

// The MIDI In block: its parameters, its state, and what its input path makes of the
// MIDI that reaches it, on a manual clock.
#include "MidiInBlockFixture.h"
#include "MessagePump.h"
#include "../engine/EngineTestEnvironment.h"

#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "base/XmlFileReader.h"
#include "engine/GigManager.h"
#include "midicontrol/MIDIControlListener.h"
#include "widgets/KVVisualScaleEditor.h"

#include <gtest/gtest.h>

namespace
{
using MidiIn = kvtest::MidiInBlockFixture;
using kvtest::hexOf;

juce::String stateText (MIDIMessageReceiver& block)
{
    juce::MemoryBlock state;
    block.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? xml->toString() : juce::String();
}

void restore (MIDIMessageReceiver& block, const juce::XmlElement& xml)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    block.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace

TEST_F (MidiIn, EachParameterHasItsNameTextAndValueMapping)
{
    struct Case
    {
        int index;
        const char* name;
        float set;
        float get;
        const char* text;
    };
    const Case cases[] = {
        { 0, "Channel1Output", 1.0f / 16.0f, 1.0f / 16.0f, "Channel 1" },
        { 0, "Channel1Output", 0.0f, 0.0f, "Off" },
        { 1, "Channel2Output", 1.5f, 0.0f, "Off" },          // above 1: off
        { 2, "Channel3Output", 0.02f, 0.0f, "Off" },         // rounds to 0
        { 15, "Channel16Output", 0.5f, 0.5f, "Channel 8" },
        { 16, "MinNote", 60.0f / 127.0f, 60.0f / 127.0f, "C3" },
        { 17, "MaxNote", 1.0f, 1.0f, "G8" },
        { 16, "MinNote", 0.0f, 0.0f, "C-2" },
        { 18, "Transpose", 1.0f, 1.0f, "+127 semitones" },
        { 18, "Transpose", 0.5f, 0.5f, "0 semitones" },
        { 18, "Transpose", 0.0f, 0.0f, "-127 semitones" },
        { 19, "StopAllNotes", 1.0f, 0.0f, "Stop All Notes" },
        { 20, "StickyNoteChannel", 1.0f, 1.0f, "16 " },
        { 21, "StickyNoteVelocity", 0.0f, 0.0f, "1 " },
        { 22, "C-2_NoteOn_0", 0.0f, 0.0f, "Off" },
        { 82, "C3_NoteOn_60", 0.0f, 0.0f, "Off" },
        { 23, "Db-2_NoteOn_1", 0.0f, 0.0f, "Off" },
        { 150, "MinNoteVelocity", 0.0f, 0.0f, "1 " },
        { 153, "MaxScaledNoteVelocity", 1.0f, 1.0f, "127 " },
        { 154, "OutputVelocityMode", 1.0f, 1.0f, "Constrain" },
        { 154, "OutputVelocityMode", 0.5f, 0.0f, "Scale" },   // strictly above 0.5
        { 155, "PC", 5.0f / 127.0f, 5.0f / 127.0f, "5 " },
        { 156, "CC0", 1.0f, 1.0f, "127" },
        { 163, "CC7", 0.999f, 126.0f / 127.0f, "126" },      // truncated
        { 284, "Pitchbend", 0.5f, 8192.0f / 16383.0f, "8192" },
        { 285, "Aftertouch", 1.0f, 1.0f, "127" },
        { 286, "MonoLowestOnly", 1.0f, 1.0f, "Yes" },
        { 287, "MonoHighestOnly", 0.0f, 0.0f, "No" },
        { 288, "BlockNoteOn", 1.0f, 1.0f, "Yes" },
        { 291, "BlockAftertouch", 1.0f, 1.0f, "Yes" },
        { 298, "BlockSysex", 0.0f, 0.0f, "No" },
        { 299, "NoteFollow", 1.0f, 1.0f, "On" },
        { 300, "NoteFollowValue", 1.0f, 1.0f, "127" },
        { 305, "IgnoreGlobalTranspose", 1.0f, 1.0f, "Yes" },
        { 306, "TransposeUp", 0.0f, 0.0f, "+1" },
        { 307, "TransposeDown", 0.0f, 0.0f, "-1" },
        { 308, "InvertKeyboard", 1.0f, 1.0f, "On" },
        { 309, "StopAfterChannelChange", 0.0f, 0.0f, "Off" },
    };

    EXPECT_EQ (block->getParameters().size(), 310);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (block->getParameterName (c.index), c.name);
        set (c.index, c.set);
        EXPECT_NEAR (block->getParameter (c.index), c.get, 1.0e-6f);
        EXPECT_EQ (block->getParameterText (c.index), c.text);
    }

    // Outside the range: no name, reads 0, ignored.
    EXPECT_EQ (block->getParameterName (310), "");
    EXPECT_EQ (block->getParameter (-1), 0.0f);
    set (310, 1.0f);

    // Every parameter's value survives its own round trip.
    for (int i = 0; i < 310; ++i)
    {
        if (i == 19 || i == 306 || i == 307)
            continue;
        const float v = block->getParameter (i);
        set (i, v);
        EXPECT_NEAR (block->getParameter (i), v, 1.0e-6f) << block->getParameterName (i);
    }
}

TEST_F (MidiIn, TransposeStepsStopAtTheEndsAndStopNotes)
{
    set (MIDIMessageReceiver::transposeParameter, 1.0f);
    run();
    set (MIDIMessageReceiver::transposeUpParameter, 1.0f);
    EXPECT_EQ (block->transpose.load(), 127);
    EXPECT_TRUE (run().isEmpty()) << "no step at +127, so no reset";

    set (MIDIMessageReceiver::transposeDownParameter, 1.0f);
    EXPECT_EQ (block->transpose.load(), 126);
    EXPECT_EQ (run().size(), 16 * 5) << "a step resets every channel";

    set (MIDIMessageReceiver::transposeParameter, 0.0f);
    run();
    set (MIDIMessageReceiver::transposeDownParameter, 1.0f);
    EXPECT_EQ (block->transpose.load(), -127);
}

TEST_F (MidiIn, GeneratedMessagesGoOutOnceOnTheStickyChannel)
{
    set (MIDIMessageReceiver::stickyChannelParameter, 2.0f / 15.0f);   // channel 3
    set (MIDIMessageReceiver::firstControllerParameter + 7, 100.0f / 127.0f);
    set (MIDIMessageReceiver::firstControllerParameter + 7, 100.0f / 127.0f);
    set (MIDIMessageReceiver::firstNoteParameter + 60, 1.0f);
    set (MIDIMessageReceiver::firstNoteParameter + 60, 1.0f);
    set (MIDIMessageReceiver::firstNoteParameter + 61, 0.5f);
    set (MIDIMessageReceiver::pitchbendParameter, 1.0f);
    set (MIDIMessageReceiver::aftertouchParameter, 10.0f / 127.0f);
    EXPECT_EQ (run(), juce::StringArray ({ "b20764", "923c40", "e27f7f", "d20a" }));

    set (MIDIMessageReceiver::firstNoteParameter + 60, 0.0f);
    EXPECT_EQ (run(), juce::StringArray ({ "923c00" }));

    // The program change goes through the channel map, unfiltered, as scheduled.
    set (2, 5.0f / 16.0f);
    run();
    set (MIDIMessageReceiver::programChangeParameter, 9.0f / 127.0f);
    EXPECT_EQ (run(), juce::StringArray ({ "c409" }));
}

TEST_F (MidiIn, TheInputPathFiltersMapsAndTransposes)
{
    struct Case
    {
        const char* what;
        std::function<void (MidiIn&)> setUp;
        std::vector<std::pair<juce::MidiMessage, const char*>> played;   // message, source
        juce::StringArray out;
    };

    const Case cases[] = {
        { "channel 1 mapped to 5", [] (MidiIn& t) { t.set (0, 5.0f / 16.0f); },
          { { on (1, 60), "Keys" }, { off (1, 60), "Keys" } }, { "943c64", "843c00" } },
        { "channel 3 off drops its notes", [] (MidiIn& t) { t.set (2, 0.0f); },
          { { on (3, 60), "Keys" } }, {} },
        { "sysex passes an off channel once unblocked", [] (MidiIn& t) { t.set (0, 0.0f); t.set (298, 0.0f); },
          { { juce::MidiMessage::createSysExMessage ("\x7e\x01", 2), "Keys" } }, { "f07e01f7" } },
        { "sysex blocked by default", [] (MidiIn&) {},
          { { juce::MidiMessage::createSysExMessage ("\x7e\x01", 2), "Keys" } }, {} },
        { "a note-off from another source is dropped", [] (MidiIn&) {},
          { { on (1, 60), "Keys" }, { off (1, 60), "Pads" } }, { "903c64" } },
        { "a note-off never held is dropped", [] (MidiIn&) {}, { { off (1, 62), "Keys" } }, {} },
        { "inversion mirrors before the key range", [] (MidiIn& t) { t.set (308, 1.0f); t.set (16, 67.0f / 127.0f); },
          { { on (1, 60), "Keys" }, { on (1, 61), "Keys" } }, { "904364" } },
        { "key range", [] (MidiIn& t) { t.set (16, 48.0f / 127.0f); t.set (17, 72.0f / 127.0f); },
          { { on (1, 47), "Keys" }, { on (1, 48), "Keys" }, { on (1, 73), "Keys" } }, { "903064" } },
        { "transpose out of range drops", [] (MidiIn& t) { t.set (18, 0.5f + 100.0f / 254.0f); },
          { { on (1, 60), "Keys" }, { on (1, 20), "Keys" } }, { "907864" } },
        { "poly pressure keeps its key", [] (MidiIn& t) { t.set (18, 0.5f + 12.0f / 254.0f); },
          { { juce::MidiMessage::aftertouchChange (1, 60, 9), "Keys" } }, { "a03c09" } },
        { "program changes dropped without the option", [] (MidiIn&) {},
          { { juce::MidiMessage::programChange (1, 4), "Keys" } }, {} },
        { "controllers rechannelised", [] (MidiIn& t) { t.set (1, 16.0f / 16.0f); },
          { { juce::MidiMessage::controllerEvent (2, 7, 99), "Keys" } }, { "bf0763" } },
        { "a blocked kind goes no further", [] (MidiIn& t) { t.set (288, 1.0f); },
          { { on (1, 60), "Keys" }, { juce::MidiMessage::controllerEvent (1, 1, 5), "Keys" } }, { "b00105" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        block = std::make_unique<MIDIMessageReceiver> ("Keys");
        block->prepareToPlay (sampleRate, blockSize);
        set (MIDIMessageReceiver::stopAfterChannelChangeParameter, 0.0f);
        c.setUp (*this);
        run();
        for (auto& [m, source] : c.played)
            play (m, source);
        EXPECT_EQ (run(), c.out);
    }
}

TEST_F (MidiIn, AVelocityCurveOfZeroDropsTheNoteAndLeavesTheFollowers)
{
    set (MIDIMessageReceiver::noteFollowParameter, 1.0f);
    set (MIDIMessageReceiver::velocityFollowParameter, 1.0f);
    set (MIDIMessageReceiver::minVelocityParameter, 40.0f / 126.0f);   // 41..127 pass
    run();

    play (on (1, 60, 20));
    EXPECT_TRUE (run().isEmpty());
    EXPECT_EQ (block->noteFollowValue.load(), 0);

    play (on (1, 60, 127));
    EXPECT_EQ (run(), juce::StringArray ({ "903c7f" }));
    EXPECT_EQ (block->noteFollowValue.load(), 60);
    EXPECT_EQ (block->velocityFollowValue.load(), 127);

    // Scale: a falling output range makes soft notes loud.
    set (MIDIMessageReceiver::minVelocityParameter, 0.0f);
    set (MIDIMessageReceiver::minScaledVelocityParameter, 99.0f / 126.0f);   // 100
    set (MIDIMessageReceiver::maxScaledVelocityParameter, 19.0f / 126.0f);   // 20
    EXPECT_NEAR (block->mapVelocity (1), 100.0, 0.6);
    EXPECT_NEAR (block->mapVelocity (127), 20.0, 0.6);
}

TEST_F (MidiIn, FollowersUseTheNoteAsItLeavesAndAnEmptyRangeDividesByNothing)
{
    set (MIDIMessageReceiver::noteFollowParameter, 1.0f);
    set (MIDIMessageReceiver::releaseFollowParameter, 1.0f);
    set (MIDIMessageReceiver::transposeParameter, 0.5f + 100.0f / 254.0f);
    run();

    // Transposed out of range: nothing out, but the follower still follows note 60.
    play (on (1, 60));
    EXPECT_TRUE (run().isEmpty());
    EXPECT_EQ (block->noteFollowValue.load(), 60);

    // MinNote equal to MaxNote: the note follows as the top of the range.
    set (MIDIMessageReceiver::transposeParameter, 0.5f);
    set (MIDIMessageReceiver::minNoteParameter, 64.0f / 127.0f);
    set (MIDIMessageReceiver::maxNoteParameter, 64.0f / 127.0f);
    play (on (1, 64));
    run();
    EXPECT_EQ (block->noteFollowValue.load(), 127);
    EXPECT_TRUE (std::isfinite (block->getParameter (MIDIMessageReceiver::noteFollowValueParameter)));
}

TEST_F (MidiIn, MonoModesSoundTheTopOrBottomNote)
{
    set (MIDIMessageReceiver::monoHighestParameter, 1.0f);
    run();

    const std::vector<std::pair<juce::MidiMessage, juce::StringArray>> steps = {
        { on (1, 60), { "903c64" } },
        { on (1, 64), { "903c00", "904064" } },
        { on (1, 67), { "904000", "904364" } },
        { off (1, 67), { "804300" } },
        { off (1, 64), { "804000" } },
        { off (1, 60), { "803c00" } },
    };
    for (auto& [m, out] : steps)
    {
        play (m);
        EXPECT_EQ (run(), out) << hexOf (m);
    }

    // Both modes: a chord sounds its top and its bottom note.
    set (MIDIMessageReceiver::monoLowestParameter, 1.0f);
    play (on (1, 50));
    play (on (1, 55));
    play (on (1, 52));
    auto out = run();
    EXPECT_TRUE (out.contains ("903264") && out.contains ("903764")) << out.joinIntoString (" ");
    EXPECT_FALSE (out.contains ("903464"));
}

TEST_F (MidiIn, GlobalTransposeAppliesUnlessIgnored)
{
    GigManager::effectiveTranspose = 2;
    run();
    play (on (1, 60));
    EXPECT_EQ (run(), juce::StringArray ({ "903e64" }));

    set (MIDIMessageReceiver::ignoreGlobalTransposeParameter, 1.0f);
    play (on (1, 70));
    EXPECT_EQ (run(), juce::StringArray ({ "904664" }));
    GigManager::effectiveTranspose = 0;
}

TEST_F (MidiIn, ResetSendsItsFiveMessagesOncePerOutputChannel)
{
    set (MIDIMessageReceiver::stopAfterChannelChangeParameter, 0.0f);
    for (int i = 0; i < 16; ++i)
        set (i, i < 2 ? 3.0f / 16.0f : 0.0f);
    run();

    block->reset();
    EXPECT_EQ (run(), juce::StringArray ({ "b27b00", "b27800", "b27900", "b24000", "e20040" }));

    set (0, 0.0f);
    set (1, 0.0f);
    block->reset();
    EXPECT_TRUE (run().isEmpty()) << "every channel off: nothing";
}

TEST_F (MidiIn, ABypassDeliversWhatWaitsThenTheMessageThreadSuspendsTheBlock)
{
    // As the rackspace bypasses it: a reset, then the deferred bypass.
    set (MIDIMessageReceiver::stopAfterChannelChangeParameter, 0.0f);
    for (int i = 0; i < 16; ++i)
        set (i, i < 1 ? 2.0f / 16.0f : 0.0f);
    run();
    block->reset();
    ASSERT_TRUE (block->deferBypass());

    // The next block still brings the reset's releases out; the audio thread does not
    // suspend the block, and from then on it gives nothing, as a suspended block.
    EXPECT_EQ (run(), juce::StringArray ({ "b17b00", "b17800", "b17900", "b14000", "e10040" }));
    EXPECT_FALSE (block->isSuspended()) << "the audio thread never suspends the block";
    play (on (1, 60));
    EXPECT_TRUE (run().isEmpty());

    // The message thread's timer suspends it; a later bypass starts over.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return block->isSuspended(); }));
    block->suspendProcessing (false);
    block->reset();
    EXPECT_FALSE (run().isEmpty()) << "playing again after the bypass ended";

    // A block that is not played is suspended all the same.
    ASSERT_TRUE (block->deferBypass());
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return block->isSuspended(); }));
}

TEST_F (MidiIn, ATimedMessageLeavesInTheFirstBlockAfterItsTime)
{
    run();
    block->scheduleMidiMessage (juce::MidiMessage::controllerEvent (1, 1, 1), 250.0);
    int blocks = 0;
    juce::StringArray out;
    while (out.isEmpty() && blocks < 100)
    {
        out = run();
        ++blocks;
    }
    EXPECT_EQ (out, juce::StringArray ({ "b00101" }));
    EXPECT_EQ (blocks, 25);

    // A reset empties the queue.
    block->scheduleMidiMessage (juce::MidiMessage::controllerEvent (1, 1, 2), 5.0);
    set (MIDIMessageReceiver::stopAfterChannelChangeParameter, 0.0f);
    for (int i = 0; i < 16; ++i)
        set (i, 0.0f);
    block->reset();
    EXPECT_TRUE (run().isEmpty());
    EXPECT_EQ (block->getNumTimedMessages(), 0);
}

TEST_F (MidiIn, ANoteAfterIdleBlocksLandsWhereItsTimeFallsInTheNextBlock)
{
    // Blocks with nothing waiting take no lock, but the time still moves on with each:
    // after a second and a half of them a note played a quarter of the way into the
    // time since the last block lands a quarter of the way into the next one (were the
    // time left behind, the note would be thrown away as stale or squeezed elsewhere).
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE (run().isEmpty());

    struct Case { double afterBlockMs; int expectedPosition; };
    const Case cases[] = { { 2.5, 120 }, { 0.0, 0 }, { 9.0, 432 } };

    int note = 60;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.afterBlockMs << " ms after the last block");
        const double lastBlock = clock();
        clock() = lastBlock + c.afterBlockMs;
        play (on (1, note++));
        clock() = lastBlock + blockSize * 1000.0 / sampleRate;

        juce::AudioBuffer<float> audio (0, blockSize);
        juce::MidiBuffer midi;
        block->processBlock (audio, midi);

        ASSERT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ ((*midi.begin()).samplePosition, c.expectedPosition);
        EXPECT_TRUE (run().isEmpty()) << "the note goes out once";
    }
}

TEST_F (MidiIn, NotesThatWaitedLongerThanABlockLeaveTogetherInTheOrderPlayed)
{
    // Two notes 2.5 ms apart, then two blocks' time before the next block runs (as when
    // a block could not take them): both leave in that block, the first at its start and
    // the second as far after it as the time between them bears, squeezed to the block.
    run();
    const double lastBlock = clock();
    clock() = lastBlock + 1.0;
    play (on (1, 60));
    clock() = lastBlock + 3.5;
    play (on (1, 62));
    clock() = lastBlock + 2 * blockSize * 1000.0 / sampleRate;

    juce::AudioBuffer<float> audio (0, blockSize);
    juce::MidiBuffer midi;
    block->processBlock (audio, midi);

    ASSERT_EQ (midi.getNumEvents(), 2);
    auto event = midi.begin();
    const auto first = *event;
    const auto second = *++event;
    EXPECT_EQ (hexOf (first.getMessage()), "903c64");
    EXPECT_EQ (hexOf (second.getMessage()), "903e64");
    EXPECT_EQ (first.samplePosition, 0);
    EXPECT_NEAR (second.samplePosition, 2.5 / 19.0 * blockSize, 1.0);
    EXPECT_TRUE (run().isEmpty()) << "the notes go out once";
}

TEST_F (MidiIn, NotesLeftWaitingOverASecondWithoutABlockGiveWayToTheNextOne)
{
    // Nobody took the block's output for a second and a half (the audio stopped): the
    // note that waited is stale and only the one played then leaves.
    run();
    play (on (1, 60));
    clock() += 1500.0;
    play (on (1, 62));
    EXPECT_EQ (run(), juce::StringArray ({ "903e64" }));
    EXPECT_TRUE (run().isEmpty());
}

TEST_F (MidiIn, TheMergeInputRunsThePathWhenMergingIsOn)
{
    juce::MidiBuffer in;
    in.addEvent (on (1, 60), 3);
    EXPECT_TRUE (run (in).isEmpty()) << "merging off: nothing from other blocks";

    block->setMidiMergeEnabled (true);
    EXPECT_TRUE (block->acceptsMidi());
    set (MIDIMessageReceiver::transposeParameter, 0.5f + 1.0f / 254.0f);
    run();
    EXPECT_EQ (run (in), juce::StringArray ({ "903d64" }));
}

TEST_F (MidiIn, HeldNotesWaitForTheirReleaseOnTheSourceTheyCameFrom)
{
    // A block outside any rackspace, made with a context whose MIDI control is a real
    // listener.
    MIDIControlListener listener;
    kvtest::TestEngineContext::Pieces pieces;
    pieces.midiControl = &listener;
    kvtest::TestEngineContext engine (pieces);
    listener.attachContext (engine.context());
    block = std::make_unique<MIDIMessageReceiver> ("Keys", &engine.context());
    block->prepareToPlay (sampleRate, blockSize);

    run();
    play (on (1, 60), "Keys");
    play (on (1, 62), "Pads");
    block->getCollector().addMessageToQueue (on (1, 64));   // the merge or OSC input
    EXPECT_EQ (run().size(), 3);

    // The switch: UNKNOWN's note ends at once, the devices' notes wait.
    EXPECT_TRUE (block->resetBlockState (true));
    EXPECT_EQ (run(), juce::StringArray ({ "904000", "e00040" })) << "and pitch bend centred on the used channel";
    EXPECT_EQ (block->getNumDeferredReleases(), 2);

    // Parameters wait too: a sticky note pressed now sounds after activation.
    set (MIDIMessageReceiver::firstNoteParameter + 70, 1.0f);
    EXPECT_TRUE (run().isEmpty());

    // The key is released on its own device: the note ends in this block.
    listener.handleIncomingMidiMessage ("Keys", off (1, 60));
    EXPECT_EQ (run(), juce::StringArray ({ "803c00" }));
    EXPECT_EQ (block->getNumDeferredReleases(), 1);

    // A release of a note that another device holds ends nothing.
    listener.handleIncomingMidiMessage ("Keys", off (1, 62));
    EXPECT_TRUE (run().isEmpty());

    block->rackspaceActivated();
    EXPECT_EQ (block->getNumDeferredReleases(), 0);
    EXPECT_EQ (run(), juce::StringArray ({ "904640" }));

    block.reset();
    listener.detachContext();
}

TEST_F (MidiIn, WithoutHoldingEveryNoteEndsAtOnceMappedLikeItsNote)
{
    set (MIDIMessageReceiver::stopAfterChannelChangeParameter, 0.0f);
    set (0, 4.0f / 16.0f);
    run();
    play (on (1, 60), "Keys");
    play (juce::MidiMessage::controllerEvent (1, 64, 127), "Keys");
    play (juce::MidiMessage::pitchWheel (1, 9000), "Keys");
    run();

    EXPECT_FALSE (block->resetBlockState (false));
    EXPECT_EQ (run(), juce::StringArray ({ "933c00", "b34000", "e30040" }));
}

TEST_F (MidiIn, TheStateIsWrittenAndReadToTheSameBytes)
{
    set (0, 3.0f / 16.0f);
    set (MIDIMessageReceiver::transposeParameter, 0.5f + 7.0f / 254.0f);
    set (MIDIMessageReceiver::monoLowestParameter, 1.0f);
    set (MIDIMessageReceiver::firstControllerParameter + 1, 0.25f);
    block->setOSCAddress ("/keys/midi");
    block->setOSCTarget ("10.0.0.5", 9100);
    block->setMidiMergeEnabled (true);
    block->oscPatchbayEnabled = true;

    const auto text = stateText (*block);
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    EXPECT_EQ (xml->getNumAttributes(), 310 + 8);
    EXPECT_EQ (xml->getAttributeName (0), "Channel1Output");
    EXPECT_EQ (xml->getAttributeName (82), "C3_NoteOn_60");
    EXPECT_EQ (xml->getAttributeName (310), "rig_uid");
    EXPECT_EQ (xml->getIntAttribute ("VERSION_NUMBER"), 2);
    EXPECT_EQ (xml->getStringAttribute ("OUTGOING_OSC_PORT"), "9100");
    ASSERT_NE (xml->getChildByName ("plugin_parameter_list"), nullptr);
    EXPECT_EQ (xml->getChildByName ("plugin_parameter_list")->getNumAttributes(), 310);
    EXPECT_NE (xml->getChildByName ("KVSCALE"), nullptr);

    MIDIMessageReceiver copy ("Keys");
    restore (copy, *xml);
    EXPECT_EQ (stateText (copy), text);
    EXPECT_EQ (copy.transpose.load(), 7);
    EXPECT_TRUE (copy.oscPatchbayEnabled.load());
    EXPECT_TRUE (copy.acceptsMidi());
}

TEST_F (MidiIn, OlderStatesAreStillRead)
{
    // Version 1: Transpose was stored over -50..+50.
    {
        juce::XmlElement v1 ("PLUGINSTATE");
        v1.setAttribute ("VERSION_NUMBER", 1);
        v1.setAttribute ("Transpose", 1.0);
        MIDIMessageReceiver b ("Keys");
        restore (b, v1);
        EXPECT_EQ (b.transpose.load(), 50);
    }

    // Attributes only: named parameters are read; the channel map is reset without a
    // meaningful Channel16Output.
    {
        juce::XmlElement old ("PLUGINSTATE");
        old.setAttribute ("VERSION_NUMBER", 2);
        old.setAttribute ("Channel1Output", 0.0);
        old.setAttribute ("MinNote", 36.0 / 127.0);
        MIDIMessageReceiver b ("Keys");
        restore (b, old);
        EXPECT_EQ (b.minNote.load(), 36);
        EXPECT_EQ (b.channelMap[0].load(), 1) << "map reset";

        old.setAttribute ("Channel16Output", 1.0);
        MIDIMessageReceiver c ("Keys");
        restore (c, old);
        EXPECT_EQ (c.channelMap[0].load(), 0) << "kept as stored";
        EXPECT_EQ (c.channelMap[15].load(), 16);
    }

    // The state earlier builds wrote: the device alone.
    {
        juce::XmlElement today ("MIDIIN");
        today.setAttribute ("device", "USB Keys");
        MIDIMessageReceiver b ("Keys");
        restore (b, today);
        EXPECT_EQ (b.getMidiInputDevice(), "USB Keys");
        EXPECT_TRUE (stateText (b).contains ("<PLUGINSTATE ")) << "only the current form is written";
    }

    // Not XML: nothing changes.
    {
        MIDIMessageReceiver b ("Keys");
        const auto before = stateText (b);
        b.setStateInformation ("garbage", 7);
        EXPECT_EQ (stateText (b), before);
        EXPECT_FALSE (b.isRestoring());
    }
}

TEST_F (MidiIn, TheBlockDescribesItselfAsAMidiInProcessor)
{
    juce::PluginDescription d;
    MIDIMessageReceiver omni ("omni");
    omni.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "MIDI In (OMNI)");
    EXPECT_EQ (d.category, "MIDI IN Processor");
    EXPECT_EQ (d.fileOrIdentifier, "424242");
    EXPECT_EQ (d.uniqueId, 424242);
    EXPECT_EQ (MIDIMessageReceiver ("OSC").getName(), "MIDI In (OSC)");
    EXPECT_EQ (MIDIMessageReceiver ("").getName(), "MIDI In");
    EXPECT_EQ (block->getOutputChannelName (0), "MIDI Output messages from your MIDI keyboard or controller");
}

TEST_F (MidiIn, OSCInputCommandsMakeTheirMessages)
{
    struct Case
    {
        const char* suffix;
        std::vector<juce::OSCArgument> arguments;
        const char* out;   // "" when the command makes nothing
    };
    const Case cases[] = {
        { "/NoteOn", { 60, 100, 0 }, "903c64" },      // channel 0 is 1
        { "/NoteOn", { 60, 200, 17 }, "9f3c7f" },     // 17 is 16; velocity with bit 7 is 127
        { "/NoteOn", { 188, 100, 2 }, "913c64" },     // note & 0x7f
        { "/NoteOff", { 60, 64, 3 }, "823c40" },
        { "/Note", { 60, 100, 1, 500 }, "903c64" },
        { "/Midi", { 0xf8 }, "" },                    // not a channel status
        { "/Midi", { 0x90, 60, 100 }, "903c64" },
        { "/Midi", { 0xc0, 5 }, "c005" },
        { "/Midi", {}, "" },
        { "/Midi", { 0x90, 1, 2, 3 }, "" },
        { "/CC", { 7, 300, 5 }, "b4072c" },
        { "/PP", { 60, 33, 1 }, "a03c21" },
        { "/PB", { 16383, 1 }, "e07f7f" },
        { "/AT", { 99, 16 }, "df63" },
        { "/PC", { 130, 1 }, "c002" },
        { "/PC", { 1 }, "" },                          // too few arguments
        { "/CC", { 7, 1.5f, 1 }, "" },                 // a float where an int belongs
        { "/SysEx", { juce::String ("F0 7E 7F 06 01 F7") }, "f07e7f0601f7" },
        { "/SysExRT", { juce::String ("0xF0 0x01 0xF7") }, "f001f7" },
        { "/SysEx", { juce::String ("F0 80 F7") }, "" },        // a data byte above 0x7f
        { "/SysEx", { juce::String ("hello") }, "" },
        { "/SysEx", { juce::String ("90 3C 64") }, "" },        // not sysex at all
        { "/SysEx", { 5 }, "" },
        { "/Unknown", { 1 }, "" },
    };

    for (auto& c : cases)
    {
        juce::OSCMessage m ("/midi_osc" + juce::String (c.suffix));
        for (auto& a : c.arguments)
            m.addArgument (a);
        double duration = 0.0;
        const auto made = MIDIMessageReceiver::makeMessageFromOSC (c.suffix, m, duration);
        EXPECT_EQ (made.has_value() ? hexOf (*made) : juce::String(), c.out) << c.suffix;
        EXPECT_EQ (duration, juce::String (c.suffix) == "/Note" && made.has_value() ? 500.0 : -1.0) << c.suffix;
    }
}

TEST_F (MidiIn, AnOSCNoteEndsAfterItsDurationWithOrWithoutThePatchbay)
{
    for (const bool patchbay : { false, true })
    {
        SCOPED_TRACE (patchbay ? "patchbay on" : "patchbay off");
        block->oscPatchbayEnabled = patchbay;
        run();
        block->receiveOSCInput (on (1, 60), 500.0);
        EXPECT_EQ (run(), juce::StringArray ({ "903c64" }));

        int blocks = 0;
        juce::StringArray out;
        while (out.isEmpty() && blocks < 100)
        {
            out = run();
            ++blocks;
        }
        EXPECT_EQ (out, juce::StringArray ({ "903c00" }));
        EXPECT_EQ (blocks, 49) << "500 ms after the note-on's block";
    }
}

TEST_F (MidiIn, AKeyHeldAcrossASwitchIsEndedByItsReleaseInTheOldRackspace)
{
    // The device layer with an injected input "Keys", MIDI learn listening to every
    // input as in the program, and two blocks of "Keys": one in the rackspace switched
    // away from, one in the rackspace switched to.
    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setInputDevices ({ "Keys" });
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);
    devices.setMidiInputEnabled ("Keys", true);
    // The blocks reach the device manager through their rackspace's context.
    kvtest::EngineTestEnvironment env (48000.0, 512, 2, 2, &devices);
    auto& listener = env.midiControlListener;
    auto& rack = *env.gig->getRackspace (env.gig->addNewRackspace ("A", true));
    devices.addMidiInputDeviceCallback ({}, &listener);

    block->setOwningRackSpace (&rack);
    auto oldBlock = std::move (block);
    MIDIMessageReceiver newBlock ("Keys");
    newBlock.setOwningRackSpace (&rack);
    newBlock.prepareToPlay (sampleRate, blockSize);
    oldBlock->rackspaceActivated();

    auto runBoth = [&]
    {
        block = std::move (oldBlock);
        auto old = run();
        oldBlock = std::move (block);
        block.reset (&newBlock);
        auto now = run();
        block.release();
        return std::make_pair (old.joinIntoString (" "), now.joinIntoString (" "));
    };

    runBoth();
    ASSERT_TRUE (midi->sendFromInput ("Keys", on (1, 60)));
    EXPECT_EQ (runBoth(), std::make_pair (juce::String ("903c64"), juce::String()));

    // The switch, holding notes: the old block stops listening, the new one starts.
    EXPECT_TRUE (oldBlock->resetBlockState (true));
    newBlock.rackspaceActivated();
    runBoth();

    ASSERT_TRUE (midi->sendFromInput ("Keys", on (1, 64)));
    EXPECT_EQ (runBoth(), std::make_pair (juce::String(), juce::String ("904064")));

    // The held key's release ends it in the old rackspace only.
    ASSERT_TRUE (midi->sendFromInput ("Keys", off (1, 60)));
    EXPECT_EQ (runBoth(), std::make_pair (juce::String ("803c00"), juce::String()));
    EXPECT_EQ (oldBlock->getNumDeferredReleases(), 0);
    EXPECT_EQ (listener.getNumNoteTrackers(), 0);

    devices.removeMidiInputDeviceCallback ({}, &listener);
    newBlock.unregisterMidiInputCallback();
    oldBlock.reset();
}

TEST_F (MidiIn, UnusedProgramChangesPassOnlyWhenTheGigWouldNotSwitchOnThem)
{
    // A gig of four rackspaces: "B" answers program 20 in bank 0, "C"'s second variation
    // program 5 in bank 3 (MSB 0, LSB 3); "A" and "D" have no assignment of their own,
    // so programs 0 and 3 select them by their index.
    kvtest::EngineTestEnvironment env;
    auto& gig = *env.gig;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);
    for (auto* name : { "A", "B", "C", "D" })
        gig.addNewRackspace (name, true);
    ASSERT_EQ (gig.getNumRackspaces(), 4);
    gig.getRackspace (2)->variations().addVariation ("C2");
    gig.assignProgramChange (1, 0, 20, 0, true);
    gig.assignProgramChange (2, 1, 5, 0, 3, true);
    block->setOwningRackSpace (gig.getRackspace (0));   // the block reaches the gig through its rackspace

    const bool specificBefore = RuntimeFlags::useSpecificMidiChannelForPCMessages.load();
    const int channelBefore = RuntimeFlags::specificPCMidiChannelNumber.load();

    struct Case
    {
        const char* what;
        bool passUnused;
        int bankLsb;
        int specificChannel;   // 0: any channel switches
        int channel, program;
        bool passes;
    };
    const Case cases[] = {
        { "without the option nothing passes", false, 0, 0, 1, 4, false },
        { "program 20 of bank 0 switches to B", true, 0, 0, 1, 20, false },
        { "program 0 selects A by its index", true, 0, 0, 1, 0, false },
        { "program 3 selects D by its index", true, 0, 0, 1, 3, false },
        { "program 1: B is selected by its own numbers only", true, 0, 0, 1, 1, true },
        { "program 2: C is selected by its own numbers only", true, 0, 0, 1, 2, true },
        { "program 4: no rackspace of that index", true, 0, 0, 1, 4, true },
        { "program 5 of bank 0 is nobody's", true, 0, 0, 1, 5, true },
        { "program 5 of bank 3 switches to C's second variation", true, 3, 0, 1, 5, false },
        { "program 20 of bank 3 is nobody's", true, 3, 0, 1, 20, true },
        { "the index rule holds in any bank", true, 3, 0, 1, 0, false },
        { "a used program on the switching channel", true, 0, 10, 10, 20, false },
        { "a used program on another channel", true, 0, 10, 1, 20, true },
        { "an unused program on the switching channel", true, 0, 10, 10, 4, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        env.options.setValue (OptionKeys::passUnusedPCMessages, c.passUnused);
        gig.setBankSelectMSB (0);
        gig.setBankSelectLSB (c.bankLsb);
        RuntimeFlags::useSpecificMidiChannelForPCMessages = c.specificChannel != 0;
        RuntimeFlags::specificPCMidiChannelNumber = c.specificChannel;

        run();
        play (juce::MidiMessage::programChange (c.channel, c.program));
        const auto expected = c.passes ? juce::StringArray (hexOf (juce::MidiMessage::programChange (c.channel, c.program)))
                                       : juce::StringArray();
        EXPECT_EQ (run(), expected);
    }

    // Handed in with program changes kept (a targeted message, a script), a used program
    // change passes whatever the option, rechannelised by the channel map.
    env.options.setValue (OptionKeys::passUnusedPCMessages, false);
    gig.setBankSelectLSB (0);
    RuntimeFlags::useSpecificMidiChannelForPCMessages = false;
    set (0, 5.0f / 16.0f);
    run();
    block->receiveMidiMessage (juce::MidiMessage::programChange (1, 20), true);
    block->receiveMidiMessage (juce::MidiMessage::programChange (1, 20), false);
    EXPECT_EQ (run(), juce::StringArray ({ "c414" }));

    RuntimeFlags::useSpecificMidiChannelForPCMessages = specificBefore;
    RuntimeFlags::specificPCMidiChannelNumber = channelBefore;
    block->setOwningRackSpace (nullptr);
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
    gig.deleteBackgroundRackspace();
}

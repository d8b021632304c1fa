// The MIDI Out block: what it sends for the MIDI that reaches it, on activation and on
// deactivation, its parameters and its state, sending through an injected output.
#include "MidiOutBlockFixture.h"
#include "base/AudioThreadMark.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{
using kvtest::hexOf;

/** The shared block, and a helper that runs one audio block through it. */
struct MidiOut : public kvtest::MidiOutBlockFixture
{
    // Message n of the list sits at sample n, so the buffer keeps the order written. The audio
    // buffer has no channels, since only MIDI is of interest here. The closing check compares the
    // number of events and not their bytes.
    void process (std::initializer_list<std::vector<juce::uint8>> messages)
    {
        juce::MidiBuffer buffer;
        int position = 0;
        for (auto& bytes : messages)
            buffer.addEvent (bytes.data(), (int) bytes.size(), position++);
        juce::AudioBuffer<float> audio (0, 64);
        block->processBlock (audio, buffer);
        EXPECT_EQ (buffer.getNumEvents(), (int) messages.size()) << "the incoming buffer is left as it came";
    }
};
} // namespace

// Each case sets every field it depends on, because one block serves them all and keeps the
// settings of the case before.
TEST_F (MidiOut, ProcessBlockSplitsTransposesAndRechannels)
{
    struct Case
    {
        const char* what;
        int minNote, maxNote, transpose, channel;
        bool force, passPC;
        std::vector<juce::uint8> in;
        const char* out;   // "" when dropped
    };
    // Expected bytes are hex with the channel, less one, in the low nibble. 60 + 12 gives 72,
    // hence "904864"; 120 + 12 would be 132, past 127, so the note stays 0x78. Channel 5 turns b0
    // into b4 and channel 16 turns e0 into ef. The split is tested on the incoming note: 40 is
    // dropped for lying below 48, although 40 + 12 would fall inside.
    const Case cases[] = {
        { "note inside the split, transposed", 48, 72, 12, 1, false, false, { 0x90, 60, 100 }, "904864" },
        { "transposed past 127 keeps its note", 0, 127, 12, 1, false, false, { 0x90, 120, 100 }, "907864" },
        { "note below the split dropped", 48, 72, 12, 1, false, false, { 0x90, 40, 100 }, "" },
        { "its note-off too", 48, 72, 12, 1, false, false, { 0x80, 40, 0 }, "" },
        { "note-on velocity 0 counts as a note", 48, 72, -12, 1, false, false, { 0x90, 60, 0 }, "903000" },
        { "aftertouch inside: not transposed", 48, 72, 12, 1, false, false, { 0xa0, 60, 33 }, "a03c21" },
        { "aftertouch outside dropped", 48, 72, 12, 1, false, false, { 0xa0, 80, 33 }, "" },
        { "controller moved to channel 5", 0, 127, 0, 5, true, false, { 0xb0, 7, 100 }, "b40764" },
        { "channel left alone when not forced", 0, 127, 0, 5, false, false, { 0xb2, 7, 100 }, "b20764" },
        { "program change dropped", 0, 127, 0, 5, true, false, { 0xc0, 3 }, "" },
        { "program change passed on channel 5", 0, 127, 0, 5, true, true, { 0xc0, 3 }, "c403" },
        { "sysex untouched", 0, 127, 0, 5, true, false, { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }, "f07e7f0601f7" },
        { "clock not re-channelled", 0, 127, 0, 5, true, false, { 0xf8 }, "f8" },
        { "pitch bend re-channelled, velocity-free", 0, 127, 7, 16, true, false, { 0xe0, 0x00, 0x40 }, "ef0040" },
    };

    // The cursor into the output's log is moved on by sentSince, so a case sees just the messages
    // it caused itself.
    int from = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        block->minNote = c.minNote;
        block->maxNote = c.maxNote;
        block->transpose = c.transpose;
        block->channelNumber = c.channel;
        block->mapAllToChannel = c.force;
        block->passThruIncomingPC = c.passPC;
        process ({ c.in });
        // Joining with commas makes a dropped message compare as "", and a message sent twice
        // would show up as a longer string.
        EXPECT_EQ (sentSince (from).joinIntoString (","), juce::String (c.out));
    }

    // Suspended, or without an output: nothing.
    block->suspendProcessing (true);
    // The test calls processBlock directly, with no host in between to skip a suspended processor,
    // so the block has to look at the suspended state itself.
    process ({ { 0x90, 60, 100 } });
    block->suspendProcessing (false);
    block->outputDeviceUnavailable ("Synth");
    process ({ { 0x90, 60, 100 } });
    // One check covers both silent calls, the suspended one and the one without an output.
    EXPECT_TRUE (sentSince (from).isEmpty());

    // The device returns: the block sends again.
    block->outputDeviceAvailable ("Synth");
    process ({ { 0x90, 61, 100 } });
    // The settings of the last case still hold, so this note leaves transposed by 7 and on channel
    // 16. The count is enough to show that sending has resumed.
    EXPECT_EQ (sentSince (from).size(), 1);
}

TEST_F (MidiOut, ParametersReadBackExactlyAndTalk)
{
    // Parameters are floats while the block stores integers, so writing back a value just read
    // must land on the same integer. A conversion that cut off the fraction could end one step
    // low. The three loops walk through every channel, every note and the transpositions from -50
    // to 50.
    for (int channel = 1; channel <= 16; ++channel)
    {
        block->channelNumber = channel;
        const float v = block->getParameter (MIDIMessageSender::channelParameter);
        block->setParameter (MIDIMessageSender::channelParameter, v);
        EXPECT_EQ (block->channelNumber, channel);
    }
    for (int note = 0; note < 128; ++note)
    {
        block->minNote = note;
        block->setParameter (MIDIMessageSender::minNoteParameter, block->getParameter (MIDIMessageSender::minNoteParameter));
        EXPECT_EQ (block->minNote, note);
    }
    for (int t = -50; t <= 50; ++t)
    {
        block->transpose = t;
        block->setParameter (MIDIMessageSender::transposeParameter, block->getParameter (MIDIMessageSender::transposeParameter));
        EXPECT_EQ (block->transpose, t);
    }

    // Controller n has index 4 + n: index 11 is CC 7 and index 7 is CC 3. Indexes run from 0 to
    // 135, so 136 is one past the end and has an empty name.
    EXPECT_EQ (block->getNumParameters(), 136);
    EXPECT_EQ (block->getParameterName (11), "CC 7 - Volume (coarse)");
    EXPECT_EQ (block->getParameterName (7), "CC 3");
    EXPECT_EQ (block->getParameterName (136), "");
    block->minNote = 61;
    // Index 1 is the lowest note and index 3 the transposition. Octaves are counted so that note
    // 60 is C3 (60 / 12 - 2 = 3), and 61 is spelled with a flat.
    EXPECT_EQ (block->getParameterText (1), "Db3");
    block->transpose = 0;
    EXPECT_EQ (block->getParameterText (3), "0 semitones");
    block->transpose = 5;
    EXPECT_EQ (block->getParameterText (3), "+5 semitones");
    EXPECT_EQ (MIDIMessageSender::noteName (60), "C3");
    EXPECT_EQ (MIDIMessageSender::noteName (128), "");

    // A controller parameter sends at once on the block's channel; "PC" too.
    int from = 0;
    block->channelNumber = 3;
    block->setParameter (11, 1.0f);
    block->setParameter (MIDIMessageSender::programChangeParameter, 9.0f / 127.0f);
    // The cursor starts at 0, so this exact list also proves that the channel, note and transpose
    // parameters set in the loops above sent nothing. Channel 3 gives the low nibble 2.
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "b2077f", "c209" }));
    EXPECT_EQ (block->getControllerValue (7), 127);

    // Without an output a controller only stores, and "PC" stores nothing.
    block->outputDeviceUnavailable ("Synth");
    block->setParameter (12, 0.5f);
    // 0.5 x 127 is 63.5, which is rounded up to 64. Index 12 is CC 8.
    EXPECT_EQ (block->getControllerValue (8), 64);
    block->setParameter (MIDIMessageSender::programChangeParameter, 1.0f);
    // The 9 is left from the program change sent above while the output was there.
    EXPECT_EQ (block->programChangeValue, 9);
    EXPECT_TRUE (sentSince (from).isEmpty());
}

TEST_F (MidiOut, ActivationSendsBankProgramAndExtrasThenOneResetPerActivation)
{
    // The flags for bank and program are independent of each other, and the second activation
    // below shows the program going out alone.
    int from = 0;
    block->sendBank = block->sendPC = true;
    block->bankMSB = 1;
    block->bankLSB = 2;
    block->pcToSend = 9;
    block->channelNumber = 3;
    // An empty result from parseList means that the whole text was understood.
    ASSERT_TRUE (TargetedMidiMessage::parseList ("Synth: 0x90 0x3C 0x64; 0xF0 0x01 0xF7", block->extraMessages, ",;").isEmpty());

    block->rackspaceAboutToActivate();
    // Bank select goes first, as CC 0 and CC 32 (0x20), because a receiver applies the bank with
    // the program change that follows. The extra messages come last and keep their own bytes: the
    // note stays on channel 1 although the block is set to channel 3.
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "b20001", "b22002", "c209", "903c64", "f001f7" }));

    block->sendBank = false;
    block->extraMessages.clear();
    block->rackspaceAboutToActivate();
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "c209" }));

    // Deactivation resets once: on the block's channel when forced ...
    block->resetBlockState (false);
    // In order: all notes off (CC 123), all sound off (CC 120), reset all controllers (CC 121),
    // sustain pedal up (CC 64) and the pitch bend centred, here on channel 3.
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "b27b00", "b27800", "b27900", "b24000", "e20040" }));
    // Two activations came before the first reset, yet a single reset uses them up: an activation
    // arms the reset and does not add to a count. A panic after that finds nothing armed either.
    block->resetBlockState (false);
    block->panic (true);
    EXPECT_TRUE (sentSince (from).isEmpty()) << "none again without an activation";

    // ... on all sixteen channels when not.
    block->mapAllToChannel = false;
    // With the program change off, activation itself sends nothing, so everything counted below
    // belongs to the reset.
    block->sendPC = false;
    block->rackspaceAboutToActivate();
    block->resetBlockState (false);
    const auto reset = sentSince (from);
    // Five messages on each of 16 channels make 80. Only the two ends are compared: all notes off
    // on channel 1 first, the centred pitch bend on channel 16 last.
    ASSERT_EQ (reset.size(), 80);
    EXPECT_EQ (reset[0], "b07b00");
    EXPECT_EQ (reset[79], "ef0040");

    // Nothing when the option is off.
    block->resetOnSwitch = false;
    block->rackspaceAboutToActivate();
    block->resetBlockState (false);
    EXPECT_TRUE (sentSince (from).isEmpty());
}

TEST_F (MidiOut, StateWritesAndReadsToTheSameBytes)
{
    block->channelNumber = 7;
    block->minNote = 36;
    block->maxNote = 96;
    block->transpose = -12;
    block->mapAllToChannel = false;
    block->sendPC = true;
    block->pcToSend = 42;
    block->bankMSB = 3;
    block->instrumentPatchName = "Warm Pad";
    // Stored as the integer 64 (63.5 rounded), so the state below holds 64 / 127 = 0.50393..., not
    // the 0.5 passed in. Saving the stored value is what lets a second save produce the same text.
    block->setParameter (4 + 74, 0.5f);
    ASSERT_TRUE (TargetedMidiMessage::parseList ("Synth: 0xB0 0x07 0x64", block->extraMessages, ",;").isEmpty());

    juce::MemoryBlock first;
    block->getStateInformation (first);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    EXPECT_NE (xml->getChildByName ("plugin_parameter_list"), nullptr);
    EXPECT_EQ (xml->getStringAttribute ("paramCC74"), "0.5039370059967041");
    EXPECT_EQ (xml->getStringAttribute ("MapAllToChannel"), "0.0");
    EXPECT_EQ (xml->getStringAttribute ("MidiOutExtraMessages"), "Synth: 0xB0 0x07 0x64");
    EXPECT_FALSE (xml->hasAttribute ("OUTGOING_OSC_PORT")) << "device blocks carry no OSC settings";

    int from = 0;
    // Moves the cursor past what the original block has sent. The copy opens the same "Synth"
    // output, so its messages land in the same log.
    sentSince (from);
    MIDIMessageSender copy ("Synth");
    copy.setStateInformation (first.getData(), (int) first.getSize());
    // Messages leave on the sender thread, so the count below means something only once the copy's
    // own queue has drained.
    EXPECT_EQ (copy.getSendQueue().waitUntilSent (5000), true);
    // 128 controllers and one program change make 129.
    EXPECT_EQ (sentSince (from).size(), 129) << "restoring sends every controller and the program change";

    juce::MemoryBlock second;
    copy.getStateInformation (second);
    // Comparing bytes also covers the fields that are not checked one by one, such as the split
    // and the extra messages.
    EXPECT_EQ (first, second);
    EXPECT_EQ (copy.transpose, -12);
    EXPECT_EQ (copy.instrumentPatchName, "Warm Pad");

    // An older state with "paramCC" attributes only, in lower case, stores without sending.
    const juce::String older = R"(<pluginstate paramCC7="1.0" ChannelNumber="0.2" MinNote="0.5" sendBank="yes"/>)";
    juce::MemoryBlock olderState;
    // copyXmlToBinary adds the header that JUCE expects when it reads the XML back; the plain text
    // "not xml" further down lacks it and is ignored.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (older), olderState);
    MIDIMessageSender old ("Synth");
    old.setStateInformation (olderState.getData(), (int) olderState.getSize());
    EXPECT_EQ (old.getControllerValue (7), 127);
    EXPECT_EQ (old.channelNumber, 4);
    EXPECT_EQ (old.minNote, 64);
    EXPECT_TRUE (old.sendBank);
    EXPECT_TRUE (old.mapAllToChannel) << "a missing switch reads as on";

    // The short state of earlier builds still names the device; garbage changes nothing.
    juce::MemoryBlock shortState;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<MIDIOUT device=\"Lights\"/>"), shortState);
    old.setStateInformation (shortState.getData(), (int) shortState.getSize());
    EXPECT_EQ (old.getMidiOutputDevice(), "Lights");
    old.setStateInformation ("not xml", 7);
    EXPECT_EQ (old.getMidiOutputDevice(), "Lights");
}

TEST_F (MidiOut, OscBlocksKeepTheirDestination)
{
    // The device name "OSC" is what turns the block into an OSC block.
    MIDIMessageSender osc ("OSC");
    EXPECT_TRUE (osc.isOSCBlock());
    EXPECT_EQ (osc.getName(), "MIDI Out (OSC)");
    juce::PluginDescription d;
    osc.fillInPluginDescription (d);
    // The description keeps the plain name, while getName adds the kind of destination.
    EXPECT_EQ (d.name, "MIDI Out");
    EXPECT_EQ (osc.oscIPAddress, "127.0.0.1");
    EXPECT_EQ (osc.oscPort, 9002);
    EXPECT_EQ (osc.oscAddress, "/MidiOut/Midi");

    osc.setOSCHostAndPort (" 10.0.0.2 ", 9100);
    osc.setOSCAddress ("/Stage/Lights");
    // No target lookup is installed in this test, so the name is stored and the host and port set
    // above stay, as the saved state shows.
    osc.setOSCTargetName ("Lights");
    EXPECT_TRUE (osc.oscOutputValid);

    juce::MemoryBlock state;
    osc.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    EXPECT_EQ (xml->getStringAttribute ("OUTGOING_OSC_IP_ADDRESS"), "10.0.0.2");
    EXPECT_EQ (xml->getIntAttribute ("OUTGOING_OSC_PORT"), 9100);
    EXPECT_EQ (xml->getStringAttribute ("OUTGOING_OSC_ADDRESS_PATTERN"), "/Stage/Lights");
    EXPECT_EQ (xml->getStringAttribute ("OUTGOING_OSC_TARGET_NAME"), "Lights");

    MIDIMessageSender copy ("OSC");
    copy.setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    copy.getStateInformation (again);
    EXPECT_EQ (state, again);

    // The first entry spells out std::tuple to fix the element type for the others. Each invalid
    // case breaks one rule: too few numbers, a part that is no number, no leading slash, an empty
    // part between slashes.
    for (auto [ip, address, valid] : { std::tuple { "1.2.3.4", "/a/b_c", true }, { "1.2.3", "/a", false },
                                       { "1.2.3.x", "/a", false }, { "1.2.3.4", "a", false }, { "1.2.3.4", "/a//b", false } })
    {
        copy.setOSCHostAndPort (ip, 1);
        copy.setOSCAddress (address);
        EXPECT_EQ (copy.oscOutputValid, valid) << ip << " " << address;
    }
}

TEST_F (MidiOut, OscBlocksSendFromTheSenderThreadInOrder)
{
    // What an OSC block hands its OSC sender, and on which thread.
    struct Sent
    {
        // The sender thread writes the lines while the test thread reads them, so both hold this
        // lock.
        std::mutex lock;
        juce::StringArray lines;
        bool onCallerThread = false;
    } sent;
    const auto caller = std::this_thread::get_id();
    MIDIMessageSender::setOSCMidiSender ([&] (const juce::MidiMessage& m, const juce::String& address,
                                              const juce::String& host, int port)
    {
        const std::lock_guard<std::mutex> l (sent.lock);
        // Or-ing keeps a single hit on the test's own thread visible until the check at the end.
        sent.onCallerThread |= std::this_thread::get_id() == caller;
        sent.lines.add (host + ":" + juce::String (port) + address + " " + hexOf (m));
        return true;
    });
    MIDIMessageSender::setOSCTargetLookup ([] (const juce::String& name, juce::String& ip, int& port)
    {
        if (name.trim() != "Lights")
            return false;
        ip = "10.0.0.9";
        port = 7000;
        return true;
    });
    // Waits for the block's queue before taking the lines, then empties the list so that each
    // check starts from nothing.
    auto take = [&] (MIDIMessageSender& b)
    {
        EXPECT_TRUE (b.getSendQueue().waitUntilSent (5000));
        const std::lock_guard<std::mutex> l (sent.lock);
        auto lines = sent.lines;
        sent.lines.clear();
        return lines;
    };

    {
        MIDIMessageSender osc ("OSC");
        osc.channelNumber = 2;
        osc.sendPC = true;
        osc.pcToSend = 5;
        ASSERT_TRUE (TargetedMidiMessage::parseList ("OSC: 0x90 0x3C 0x64", osc.extraMessages, ",;").isEmpty());

        // Activation, notes through the graph, the reset: to the default destination.
        osc.rackspaceAboutToActivate();
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> audio (0, 64);
        osc.processBlock (audio, buffer);
        osc.resetBlockState (false);
        juce::StringArray expected;
        // Everything passes through one queue, so the order of the calls is kept: program change
        // and extra message from the activation, the note, then the five reset messages. The extra
        // message stays on channel 1 (90), while the note is moved to channel 2 (91).
        for (auto* bytes : { "c105", "903c64", "913c64", "b17b00", "b17800", "b17900", "b14000", "e10040" })
            expected.add ("127.0.0.1:9002/MidiOut/Midi " + juce::String (bytes));
        EXPECT_EQ (take (osc), expected);

        // A named target gives host and port; an invalid address sends nothing.
        osc.setOSCTargetName ("Lights");
        osc.setOSCAddress ("/Stage/Keys");
        // Sent as given: the message stays on channel 1 although the block's channel is 2.
        osc.sendToDestination (juce::MidiMessage::controllerEvent (1, 7, 100));
        EXPECT_EQ (take (osc), juce::StringArray ({ "10.0.0.9:7000/Stage/Keys b00764" }));
        osc.setOSCTargetName ("Nobody");
        EXPECT_EQ (osc.oscIPAddress, "10.0.0.9") << "an unknown target changes nothing";
        osc.setOSCAddress ("no slash");
        osc.sendToDestination (juce::MidiMessage::controllerEvent (1, 7, 1));
        // The three ways of sending tried here, a direct message, the audio block and the extra
        // messages, must each respect the invalid address.
        osc.processBlock (audio, buffer);
        osc.sendExtraMessages (osc.extraMessages);
        EXPECT_TRUE (take (osc).isEmpty());

        // Single messages sent to the block by name go to devices only.
        osc.setOSCAddress ("/Stage/Keys");
        osc.sendMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 2));
        EXPECT_TRUE (take (osc).isEmpty());
    }

    EXPECT_FALSE (sent.onCallerThread) << "the OSC sender runs on the sender thread only";
    // The callbacks are static and outlive this test, while the sender refers to local variables,
    // so both are taken out before those go.
    MIDIMessageSender::setOSCMidiSender (nullptr);
    MIDIMessageSender::setOSCTargetLookup (nullptr);
}

TEST_F (MidiOut, AnOutputThatVanishesWhileTheAudioThreadSendsStaysHarmless)
{
    // The audio thread sends every block while the message thread takes the output
    // away, closes it and brings a new one: nothing crashes, and the block ends up
    // sending through the new output.
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::MidiBuffer buffer;
        // Reserves room up front, so that adding the two events does not allocate in the loop.
        buffer.ensureSize (256);
        juce::AudioBuffer<float> silence (0, 64);
        while (! stop.load())
        {
            buffer.clear();
            buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            buffer.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
            block->processBlock (silence, buffer);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    for (int i = 0; i < 50; ++i)
    {
        // The test lets go of its handle before the block is told, and opens the new output before
        // announcing it, so the block is notified when there is something to find.
        synth.reset();
        block->outputDeviceUnavailable ("Synth");
        // A pause longer than the audio thread's 300 microseconds gives it time to run blocks both
        // without an output and with the new one.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        synth = devices.openMidiOutput (0);
        block->outputDeviceAvailable ("Synth");
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    stop = true;
    // The thread is joined before the queue is waited for: once nobody adds messages, the wait has
    // an end.
    audio.join();
    ASSERT_TRUE (block->getSendQueue().waitUntilSent (5000));
    // One opening before the loop and 50 inside it make 51.
    EXPECT_EQ (midi->getNumTimesOpened ("Synth"), 51);
    EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Synth" })) << "every replaced output was closed";
    // How many messages get through depends on timing, so just their presence is checked.
    EXPECT_GT (midi->getSentMessages ("Synth").size(), 0u);
}

namespace
{
/** The block's output is a port that takes messages on the audio thread (as a JACK MIDI
    port does). */
struct MidiOutToAudioThreadPort : public kvtest::MidiOutBlockFixture
{
    // The base fixture has already made the block, so the port is marked first, then opened anew,
    // and the block is told to open its output again.
    MidiOutToAudioThreadPort()
    {
        midi->setOutputTakesAudioThreadMessages ("Synth", true);
        synth = devices.openMidiOutput (0);
        block->openOutputDevice();
    }

    /** One audio block with the messages at their samples. */
    void process (std::initializer_list<std::pair<std::vector<juce::uint8>, int>> messages)
    {
        juce::MidiBuffer buffer;
        for (auto& [bytes, sample] : messages)
            buffer.addEvent (bytes.data(), (int) bytes.size(), sample);
        juce::AudioBuffer<float> audio (0, 256);
        block->processBlock (audio, buffer);
    }
};
} // namespace

TEST_F (MidiOutToAudioThreadPort, TheAudioThreadHandsMessagesOverAtTheirSamplesAndNothingOvertakesWhatWaits)
{
    ASSERT_TRUE (synth->takesMessagesFromAudioThread());
    // Keeps each message on its own channel, so the expected bytes match what goes in.
    block->mapAllToChannel = false;

    // At their samples of the device's block, a piece's start included.
    process ({ { { 0x90, 60, 100 }, 5 }, { { 0x80, 60, 0 }, 100 } });
    {
        // For the length of this scope, block positions count from sample 128 of the device's
        // block, so the event at 3 is handed over at 131. After the scope they count from 0 again.
        const AudioThreadMark::PieceStart piece (128);
        process ({ { { 0x90, 62, 100 }, 3 } });
    }
    EXPECT_EQ (midi->getAudioThreadSamples ("Synth"), std::vector<int> ({ 5, 100, 131 }));

    // Another thread's message goes straight to the port too, in order.
    block->setParameter (MIDIMessageSender::firstControllerParameter + 7, 1.0f);
    int from = 0;
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "903c64", "803c00", "903e64", "b0077f" }));

    // A message the port refuses (longer than it takes on the audio thread) waits for the
    // sender thread; the note after it in the block must not overtake it.
    const std::vector<juce::uint8> sysex { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xf7 };
    // The note is short enough for the port to accept, so only the waiting sysex holds it back;
    // handing it over directly would reverse the two.
    process ({ { sysex, 0 }, { { 0x90, 64, 100 }, 7 } });
    // The two adjacent literals form one string, the 19-byte sysex, so two messages are expected
    // and not three.
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "f07e7f0601010203040506070809" "0a0b0c0df7", "904064" }));

    // Once nothing waits, the next block's messages are handed over on the audio thread again.
    const auto handedOver = midi->getAudioThreadSamples ("Synth").size();
    process ({ { { 0x90, 65, 100 }, 200 } });
    EXPECT_EQ (midi->getAudioThreadSamples ("Synth").size(), handedOver + 1);
    EXPECT_EQ (midi->getAudioThreadSamples ("Synth").back(), 200);
    EXPECT_EQ (sentSince (from), juce::StringArray ({ "904164" }));
    // Waiting behind the sysex must delay messages, not lose them.
    EXPECT_EQ (block->getSendQueue().getNumDropped(), 0);
}

// Counts heap allocations made inside the audio device callback while the callback hub
// plays a rackspace of several blocks. The allocation functions of this test binary
// are replaced by counting ones that forward to the C library's own.

#include "../EngineTestEnvironment.h"
#include "engine/RackSpacePlayback.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "scripthost/GigScript.h"
#include "midicontrol/PluginParamListener.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/JackMidiDeviceBackend.h"
#include "base/ProcessLauncher.h"
#include "JackServer.h"
#include "internalplugins/MIDIMonitorProcessorEditor.h"
#include "internalplugins/MidiFilterProcessor.h"
#include "ui/MIDIMonitorPanel.h"
#include "MessagePump.h"
#include "base/OptionKeys.h"
#include "osc/OSCServer.h"
#include "base/AudioThreadMark.h"
#include "../../osc/OSCTestPeer.h"

#include "QuietProcessor.h"
#include "../../scriptsystem/ScriptOwnerHarness.h"
#include "../RackSpaceScriptFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>
#include <cmath>
#include <cstdlib>

#include <malloc.h>

#include "CountingAllocator.h"
#include "CountingWakeUps.h"
#include "CountingLocks.h"
#include "engine/ChameleonAudioProcessor.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"

namespace
{
    /** From now on counts the allocations, condition wake-ups, mutex locks and waits made
        inside the device callback. */
    void countInsideTheCallback (kvtest::EngineTestEnvironment& env)
    {
        // The counters are zeroed before the observer goes in, so nothing from the warm-up blocks
        // is left in them. Call this after the warm-up and after the rackspace is set up, then
        // play the blocks to be judged.
        kvtest::countedAllocations = 0;
        kvtest::countedWakeUps = 0;
        kvtest::lockCounts.reset();
        // The device calls the observer with true on entering its callback and false on leaving
        // it, and the three counting flags simply follow. What a test does between two blocks,
        // such as queueing a note or setting a parameter, therefore stays out of the counts even
        // though it runs in the same loop.
        env.device().callbackObserver = [] (bool inside)
        {
            kvtest::countAllocationsOnThisThread = inside;
            kvtest::countWakeUpsOnThisThread = inside;
            kvtest::countLocksOnThisThread = inside;
        };
    }

    /** The heap block of an object made with new (its members' addresses lie inside). */
    void allowLocksInside (const void* object)
    {
        // Covers the whole heap block, which may be a little longer than the object. The pointer
        // must be the very one the allocator returned, because malloc_usable_size has no meaning
        // for an address inside a block; callers get it with a dynamic_cast to const void*.
        kvtest::allowedLocks.addRange (object, malloc_usable_size (const_cast<void*> (object)));
    }

    // Adds to the allowed list without clearing it, so it can be called for several rackspaces in
    // a row. It records addresses, not objects: once a block of the rackspace is replaced by
    // another, the list has to be built again.
    void allowProcessingLocksOf (const RackSpace* rack)
    {
        // Callers may pass on whatever a getter of the gig returned; a null rackspace adds
        // nothing.
        if (rack == nullptr)
            return;

        // Two levels of locks are allowed: the one the graph holds around its whole callback, and
        // below it the callback lock of the processor in each node.
        kvtest::allowedLocks.add (&rack->getPlayback().getGraphCallbackLock());
        rack->forEachGraphNode ([] (RackSpace::Node* node)
        {
            auto* processor = node->getProcessor();
            kvtest::allowedLocks.add (&processor->getCallbackLock());

            // A plug-in that is not ours runs inside JUCE's wrapper, which locks its own
            // members around processing, and may report parameter changes as it plays,
            // which JUCE hands to the listeners under the processor's and the parameter's
            // listener locks: the plug-in's doing, not ours.
            if (dynamic_cast<InternalPlugin*> (processor) == nullptr)
            {
                // The cast to const void* gives the start of the most derived object, whatever
                // base class the pointer has. With multiple inheritance the plain AudioProcessor
                // pointer could lie in the middle of the heap block.
                allowLocksInside (dynamic_cast<const void*> (processor));
                for (auto* parameter : processor->getParameters())
                    allowLocksInside (dynamic_cast<const void*> (parameter));
            }
        });
    }

    /** Allows JUCE's locks around processing, which the message thread holds only for a
        few stores: the device's audio-callback lock and, of the given rackspaces and of
        every rackspace of the gig, the graph's callback lock and each block's; and, of
        the plug-ins that are not ours, the locks inside their objects (above). */
    void allowJuceProcessingLocks (const GigManager* gig, std::initializer_list<const RackSpace*> racks = {})
    {
        // The list is replaced on each call, so addresses of blocks that have since been deleted
        // do not linger and excuse an unrelated lock that landed on the same memory. A test that
        // wants to allow further locks has to add them after this call.
        kvtest::allowedLocks.clear();
        kvtest::allowedLocks.add (&gig->getContext().getAudioCallbackLock());

        // For rackspaces that a test built on its own and that the gig does not list.
        for (auto* rack : racks)
            allowProcessingLocksOf (rack);

        if (gig != nullptr)
        {
            // The background and global rackspaces are not reached by the index loop below, so
            // they are added separately; where one of these getters returns null, the helper skips
            // it.
            allowProcessingLocksOf (gig->getBackgroundRackspace());
            allowProcessingLocksOf (gig->getGlobalRackspace());

            for (int i = 0; i < gig->getNumRackspaces(); ++i)
                allowProcessingLocksOf (gig->getRackspace (i));
        }
    }

    /** No lock but JUCE's processing locks and no wait in the counted callbacks. */
    void expectNoLockOrWaitOfOurs()
    {
        // Where locks cannot be counted the counters say nothing, and the last check below would
        // fail for that reason alone, so the three checks are left out together.
        if (! kvtest::locksCanBeCounted)
            return;

        // These are EXPECTs, so a failing run reports locks and waits together. The third check
        // guards the other two: if the counting had not been active in the callback, both zeros
        // would be met trivially, whereas a graph that played must have taken at least one allowed
        // processing lock.
        EXPECT_EQ (kvtest::lockCounts.locks.load(), 0) << "mutexes locked on the audio thread: " << kvtest::shownLockAddresses();
        EXPECT_EQ (kvtest::lockCounts.waits.load(), 0) << "waits on the audio thread";
        EXPECT_GT (kvtest::lockCounts.allowedLocks.load(), 0) << "the graphs' processing locks were seen";
    }
} // namespace

// Audio input runs through a gain block into a mixer, a synthesiser joins on the mixer's other two
// channels, and the mix passes an equaliser to the output. Internal blocks and external plug-ins
// are thus measured in one graph.
TEST (AudioThread, PlayingARackspaceOfSeveralBlocksAllocatesNothing)
{
#if ! KV_COUNT_ALLOCATIONS
    // GTEST_SKIP returns from the test at this point, so under a sanitizer the body below is
    // compiled but not run. The other tests that count allocations begin the same way.
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    // A block of 256 samples at 48 kHz lasts 5.33 ms; the block counts in these tests translate to
    // audio time by that figure.
    kvtest::EngineTestEnvironment env (48000.0, 256);
    // A repeating staircase of seven steps from -0.3 to 0.3, for example i + c = 0 gives -0.3 and
    // i + c = 6 gives 0.3. Channel 1 runs one sample ahead of channel 0, so the two channels
    // differ.
    env.device().inputGenerator = [] (int c, float* data, int n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = 0.1f * (float) ((i + c) % 7) - 0.3f;
    };

    RackSpace rack (env.context(), "Realtime");

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, "/usr/lib/vst/3BandEQ-vst.so");
    vst.findAllTypesForFile (found, "/usr/lib/vst/Kars-vst.so");
    // One description per file is expected, in the order scanned: found[0] is the equaliser and
    // found[1] the synthesiser. The assertion stops the test before those two are dereferenced.
    ASSERT_EQ (found.size(), 2);

    const auto gain = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    const auto mixer = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
    const auto eq = (juce::uint32) rack.addPlugin (*found[0]);
    const auto synth = (juce::uint32) rack.addPlugin (*found[1]);
    ASSERT_GT (gain, 0u);
    ASSERT_GT (eq, 0u);
    ASSERT_GT (synth, 0u);

    for (int c = 0; c < 2; ++c)
    {
        // Per channel c the path is input to gain to mixer channel c, and synthesiser to mixer
        // channel c + 2, so that the two sources occupy mixer channels 0 and 1, and 2 and 3. The
        // mixer's first two outputs then feed the equaliser.
        rack.addConnection (rack.getState().getAudioInputNodeId(), c, gain, c);
        rack.addConnection (gain, c, mixer, c);
        rack.addConnection (synth, c, mixer, c + 2);
        rack.addConnection (mixer, c, eq, c);
        rack.addConnection (eq, c, rack.getState().getAudioOutputNodeId(), c);
    }

    // Without this cable the synthesiser would get none of the notes queued below, and its voices
    // would not be part of what is measured.
    rack.addConnection (rack.getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, synth, RackSpace::midiChannelIndex);
    rack.activate (true);

    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId()));
    // The notes are queued through this block's collector, so the test cannot go on without it.
    ASSERT_NE (omni, nullptr);

    // The graph sizes its scratch buffers in the first blocks after a change.
    for (int i = 0; i < 20; ++i)
        env.process (256);

    // The allowed list is taken now because all blocks of the graph exist by this point; a block
    // added later would have its callback lock counted as a forbidden one.
    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);
    float loudest = 0.0f;

    // 2000 blocks are about 10.7 seconds of audio, enough for 40 notes to start and be released.
    for (int block = 0; block < 2000; ++block)
    {
        // The pitch climbs a semitone per note and wraps after two octaves: block 0 plays 48,
        // block 50 plays 49, block 1150 plays 71 and block 1200 plays 48 again.
        if (block % 50 == 0)
            omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 48 + (block / 50) % 24, (juce::uint8) 100));

        // The release comes half way between two notes, so the synthesiser goes through both
        // starting and ending voices while it is counted.
        if (block % 50 == 25)
            omni->getCollector().addMessageToQueue (juce::MidiMessage::allNotesOff (1));

        ASSERT_TRUE (env.process (256));
        // Keeps the peak over the whole run. It is checked at the end because a graph that plays
        // silence could meet the zero counts without having done the work.
        loudest = juce::jmax (loudest, env.device().getLastOutput().getMagnitude (0, 256));
    }

    // Reading the counters and reporting a failure happen outside the callback, so the observer
    // may still be installed here without the checks counting themselves.
    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    EXPECT_GT (loudest, 0.01f);

    env.device().callbackObserver = nullptr;
}

// The audio thread plays the detector while a second thread analyses without a break. Should the
// two share a mutex, the audio thread's side of it would show up in the lock count.
TEST (AudioThread, APitchDetectorThatIsReadAllTheTimeNeitherAllocatesNorWaitsOnTheAudioThread)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    // The running position moves on once per block, when channel 0 has been filled, so the 220 Hz
    // sine on that channel continues without a jump from block to block. The detector is wired to
    // channel 0 alone.
    env.device().inputGenerator = [at = juce::int64 (0)] (int c, float* data, int n) mutable
    {
        for (int i = 0; i < n; ++i)
            data[i] = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) (at + i) / 48000.0);
        if (c == 0)
            at += n;
    };

    RackSpace rack (env.context(), "Tuning");
    const auto node = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Pitch Detector"));
    auto* detector = dynamic_cast<PitchDetectorAudioProcessor*> (rack.getProcessorForNode (node));
    ASSERT_NE (detector, nullptr);
    rack.addConnection (rack.getState().getAudioInputNodeId(), 0, node, 0);
    // The detector also sits in the audio path, which lets the test check at the end that it
    // passes its input on.
    rack.addConnection (node, 0, rack.getState().getAudioOutputNodeId(), 0);
    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);

    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);

    // The tuner's reader analyses without a pause while the audio thread hands it windows.
    std::atomic<bool> reading { true };
    // Atomic because the reader thread counts up while the test's own thread holds the variable
    // too; it shows later that analyses really took place next to the audio.
    std::atomic<int> analyses { 0 };
    // The thread captures the detector pointer, the flag and the counter by reference, so it has
    // to be joined before any of them goes out of scope.
    std::thread reader ([&]
    {
        while (reading.load())
        {
            detector->analyse();
            ++analyses;
        }
    });

    for (int block = 0; block < 2000; ++block)
        ASSERT_TRUE (env.process (256));

    // Clearing the flag lets the reader finish the analysis it is in; after join the detector has
    // one user again and its result can be read.
    reading = false;
    reader.join();

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    // Had the reader not completed a single analysis, the clean counts would say nothing about the
    // two threads working side by side.
    EXPECT_GT (analyses.load(), 0);
    // The MIDI note of a frequency is 69 + 12 * log2 (f / 440); for 220 Hz that is 69 - 12 = 57.
    EXPECT_EQ (detector->getNoteNumber(), 57) << "220 Hz";
    // The sine has an amplitude of 0.4, so a block that passes through unchanged peaks far above
    // this threshold.
    EXPECT_GT (env.device().getLastOutput().getMagnitude (0, 256), 0.1f) << "the input passes through";

    env.device().callbackObserver = nullptr;
    rack.deactivate (true, false);
}

// The player makes its MIDI inside the callback, so reading the file, looping, panics and stopping
// are all measured there, together with the synthesiser that the events reach.
TEST (AudioThread, AMidiFilePlayerPlayingIntoASynthAllocatesAndLocksNothing)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Player");

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, "/usr/lib/vst/Kars-vst.so");
    ASSERT_EQ (found.size(), 1);

    const auto player = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI File Player"));
    const auto synth = (juce::uint32) rack.addPlugin (*found[0]);
    ASSERT_GT (player, 0u);
    ASSERT_GT (synth, 0u);
    // The synthesiser's MIDI comes from the player alone, so sound at the output proves that the
    // player's events arrived.
    rack.addConnection (player, RackSpace::midiChannelIndex, synth, RackSpace::midiChannelIndex);

    for (int c = 0; c < 2; ++c)
        rack.addConnection (synth, c, rack.getState().getAudioOutputNodeId(), c);

    auto* p = dynamic_cast<MidiFilePlayerAudioProcessor*> (rack.getProcessorForNode (player));
    ASSERT_NE (p, nullptr);

    // One bar of a note per eighth with sustain and a tempo change, looped (a lap is
    // about 350 blocks of the player's audio clock).
    juce::MidiMessageSequence track;
    // At 480 ticks per quarter, 240 ticks are an eighth. Note i starts at 240 * i on channel 1 + i
    // % 3 and ends 200 ticks later: i = 1 is note 49 on channel 2, from tick 240 to 440.
    for (int i = 0; i < 8; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 48 + i, (juce::uint8) 100), 240.0 * i);
        track.addEvent (juce::MidiMessage::noteOff (1 + i % 3, 48 + i), 240.0 * i + 200);
    }
    // These events carry earlier times than the notes already added; addEvent inserts by time
    // stamp, so the order of the calls does not matter.
    track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0.0);
    // 400000 microseconds per quarter is 150 BPM, from the third quarter on. Two quarters at a
    // MIDI file's default 120 BPM take 1 s and two at 150 BPM take 0.8 s, so a lap lasts about 1.8
    // s.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 960.0);
    track.addEvent (juce::MidiMessage::textMetaEvent (4, "Keys"), 0.0);
    track.addEvent (juce::MidiMessage::programChange (1, 5), 0.0);
    // Links the note-ons to their note-offs; it has to run after the last event has been added.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    juce::MemoryOutputStream bytes;
    // The sequence is written out as a standard MIDI file in memory and loaded from those bytes,
    // so the player goes through its normal file reading without a file on disk.
    file.writeTo (bytes, 1);

    const auto smf = bytes.getMemoryBlock();
    // A result of 0 means that the file was loaded into slot 0; the assertion stops the test
    // before it plays an empty slot.
    ASSERT_EQ (p->loadMidiFileIntoSlot ({}, &smf, 0), 0);
    // Loop and play are set before the rackspace becomes active, so the warm-up blocks already
    // play the file.
    p->setParameter (MidiFilePlayerAudioProcessor::loopParameter, 1.0f);
    p->setParameter (MidiFilePlayerAudioProcessor::generalMidiModeParameter, 1.0f);
    p->setParameter (MidiFilePlayerAudioProcessor::playParameter, 1.0f);
    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);

    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);
    float loudest = 0.0f;

    // With a lap of about 350 blocks the 2000 blocks go round more than five times, so the jump
    // from the end of the file back to its start is counted several times.
    for (int block = 0; block < 2000; ++block)
    {
        // Other threads' requests land between blocks: a panic, a song change and back.
        if (block % 300 == 150)
            p->requestPanic();

        // The player is stopped for ten blocks, from 1000 to 1009, and started again, which puts
        // both transitions into the counted part.
        if (block == 1000)
            p->setParameter (MidiFilePlayerAudioProcessor::playParameter, 0.0f);

        if (block == 1010)
            p->setParameter (MidiFilePlayerAudioProcessor::playParameter, 1.0f);

        ASSERT_TRUE (env.process (256));
        loudest = juce::jmax (loudest, env.device().getLastOutput().getMagnitude (0, 256));
    }

    env.device().callbackObserver = nullptr;
    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    EXPECT_GT (loudest, 0.01f) << "the player's notes reached the synth";
    // Playing after more than five laps and a restart shows that the loop held and the player did
    // not stop at the end of the file.
    EXPECT_EQ (p->getPlayState(), MidiFilePlayerAudioProcessor::PlayState::Playing);
}

// The whole path is exercised: player, MIDI Out block, JACK output port, a cable made in the JACK
// server, and the input port, whose callback counts what comes back. The number handed over on the
// audio thread is then compared with the number heard.
TEST (AudioThreadOnJack, AMidiFilePlayerIntoAJackMidiPortHandsItsNotesOverWithoutAllocatingOrLocking)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    // The server runs at the same rate and block size as the test's own audio device.
    kvtest::JackServer jack (48000, 256);
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The JACK MIDI port's messages come back in through the ports' own first input.
    struct Heard : KVMidiInputCallback
    {
        // Called from the MIDI backend while the test's thread reads the count, hence the atomic.
        void handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage&) override   { ++messages; }
        std::atomic<int> messages { 0 };
    };

    // The ports and what they deliver to stay until the process ends: closing a JACK
    // client cancels its thread, which cannot unwind through this binary's counting
    // wrapper of syscall (it goes with the process instead).
    auto& heard = *new Heard();
    auto& ports = *new JackMidiDeviceBackend();
    // The sink is in place before the ports open, so no early message arrives without a receiver.
    ports.setInputSink (&heard);
    ASSERT_TRUE (ports.open());
    ASSERT_TRUE (ports.setInputOpen ("JACK MIDI In 1", true));
    // Both ports belong to the same client; the cable between them turns the output into a
    // loopback. The assertion prints the tool's output if the connection could not be made.
    const auto connected = ProcessLauncher::run ({ "jack_connect", "KorvaneMIDI:out_1", "KorvaneMIDI:in_1" }, 10000);
    ASSERT_EQ (connected.exitCode, 0) << connected.output;
    std::shared_ptr<KVMidiOutput> port = ports.openOutput (0);
    ASSERT_NE (port, nullptr);
    // The test depends on a port that accepts messages directly from the audio thread; with
    // another kind the count of handed-over messages below would not describe this path.
    ASSERT_TRUE (port->takesMessagesFromAudioThread());
    // The lambda holds its own reference to the port, so the port lives at least until the lookup
    // is reset at the end of the test. Any other name gets a null pointer.
    MIDIMessageSender::setOutputLookup ([port] (const juce::String& name)
                                        { return name == "JACK MIDI Out 1" ? port : std::shared_ptr<KVMidiOutput>(); });

    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Player");
    const auto player = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI File Player"));
    auto outDescription = kvtest::internalDescription ("MIDI Out");
    outDescription.name = "MIDI Out (JACK MIDI Out 1)";
    // This text has to match the name the lookup above compares with, character for character; the
    // check of canSend below confirms that the block found its output.
    outDescription.descriptiveName = "JACK MIDI Out 1";
    const auto out = (juce::uint32) rack.addPlugin (outDescription);
    ASSERT_GT (player, 0u);
    ASSERT_GT (out, 0u);
    ASSERT_TRUE (rack.addConnection (player, RackSpace::midiChannelIndex, out, RackSpace::midiChannelIndex));
    auto* p = dynamic_cast<MidiFilePlayerAudioProcessor*> (rack.getProcessorForNode (player));
    auto* sender = dynamic_cast<MIDIMessageSender*> (rack.getProcessorForNode (out));
    ASSERT_NE (p, nullptr);
    ASSERT_NE (sender, nullptr);
    ASSERT_TRUE (sender->canSend());

    // Two notes per quarter, looped: about 23 blocks between notes.
    juce::MidiMessageSequence track;
    // A note starts every 240 ticks and ends after 120. At the default 120 BPM, 120 ticks are 125
    // ms or about 23 blocks, so a message of one kind or the other falls due about that often.
    for (int i = 0; i < 8; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 240.0 * i);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + i), 240.0 * i + 120);
    }
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    juce::MemoryOutputStream bytes;
    file.writeTo (bytes, 1);
    const auto smf = bytes.getMemoryBlock();
    ASSERT_EQ (p->loadMidiFileIntoSlot ({}, &smf, 0), 0);
    p->setParameter (MidiFilePlayerAudioProcessor::loopParameter, 1.0f);
    p->setParameter (MidiFilePlayerAudioProcessor::playParameter, 1.0f);
    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);

    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);

    // Blocks at about the device's pace, so that the port drains as it goes.
    for (int block = 0; block < 600; ++block)
    {
        ASSERT_TRUE (env.process (256));
        if (block % 8 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // Counting ends here, before the wait for JACK to return the last messages.
    env.device().callbackObserver = nullptr;
    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();

    const int handedOver = sender->getSendQueue().getNumHandedToOutput();
    // Warm-up and counted blocks together are 620, or 3.3 s; with a message every 125 ms that
    // makes about 26. The limit of 20 leaves some room.
    EXPECT_GE (handedOver, 2 * 10) << "the notes went to the port on the audio thread";
    EXPECT_EQ (sender->getSendQueue().getNumDropped(), 0);
    // The messages return on another thread and some may still be on their way, so the test polls
    // for up to 10 seconds. Both counts start at zero before the first block, so the warm-up's
    // messages are in both.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (heard.messages.load() < handedOver && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_EQ (heard.messages.load(), handedOver) << "every message came back through JACK";

    // The rackspace stops playing first, and then the lookup, with its reference to the port, is
    // given up.
    rack.activate (false);
    MIDIMessageSender::setOutputLookup (nullptr);
}

// The transport runs fast so that many beats fall into a short run. Counted are allocations,
// wake-ups and locks while the beats are queued; the callbacks themselves are awaited and checked
// afterwards.
TEST (AudioThread, BeatsOfARunningTransportNeitherAllocateNorSignalAnEventOnTheAudioThread)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    // The background rackspace advances the play head and reports every beat to the
    // current rackspace, the global rackspace and the gig script, with the metronome on.
    // The current rackspace and the gig script listen to the beats; the global one not.
    kvtest::EngineTestEnvironment env (48000.0, 256);
    auto& gig = *env.gig;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);
    auto* current = gig.getRackspace (gig.addNewRackspace ("Current", false));
    GigScript gigScript;
    env.attachGigParts (nullptr, &gigScript);
    gig.setMetronomeActive (true);

    // The callbacks are switched on by setting their fields directly, so no script has to be
    // compiled. What would have been called appears as lines in the environment's journal, which
    // the end of the test reads.
    for (auto* owner : std::initializer_list<KVScriptManager*> { &current->getScriptOwner(), &gigScript })
    {
        owner->beatChangedCallback = 2;
        owner->timelineCallback = 3;
        owner->setTimeline (true, {});
    }

    {
        // Tempo and transport belong to the audio callback while it runs, so they change under its
        // lock. The derived values are recomputed after bpm is set and before the transport
        // starts, so the first block already advances at the new tempo.
        const juce::ScopedLock sl (gig.getContext().getAudioCallbackLock());
        gig.playHead.bpm = 480.0;
        gig.playHead.updateTempoDerivedValues();
        gig.playHead.startTransport();
    }

    for (int i = 0; i < 20; ++i)
        env.process (256);

    // No extra rackspace is named here: the current one is in the gig's list, and the helper adds
    // the background and global ones itself.
    allowJuceProcessingLocks (&gig);
    countInsideTheCallback (env);
    // Taken after the warm-up, so the difference checked below covers the counted blocks: 1000 *
    // 256 = 256000 samples.
    const auto samplesBefore = env.device().getSamplesProcessed();

    for (int block = 0; block < 1000; ++block)
        ASSERT_TRUE (env.process (256));

    env.device().callbackObserver = nullptr;

    // About 42 beats went by (5.3 s at 480 BPM), each queued for both listeners.
    EXPECT_GT (env.device().getSamplesProcessed() - samplesBefore, 200000);
    // 480 BPM are 8 beats a second, and 5.33 s give about 42.7 beats, a little more with the
    // warm-up. This proves that the transport really ran.
    EXPECT_GT (gig.playHead.getPpqPosition(), 40.0);
    EXPECT_EQ (kvtest::countedAllocations.load(), 0);

    // Handing the beats over wakes the beat thread without an event: an event would
    // lock a mutex the waiting thread holds.
    EXPECT_EQ (kvtest::countedWakeUps.load(), 0) << "a waitable event or thread notify on the audio thread";
    expectNoLockOrWaitOfOurs();

    // The beats are handled on another thread; the journal is complete enough to read only after
    // the queue has been worked off.
    ASSERT_TRUE (gig.waitForBeatCallbacks (5000));
    const auto journal = env.journal.getQueued();
    // Two listeners with two callbacks each make four lines per beat, over at least 40 beats.
    EXPECT_GT (journal.size(), 4 * 40);
    EXPECT_TRUE (journal.contains ("Current: $beatchanged 5 1"));
    EXPECT_TRUE (journal.contains ("Gig: $timeline 5 1"));

    // The gig script is a local that is destroyed before the environment, so the environment has
    // to let go of it first.
    env.attachGigParts (nullptr, nullptr);
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
    gig.deleteBackgroundRackspace();
}

// Switches are made between blocks on the test's thread; what is counted is how the callback takes
// them up, plays the next rackspace and fades the one left.
TEST (AudioThread, SwitchesAndTheirFadesTakeNoLockOfOursOnTheAudioThread)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    // Two rackspaces of a synthesiser into an equaliser, held notes in both; the
    // performer switches back and forth between them and between the variations of
    // one while the fade-out of the rackspace left keeps playing.
    kvtest::EngineTestEnvironment env (48000.0, 256);
    auto& gig = *env.gig;
    gig.recreateBackgroundRackspace();
    gig.recreateGlobalRackspace (-1);

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, "/usr/lib/vst/3BandEQ-vst.so");
    vst.findAllTypesForFile (found, "/usr/lib/vst/Kars-vst.so");
    ASSERT_EQ (found.size(), 2);

    std::vector<MIDIMessageReceiver*> omniInputs;

    for (auto* name : { "A", "B" })
    {
        // The rackspaces belong to the gig, so the references stay good until the gig deletes them
        // at the end.
        auto& rack = *gig.getRackspace (gig.addNewRackspace (name, true));
        const auto eq = (juce::uint32) rack.addPlugin (*found[0]);
        const auto synth = (juce::uint32) rack.addPlugin (*found[1]);
        ASSERT_GT (eq, 0u);
        ASSERT_GT (synth, 0u);

        for (int c = 0; c < 2; ++c)
        {
            rack.addConnection (synth, c, eq, c);
            rack.addConnection (eq, c, rack.getState().getAudioOutputNodeId(), c);
        }

        rack.addConnection (rack.getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, synth, RackSpace::midiChannelIndex);
        // Gives each rackspace a variation at index 1, which the switching loop below asks for.
        rack.variations().addVariation ("Second");

        auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId()));
        ASSERT_NE (omni, nullptr);
        omniInputs.push_back (omni);
    }

    // Rackspace 0 has to be the current one before the loop, which works out its targets from the
    // current index.
    ASSERT_TRUE (gig.switchToRackspace (0, 0, false, nullptr));

    for (int i = 0; i < 20; ++i)
        env.process (256);

    allowJuceProcessingLocks (&gig);
    countInsideTheCallback (env);
    int fades = 0;

    for (int step = 0; step < 40; ++step)
    {
        // A note into each rackspace while it is the current one, so the one left fades.
        omniInputs[(size_t) gig.getCurrentRackspaceIndex()]->getCollector()
            .addMessageToQueue (juce::MidiMessage::noteOn (1, 48 + step % 24, (juce::uint8) 100));

        // Four blocks let the new note sound, so the rackspace has something to fade when it is
        // left.
        for (int block = 0; block < 4; ++block)
            ASSERT_TRUE (env.process (256));

        // Every fourth step stays in the rackspace and picks a variation: step 3 asks for
        // variation 1, step 7 for variation 0. The other 30 of the 40 steps change to the other
        // rackspace, since 1 - index swaps 0 and 1.
        if (step % 4 == 3)
            ASSERT_TRUE (gig.switchToRackspace (gig.getCurrentRackspaceIndex(), step % 8 == 3 ? 1 : 0, false, nullptr));
        else
            ASSERT_TRUE (gig.switchToRackspace (1 - gig.getCurrentRackspaceIndex(), -1, false, nullptr));

        // Both rackspaces are asked because the one just left is not remembered; after a change of
        // variation there may be none fading.
        for (int i = 0; i < 2; ++i)
            if (auto* left = gig.getRackspace (i); left->getPlayback().isFading())
            {
                ++fades;
                // The fade's timer, ticked here as its message-thread callback would be.
                for (int block = 0; block < 6; ++block)
                {
                    // The block is played before the tick, so the callback renders the fade at
                    // each stage while it is being counted.
                    ASSERT_TRUE (env.process (256));
                    left->getPlayback().tickFadeOut();
                }
            }
    }

    // A rackspace left with a fade of no time rests once it is silent, and is taken
    // back during its rest.
    auto* left = gig.getRackspace (gig.getCurrentRackspaceIndex());
    // Set on the current rackspace before it is left, so that the next switch finds the zero fade
    // time.
    left->getSettings().maxDeactivationTime = 0.0f;
    ASSERT_TRUE (gig.switchToRackspace (1 - gig.getCurrentRackspaceIndex(), -1, false, nullptr));

    // Eight blocks give the rackspace time to go silent and enter its rest, which the next check
    // requires. The switch after it then covers the way back from rest.
    for (int block = 0; block < 8; ++block)
        ASSERT_TRUE (env.process (256));

    EXPECT_TRUE (left->getPlayback().isRestingAfterFade());
    ASSERT_TRUE (gig.switchToRackspace (1 - gig.getCurrentRackspaceIndex(), -1, false, nullptr));

    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE (env.process (256));

    env.device().callbackObserver = nullptr;

    // At most 30 steps change the rackspace; more than 10 seen fading is enough to show that the
    // fade path was really part of the counted blocks.
    EXPECT_GT (fades, 10) << "the rackspaces left faded out while the next one played";
    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    EXPECT_EQ (kvtest::countedWakeUps.load(), 0);
    expectNoLockOrWaitOfOurs();

    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
    gig.deleteBackgroundRackspace();
}

// Unloading and loading replace blocks in graphs that the device is playing. The test alternates
// such changes on its own thread with counted blocks and looks at what the callback pays for them.
TEST (AudioThread, PredictiveStepsAndALoadOfTheCurrentRackspaceTakeNoLockOfOursOnTheAudioThread)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    // Four rackspaces of an equaliser with predictive loading keeping one loaded: the
    // steps unload the others while the current one plays; a switch to an unloaded one
    // plays its placeholders until the message thread has loaded its plug-in.
    kvtest::EngineTestEnvironment env (48000.0, 256);
    auto& gig = *env.gig;
    // Both options are set before the rackspaces are created, so the gig works under predictive
    // loading from the start.
    env.options.setValue (OptionKeys::dynamicLoading, true);
    env.options.setValue (OptionKeys::dynamicMaxRackspaces, 1);
    gig.recreateBackgroundRackspace();

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, "/usr/lib/vst/3BandEQ-vst.so");
    ASSERT_EQ (found.size(), 1);

    for (int i = 0; i < 4; ++i)
    {
        auto& rack = *gig.getRackspace (gig.addNewRackspace ("P" + juce::String (i), true));
        const auto eq = (juce::uint32) rack.addPlugin (*found[0]);
        ASSERT_GT (eq, 0u);

        for (int c = 0; c < 2; ++c)
        {
            rack.addConnection (rack.getState().getAudioInputNodeId(), c, eq, c);
            rack.addConnection (eq, c, rack.getState().getAudioOutputNodeId(), c);
        }
    }

    ASSERT_TRUE (gig.switchToRackspace (0, 0, false, nullptr));

    for (int i = 0; i < 20; ++i)
        env.process (256);

    // The observer goes in before the allowed list is filled. That order works here because no
    // block is played until playBetweenSteps has built the list.
    countInsideTheCallback (env);

    // Every step changes graphs; the blocks of the device play between them, the
    // processing locks of the blocks there are now allowed before each.
    auto playBetweenSteps = [&]
    {
        // The list is rebuilt before each group of blocks: a plug-in that was loaded or replaced
        // by a placeholder is a new processor whose lock has a new address.
        allowJuceProcessingLocks (&gig);

        for (int block = 0; block < 8; ++block)
            ASSERT_TRUE (env.process (256));
    };

    for (int step = 0; step < 4; ++step)
    {
        gig.updatePredictiveLoading();
        playBetweenSteps();
    }

    // If rackspace 3 were still loaded, the switch would not meet the placeholders that this part
    // is about, so the test stops here in that case.
    ASSERT_EQ (gig.getRackspace (3)->loading().getLoadState(), RackSpaceLoading::unloaded);
    ASSERT_TRUE (gig.switchToRackspace (3, -1, false, nullptr));

    // Loading finishes on the message thread, which is this one, so the loop has to run the
    // dispatcher itself. It does so in slices of 10 ms, at most 200 of them, and plays counted
    // blocks between the slices while the plug-in is being loaded.
    for (int round = 0; round < 200 && gig.getRackspace (3)->loading().getLoadState() != RackSpaceLoading::loaded; ++round)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        playBetweenSteps();
    }

    // Tells a finished load from a loop that ran out of rounds.
    ASSERT_EQ (gig.getRackspace (3)->loading().getLoadState(), RackSpaceLoading::loaded);
    // One more group of blocks with the plug-in in place of its placeholder.
    playBetweenSteps();

    env.device().callbackObserver = nullptr;

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    EXPECT_EQ (kvtest::countedWakeUps.load(), 0);
    expectNoLockOrWaitOfOurs();

    gig.deleteAllRackspaces (true);
    gig.deleteBackgroundRackspace();
}

namespace
{
    /** A plug-in that moves its own parameters while it plays, as one automating itself
        or following its own MIDI does: every block it reports a burst of changes to
        parameter 0, one to parameter 1 (which nobody listens to) and, every 100th block,
        a gesture and a change of the whole processor. */
    struct SelfAutomatingProcessor : kvtest::QuietProcessor<juce::AudioProcessor>
    {
        // The processor has a stereo output and no input bus. addParameter takes ownership of the
        // two parameters, whose index is the number in their names.
        SelfAutomatingProcessor()
            : kvtest::QuietProcessor<juce::AudioProcessor> (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo()))
        {
            for (int i = 0; i < 2; ++i)
                addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P" + juce::String (i),
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        }

        const juce::String getName() const override   { return "Self-automating"; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // The processor makes no sound; without this the buffer would carry on whatever the
            // graph left in it.
            buffer.clear();
            auto& parameters = getParameters();

            // Values count up in thousandths and wrap: report 1 is 0.001, report 999 is 0.999 and
            // report 1000 is 0. Neighbouring reports therefore differ, which lets a test recognise
            // each one and check the order.
            for (int i = 0; i < burst; ++i)
                parameters[0]->setValueNotifyingHost ((float) (++reported % 1000) / 1000.0f);

            parameters[1]->setValueNotifyingHost (0.5f);

            // The mark is looked at from inside the processor, where the callback hub must already
            // have set it. Relaxed order is enough for a plain tally that is read after the blocks
            // have been played.
            if (! AudioThreadMark::isAudioThread())
                unmarkedBlocks.fetch_add (1, std::memory_order_relaxed);

            // The gesture and the change of the whole processor come with blocks 100, 200 and so
            // on, so they are rare next to the value reports but still occur in the longer runs.
            if (++blocks % 100 == 0)
            {
                parameters[0]->beginChangeGesture();
                parameters[0]->endChangeGesture();
                updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
            }
        }

        // Changes of parameter 0 per block. It is a plain int that processBlock reads, so tests
        // change it before the rackspace is activated.
        int burst = 8;
        std::atomic<int> reported { 0 };
        std::atomic<int> unmarkedBlocks { 0 };   // blocks played outside the audio-thread mark
        // Used by processBlock alone, so it needs no synchronisation.
        int blocks = 0;
    };

    // Appends to an unprotected vector, so the values must be delivered on the thread that later
    // reads them; the test does this by calling deliverPendingChanges itself.
    struct ValueFollower : PluginParamListenerCallback
    {
        void pluginParameterChanged (float v) override   { values.push_back (v); }
        std::vector<float> values;
    };
}

// The plug-in's reports go into the listener's queue inside the callback and come out when the
// test asks for them. The counts cover the first half, the list of values the second.
TEST (AudioThread, ParameterReportsOfAPlugInAllocateNothingAndAllArriveInOrder)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Reports");
    auto* node = rack.addProcessorNode (std::make_unique<SelfAutomatingProcessor>());
    ASSERT_NE (node, nullptr);
    auto& plugin = *dynamic_cast<SelfAutomatingProcessor*> (node->getProcessor());
    const auto id = node->nodeID.uid;
    for (int c = 0; c < 2; ++c)
        rack.addConnection (id, c, rack.getState().getAudioOutputNodeId(), c);

    // A queue deep enough for the bursts between two deliveries: every change arrives.
    PluginParamListener listener (nullptr, (int) id, &plugin, 1 << 14);
    ValueFollower follower;
    listener.addCallback (&follower, 0);
    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);
    // Empties the queue of the warm-up's reports and then forgets them, so the first value
    // collected afterwards is report number reportedBefore + 1.
    listener.deliverPendingChanges();
    follower.values.clear();
    const int reportedBefore = plugin.reported.load();

    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);

    for (int block = 0; block < 1000; ++block)
    {
        ASSERT_TRUE (env.process (256));
        // Delivers after blocks 199, 399, 599, 799 and 999, between callbacks, so the follower's
        // growing vector is not counted.
        if (block % 200 == 199)
            listener.deliverPendingChanges();
    }

    env.device().callbackObserver = nullptr;
    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    // 1000 blocks of 8 reports are 8000. The exact number also shows that each call of process
    // played the plug-in once.
    ASSERT_EQ (plugin.reported.load() - reportedBefore, 1000 * plugin.burst) << "the plug-in played every block";

    listener.deliverPendingChanges();
    EXPECT_EQ (listener.getNumDroppedChanges(), 0);

    // Each reported value once and in order; a change of the whole processor adds one
    // read of the bound parameter, which repeats the value last reported.
    std::vector<float> reports;
    // Drops a value equal to the one before it. Two real reports in a row differ, so this removes
    // the repeated reads and nothing else: 0.1, 0.1, 0.101 becomes 0.1, 0.101.
    for (float v : follower.values)
        if (reports.empty() || v != reports.back())
            reports.push_back (v);
    ASSERT_EQ ((int) reports.size(), plugin.reported.load() - reportedBefore);
    // Each value is worked out again from its position. With 160 reports before counting, i = 0
    // expects 0.161 and i = 839 expects 0, where the counter reaches 1000 and wraps.
    for (size_t i = 0; i < reports.size(); ++i)
        ASSERT_FLOAT_EQ (reports[i], (float) ((reportedBefore + (int) i + 1) % 1000) / 1000.0f) << i;

}

// The same plug-in reports to a script callback here. The test checks that the callback side costs
// the audio thread nothing and that the script's printed lines match the reports one for one.
TEST (AudioThread, ParameterReportsToARackspaceScriptAllocateNothingAndRunTheCallbackInOrder)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    kvtest::ScriptLogCapture log;
    GlobalRackspace global (env.context());
    RackSpace& rack = *env.gig->getRackspace (env.gig->addNewRackspace ("Scripted reports", false));

    auto* node = rack.addProcessorNode (std::make_unique<SelfAutomatingProcessor>());
    ASSERT_NE (node, nullptr);
    auto& plugin = *dynamic_cast<SelfAutomatingProcessor*> (node->getProcessor());
    // One change of parameter 0 per block, so that one printed line stands for one block.
    plugin.burst = 1;
    const auto id = node->nodeID.uid;
    for (int c = 0; c < 2; ++c)
        rack.addConnection (id, c, rack.getState().getAudioOutputNodeId(), c);
    // The handle has to exist and be enabled for scripts before compiling, because the script
    // names the block as auto.
    ASSERT_TRUE (rack.blockNames().setNodeHandleName (id, "auto"));
    rack.blockNames().setNodeKVScriptEnabled (id, true);

    // The script gets the reports of both parameters and prints those of parameter 0 with three
    // decimals, which is exact for values in thousandths.
    const auto result = kvtest::compileRackspaceScript (rack, "var auto : PluginBlock\n"
                                                              "On ParameterValueChanged(n : Integer, v : Double) From auto\n"
                                                              "  If n == 0 Then Print(\"p \" + DoubleToString(v, 3)) End\n"
                                                              "End\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // Compiling the script must have registered a listener on this plug-in; otherwise the loops
    // below would just wait for their deadlines.
    ASSERT_TRUE (rack.getScriptOwner().hasScriptParameterListener (&plugin));
    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);
    const auto drainScript = [] { kvtest::drainScriptCallbacks(); };
    const int reportedBefore = plugin.reported.load();

    // The warm-up's reports reach the script first (a loaded machine may take a while).
    const auto warmUpDeadline = juce::Time::getMillisecondCounter() + 20000;
    // Each report gives one printed line, so the warm-up is through when there are as many lines
    // as reports. Clearing the log earlier would let late lines slip in among the counted ones.
    while (log.getLines().size() < reportedBefore && juce::Time::getMillisecondCounter() < warmUpDeadline)
    {
        env.deliverMessages();
        drainScript();
    }
    log.clear();

    // Two reports a block (parameters 0 and 1): 300 blocks stay well inside the queue.
    allowJuceProcessingLocks (env.gig.get(), { &global });
    countInsideTheCallback (env);

    for (int block = 0; block < 300; ++block)
        ASSERT_TRUE (env.process (256));

    env.device().callbackObserver = nullptr;
    EXPECT_EQ (kvtest::countedAllocations.load(), 0) << "a parameter report queues no script job on the audio thread";
    expectNoLockOrWaitOfOurs();
    // One report per block; the expected list below relies on exactly 300 of them.
    ASSERT_EQ (plugin.reported.load() - reportedBefore, 300);

    // The message thread delivers them; the script prints each value of parameter 0 in order.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // The loop ends at 300 lines or after 20 seconds; a timeout shows itself in the comparison
    // that follows.
    while (log.getLines().size() < 300 && juce::Time::getMillisecondCounter() < deadline)
    {
        env.deliverMessages();
        drainScript();
    }

    juce::StringArray expected;
    // With 20 reports before counting, the list runs from "p 0.021" to "p 0.320". Comparing whole
    // lists catches a lost, repeated or swapped line alike.
    for (int i = 1; i <= 300; ++i)
        expected.add ("p " + juce::String ((double) ((reportedBefore + i) % 1000) / 1000.0, 3));
    EXPECT_EQ (log.getLines(), expected) << log.getLines().joinIntoString ("|").substring (0, 300);

    // The script stops before its rackspace is deleted, so no callback runs into blocks that are
    // going away.
    rack.getScriptOwner().stopScript (true);
    env.gig->deleteAllRackspaces (true);
}

// Two sources of OSC run inside the callback: echoes of a plug-in's own parameter changes and a
// MIDI Out block that sends its notes as OSC. Both must leave from other threads, and the test's
// client checks that they do arrive.
TEST (AudioThread, OSCFeedbackAndAnOSCMidiOutBlockNeitherSendNorAllocateOnTheAudioThread)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    kvtest::OSCTestPeer client;
    kvtest::OSCTestPeer probe;
    env.options.setValue (OptionKeys::OSCEnabled, true);
    // The probe serves to find a port number; the server is told to listen on the one after it, so
    // it does not collide with the probe's own socket.
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, probe.getPort() + 1);
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    // The settings are applied after all four options have been written, so the server starts with
    // the complete set.
    OSCServer::getInstance (env.context())->applySettings();

    {
        // The rackspace lives in an inner scope so that it is gone before the OSC server instance
        // is deleted below.
        RackSpace rack (env.context(), "OSC on the audio thread");

        // A plug-in that moves its parameters while it plays, echoed under its handle.
        auto* node = rack.addProcessorNode (std::make_unique<SelfAutomatingProcessor>());
        ASSERT_NE (node, nullptr);
        auto& plugin = *dynamic_cast<SelfAutomatingProcessor*> (node->getProcessor());
        plugin.burst = 1;
        const auto id = node->nodeID.uid;
        for (int c = 0; c < 2; ++c)
            rack.addConnection (id, c, rack.getState().getAudioOutputNodeId(), c);
        ASSERT_TRUE (rack.blockNames().setNodeHandleName (id, "synth"));
        // The name given here becomes the first part of the echo's address, which the check below
        // looks for as /synth/SetParam.
        rack.blockNames().setNodeOSCEnabled (id, "synth", true);

        // MIDI from the omni input through a MIDI Out block that sends OSC to the client.
        auto* outNode = rack.addProcessorNode (std::make_unique<MIDIMessageSender> ("OSC"));
        ASSERT_NE (outNode, nullptr);
        auto& out = *dynamic_cast<MIDIMessageSender*> (outNode->getProcessor());
        out.setOSCHostAndPort ("127.0.0.1", client.getPort());
        rack.addConnection (rack.getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, outNode->nodeID.uid, RackSpace::midiChannelIndex);
        rack.activate (true);

        auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId()));
        ASSERT_NE (omni, nullptr);

        for (int i = 0; i < 20; ++i)
            env.process (256);
        // Takes the warm-up's echoes out of the socket and discards them, so they are not taken
        // for results of the counted blocks.
        client.receiveAll (300);
        // The counters run on from the start of the server, so the test compares them before and
        // after instead of expecting zero.
        const auto before = OSCServer::getInstance (env.context())->getCounters();

        allowJuceProcessingLocks (env.gig.get(), { &rack });
        countInsideTheCallback (env);

        // The client reads as it goes: hundreds of echoes at once would overflow its socket.
        std::vector<juce::OSCMessage> received;
        auto readClient = [&] (int quietMs) { for (auto& m : client.receiveAll (quietMs)) received.push_back (std::move (m)); };

        for (int block = 0; block < 200; ++block)
        {
            // Four notes, 60 to 63, start at blocks 0, 50, 100 and 150, and each ends 25 blocks
            // later.
            if (block % 50 == 0)
                omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 60 + block / 50, (juce::uint8) 100));
            if (block % 50 == 25)
                omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOff (1, 60 + block / 50));
            ASSERT_TRUE (env.process (256));
            if (block % 20 == 19)
                readClient (2);   // lets the sender threads keep up, as real time would
        }

        env.device().callbackObserver = nullptr;
        EXPECT_EQ (kvtest::countedAllocations.load(), 0);
        expectNoLockOrWaitOfOurs();
        // This tally is not reset after the warm-up, so the mark must have been set during those
        // blocks as well.
        EXPECT_EQ (plugin.unmarkedBlocks.load(), 0) << "the callback hub marks the audio thread for the socket layer";

        const auto after = OSCServer::getInstance (env.context())->getCounters();
        EXPECT_EQ (after.refusedOnAudioThread, before.refusedOnAudioThread) << "nothing tried to send on the audio thread";

        // Both left, from the sender threads: the echoes and the notes in their order.
        int echoes = 0;
        juce::StringArray notes;
        // A last, longer read for what the sender threads still had to deliver, made before the
        // messages are sorted.
        readClient (500);
        for (auto& m : received)
        {
            const auto address = m.getAddressPattern().toString();
            echoes += address == "/synth/SetParam" ? 1 : 0;
            // Number and types of the arguments are checked before they are read as integers. The
            // first is the MIDI status byte, the second the note number.
            if (address == "/MidiOut/Midi" && m.size() == 3 && m[0].isInt32() && m[1].isInt32())
                notes.add (juce::String (m[0].getInt32()) + " " + juce::String (m[1].getInt32()));
        }
        // A lower limit and not an exact number: parameter 0 alone is reported 200 times in the
        // counted blocks.
        EXPECT_GT (echoes, 100) << "the echoes left from the OSC sender";
        // 144 is a note-on and 128 a note-off, both on channel 1. Comparing the joined text checks
        // the order as well as the content.
        EXPECT_EQ (notes.joinIntoString ("|"), "144 60|128 60|144 61|128 61|144 62|128 62|144 63|128 63");
        rack.activate (false);
    }

    OSCServer::deleteInstance();
}

// The counter itself: every kind of lock and sleep a thread of ours could take on the
// audio thread is seen, so a "none" above means none.
TEST (AudioThread, TheLockCounterSeesEveryKindOfLockAndWait)
{
    if (! kvtest::locksCanBeCounted)
        GTEST_SKIP() << "locks are not counted under a sanitizer";

    // One way of locking or sleeping, with the smallest number of locks and waits that the counter
    // has to see for it.
    struct Case
    {
        const char* what;
        std::function<void()> take;
        int locks, waits;
    };

    std::mutex mutex;
    std::timed_mutex timedMutex;
    std::shared_mutex sharedMutex;
    juce::CriticalSection criticalSection;
    juce::WaitableEvent event;
    std::condition_variable condition;
    sem_t semaphore;
    // Starts at zero and is not posted by anyone, so the timed wait below is certain to sleep.
    sem_init (&semaphore, 0, 0);
    int word = 0;

    // sem_timedwait takes an absolute point in time, not a duration. The nanoseconds must stay
    // below one second: 999500000 + 1000000 gives 1000500000, which becomes 500000 in the next
    // second.
    const auto deadlineIn1ms = []
    {
        timespec t {};
        clock_gettime (CLOCK_REALTIME, &t);
        t.tv_nsec += 1000000;
        if (t.tv_nsec >= 1000000000) { t.tv_nsec -= 1000000000; ++t.tv_sec; }
        return t;
    };

    // Nobody contends for these locks and nobody signals the event, the condition or the
    // semaphore, so locks succeed at once and waits end by their 1 ms timeout.
    const std::vector<Case> cases {
        { "std::mutex", [&] { const std::lock_guard<std::mutex> l (mutex); }, 1, 0 },
        { "juce::CriticalSection", [&] { const juce::ScopedLock l (criticalSection); }, 1, 0 },
        { "std::timed_mutex with a timeout", [&] { if (timedMutex.try_lock_for (std::chrono::milliseconds (1))) timedMutex.unlock(); }, 1, 0 },
        { "std::shared_mutex shared", [&] { const std::shared_lock<std::shared_mutex> l (sharedMutex); }, 1, 0 },
        { "std::shared_mutex exclusive", [&] { const std::unique_lock<std::shared_mutex> l (sharedMutex); }, 1, 0 },
        { "a condition waited on for 1 ms", [&] { std::unique_lock<std::mutex> l (mutex); condition.wait_for (l, std::chrono::milliseconds (1)); }, 1, 1 },
        { "a juce::WaitableEvent waited on for 1 ms", [&] { event.wait (1); }, 1, 1 },
        { "a semaphore waited on for 1 ms", [&] { const auto t = deadlineIn1ms(); sem_timedwait (&semaphore, &t); }, 0, 1 },
        { "a futex waited on for 1 ms, as libstdc++'s atomic waits sleep", [&]
          {
              // The futex word holds 0 and 0 is the expected value, so the call really sleeps;
              // with a different value it would return at once. The timeout of this operation is
              // relative.
              const timespec t { 0, 1000000 };
              ::syscall (SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, &t, nullptr, 0);
          }, 0, 1 },
    };

    for (const auto& c : cases)
    {
        kvtest::lockCounts.reset();
        kvtest::allowedLocks.clear();
        // The flag is up for the call of take alone, so locks taken by the test framework while it
        // reports do not enter the counts.
        kvtest::countLocksOnThisThread = true;
        c.take();
        kvtest::countLocksOnThisThread = false;

        // A wait that slept may have locked its own word more than once.
        EXPECT_GE (kvtest::lockCounts.locks.load(), c.locks) << c.what;
        // Where no lock is expected the limit is 0, so a semaphore or futex wait must not be
        // mistaken for a mutex. Elsewhere up to 3 are accepted, for repeated locking or waking.
        EXPECT_LE (kvtest::lockCounts.locks.load(), c.locks == 0 ? 0 : 3) << c.what;
        EXPECT_GE (kvtest::lockCounts.waits.load(), c.waits) << c.what;
        EXPECT_LE (kvtest::lockCounts.waits.load(), c.waits == 0 ? 0 : 3) << c.what;
    }

    // An allowed address is counted apart.
    kvtest::lockCounts.reset();
    // The address of the lock object itself is allowed, in the same way as the processing locks
    // are allowed in the tests above.
    kvtest::allowedLocks.add (&criticalSection);
    kvtest::countLocksOnThisThread = true;
    { const juce::ScopedLock l (criticalSection); }
    kvtest::countLocksOnThisThread = false;
    EXPECT_EQ (kvtest::lockCounts.locks.load(), 0);
    EXPECT_EQ (kvtest::lockCounts.allowedLocks.load(), 1);
    // Leaves no address of this test's locals in the shared list.
    kvtest::allowedLocks.clear();
    sem_destroy (&semaphore);
}

// Parameters move between the blocks, so that the smoothing, muting and re-routing they set off
// run inside the counted callbacks. A placeholder for a plug-in that cannot be loaded carries one
// of the signals.
TEST (AudioThread, TheUtilityBlocksRampMuteSoloAndPassThroughWithoutAllocatingOrLocking)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    // Eleven steps from -0.1 up to about 0.08; channel 1 is shifted by three samples, which makes
    // the two inputs differ.
    env.device().inputGenerator = [] (int c, float* data, int n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = 0.2f * (float) ((i + 3 * c) % 11) / 11.0f - 0.1f;
    };

    RackSpace rack (env.context(), "Utility");
    const auto mono = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
    const auto panner = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Gain and Balance Control (mono to stereo)"));
    const auto stereo = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    const auto mixer = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Audio Mixer (8ch)"));
    const auto comment = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Comment"));
    ASSERT_GT (mono, 0u);
    ASSERT_GT (panner, 0u);
    ASSERT_GT (stereo, 0u);
    ASSERT_GT (mixer, 0u);
    ASSERT_GT (comment, 0u);

    juce::PluginDescription gone;
    gone.name = "Gone";
    gone.pluginFormatName = "VST";
    gone.fileOrIdentifier = "/nonexistent/Gone.so";
    gone.numInputChannels = 2;
    gone.numOutputChannels = 2;
    // The description names a file that does not exist, so the block stays a placeholder with the
    // two inputs and outputs stated above.
    auto* placeholder = rack.addProcessorNode (std::make_unique<ChameleonAudioProcessor> (gone, false));
    ASSERT_NE (placeholder, nullptr);
    const auto stand = placeholder->nodeID.uid;

    // A mono input bus on the mixer's second strip: the pan law and the widened strip.
    {
        auto layout = rack.getProcessorForNode (mixer)->getBusesLayout();
        // Bus index 1 is the second strip. The layout changes before the cables are made, because
        // channel numbers count through the buses in order and would mean something else
        // afterwards.
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
        ASSERT_TRUE (rack.setPluginBusesLayout (mixer, layout));
    }

    rack.addConnection (rack.getState().getAudioInputNodeId(), 0, mono, 0);
    rack.addConnection (rack.getState().getAudioInputNodeId(), 1, panner, 0);
    rack.addConnection (mono, 0, mixer, 0);
    rack.addConnection (panner, 0, mixer, 1);
    rack.addConnection (panner, 1, stereo, 0);
    rack.addConnection (rack.getState().getAudioInputNodeId(), 0, stereo, 1);
    rack.addConnection (stereo, 0, mixer, 2);
    rack.addConnection (stereo, 1, mixer, 3);
    // One input channel goes through the placeholder, whose two outputs both feed the mixer.
    rack.addConnection (rack.getState().getAudioInputNodeId(), 1, stand, 0);
    rack.addConnection (stand, 0, mixer, 4);
    rack.addConnection (stand, 1, mixer, 5);

    for (int c = 0; c < 2; ++c)
        rack.addConnection (mixer, c, rack.getState().getAudioOutputNodeId(), c);

    rack.activate (true);

    for (int i = 0; i < 20; ++i)
        env.process (256);

    auto* mixerBlock = rack.getProcessorForNode (mixer);
    auto* stereoBlock = rack.getProcessorForNode (stereo);
    auto* monoBlock = rack.getProcessorForNode (mono);
    ASSERT_NE (mixerBlock, nullptr);

    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);
    float loudest = 0.0f;

    // Between blocks, as widgets and OSC do: volumes, balances, solo, mute and outputs
    // move, so the blocks ramp, pan and re-route inside the counted callbacks.
    for (int block = 0; block < 600; ++block)
    {
        const float phase = (float) (block % 40) / 40.0f;
        // Stays on a mixer parameter for 7 blocks and then takes the next: block 13 moves
        // parameter 1, block 196 is back at parameter 0. The 28 parameters are gone through about
        // three times, while phase climbs from 0 to 0.975 every 40 blocks.
        mixerBlock->getParameters()[(block / 7) % 28]->setValueNotifyingHost (phase);
        // Parameters 0 and 1 take turns from block to block and run against the mixer's movement,
        // falling as phase rises.
        stereoBlock->getParameters()[block % 2 == 0 ? 0 : 1]->setValueNotifyingHost (1.0f - phase);
        // Switches parameter 1 between its two ends every 30 blocks, which gives sudden changes
        // next to the gradual ones.
        monoBlock->getParameters()[1]->setValueNotifyingHost (block % 60 < 30 ? 0.0f : 1.0f);

        ASSERT_TRUE (env.process (256));
        loudest = juce::jmax (loudest, env.device().getLastOutput().getMagnitude (0, 256));
    }

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    // The limit is low because the input peaks at 0.1 and volumes, mutes and solos keep changing;
    // it just has to show that signal got through.
    EXPECT_GT (loudest, 0.001f);

    env.device().callbackObserver = nullptr;
}

// The bypass is asked for between blocks, silenced in the callback and completed on the message
// thread. The constrainer's own callback lock is left out of the allowed list, so taking it on the
// audio thread would fail the test.
TEST (AudioThread, TheConstrainersBypassSilencesOnTheAudioThreadAndEndsOnTheMessageThreadWithoutItsLock)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Constrained");
    const auto constrainer = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI Channel Constrainer"));
    const auto monitor = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI Monitor"));
    ASSERT_GT (constrainer, 0u);
    ASSERT_GT (monitor, 0u);

    const auto midi = RackSpace::midiChannelIndex;
    rack.addConnection (rack.getState().getOmniMidiInNodeId(), midi, constrainer, midi);
    rack.addConnection (constrainer, midi, monitor, midi);
    auto* block = rack.getProcessorForNode (constrainer);
    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId()));
    ASSERT_NE (omni, nullptr);
    rack.activate (true);

    // A note comes in with every block, so the constrainer has notes sounding at the moment it is
    // bypassed.
    auto play = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 48 + i % 24, (juce::uint8) 100));
            ASSERT_TRUE (env.process (256));
        }
    };
    play (50);

    // Every processing lock is allowed but the constrainer's own: nothing on the audio
    // thread takes it, neither around its block nor to finish the bypass.
    allowJuceProcessingLocks (env.gig.get());
    // The rackspace was not passed to the call above, which would have allowed the constrainer's
    // lock too. Its locks are added by hand instead, after that call, since the call clears the
    // list.
    kvtest::allowedLocks.add (&rack.getPlayback().getGraphCallbackLock());
    rack.forEachGraphNode ([block] (RackSpace::Node* node)
    {
        if (node->getProcessor() != block)
            kvtest::allowedLocks.add (&node->getProcessor()->getCallbackLock());
    });

    // Requested before counting starts, so the work this call does on the test's thread is not in
    // the counts; the 20 blocks that follow are the ones that react to it.
    rack.setPluginBypassed (constrainer, true);
    countInsideTheCallback (env);
    play (20);
    env.device().callbackObserver = nullptr;

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    // Runs the message loop until the rackspace reports the bypass; the counted blocks above ran
    // without it.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return rack.isPluginBypassed (constrainer); }))
        << "the message thread finishes the bypass";
}

// The block bypassed here is the MIDI input itself, through which the test's notes arrive. Besides
// its lock, posting a message from the callback is ruled out as well.
TEST (AudioThread, TheMidiInBlocksBypassEndsOnTheMessageThreadWithoutItsLockOrAPost)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Keys In");
    const auto monitor = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI Monitor"));
    ASSERT_GT (monitor, 0u);

    const auto midi = RackSpace::midiChannelIndex;
    const auto omniId = rack.getState().getOmniMidiInNodeId();
    rack.addConnection (omniId, midi, monitor, midi);
    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (omniId));
    ASSERT_NE (omni, nullptr);
    rack.activate (true);

    auto play = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            omni->getCollector().addMessageToQueue (juce::MidiMessage::noteOn (1, 48 + i % 24, (juce::uint8) 100));
            ASSERT_TRUE (env.process (256));
        }
    };
    play (50);

    // Every processing lock is allowed but the MIDI In block's own: nothing on the audio
    // thread takes it, and nothing is posted from there (a post takes the message
    // queue's lock), neither for its block nor to end the bypass.
    allowJuceProcessingLocks (env.gig.get());
    kvtest::allowedLocks.add (&rack.getPlayback().getGraphCallbackLock());
    rack.forEachGraphNode ([omni] (RackSpace::Node* node)
    {
        // The one processor whose callback lock stays forbidden is the MIDI In block.
        if (node->getProcessor() != omni)
            kvtest::allowedLocks.add (&node->getProcessor()->getCallbackLock());
    });

    // As in the test above, the request is made before counting and its effect falls into the
    // counted blocks.
    rack.setPluginBypassed (omniId, true);
    countInsideTheCallback (env);
    play (20);
    env.device().callbackObserver = nullptr;

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    EXPECT_EQ (kvtest::countedWakeUps.load(), 0);
    // Has to be checked before the message loop runs below, so that it describes the state the
    // audio thread alone has left behind.
    EXPECT_FALSE (omni->isSuspended()) << "the audio thread never suspends the block";
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return rack.isPluginBypassed (omniId); }))
        << "the message thread finishes the bypass";
}

// The four blocks are connected in a chain, so each handles what the one before it made of the
// traffic, and the monitor at the end shows that messages came through.
TEST (AudioThread, TheMidiUtilityBlocksFilterConstrainMonitorAndCountBeatsWithoutAllocatingOrLocking)
{
#if ! KV_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting does not work under a sanitizer";
#endif

    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Midi Utilities");
    const auto filter = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI Filter"));
    const auto constrainer = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI Channel Constrainer"));
    const auto actions = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("System Actions"));
    const auto monitor = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("MIDI Monitor"));
    ASSERT_GT (filter, 0u);
    ASSERT_GT (constrainer, 0u);
    ASSERT_GT (actions, 0u);
    ASSERT_GT (monitor, 0u);

    const auto midi = RackSpace::midiChannelIndex;
    rack.addConnection (rack.getState().getOmniMidiInNodeId(), midi, filter, midi);
    rack.addConnection (filter, midi, constrainer, midi);
    rack.addConnection (constrainer, midi, actions, midi);
    rack.addConnection (actions, midi, monitor, midi);

    auto* filterBlock = dynamic_cast<MidiFilterProcessor*> (rack.getProcessorForNode (filter));
    auto* constrainerBlock = rack.getProcessorForNode (constrainer);
    auto* actionsBlock = rack.getProcessorForNode (actions);
    auto* monitorBlock = rack.getProcessorForNode (monitor);
    ASSERT_NE (filterBlock, nullptr);

    // The pedal becomes pitch bend, notes become controller 7; the constrainer merges
    // every channel onto channel 2; four counted beats with their notes; the monitor's
    // editor lists everything.
    filterBlock->setRowChoice (MidiFilterProcessor::firstControllerRow + 64, MidiFilterProcessor::pitchbendRow + 1);
    filterBlock->setRowChoice (MidiFilterProcessor::notesRow, MidiFilterProcessor::firstControllerRow + 7 + 1);
    constrainerBlock->getParameters()[4]->setValueNotifyingHost (1.0f);
    // Sixteen channels spread over the range 0 to 1 in 15 steps, so 1/15 is the second one,
    // channel 2.
    constrainerBlock->getParameters()[1]->setValueNotifyingHost (1.0f / 15.0f);
    actionsBlock->getParameters()[23]->setValueNotifyingHost (1.0f);    // "BeatMode" on
    actionsBlock->getParameters()[26]->setValueNotifyingHost (1.0f);    // "MidiBeat"
    actionsBlock->getParameters()[79]->setValueNotifyingHost (1.0f);    // "DisplayBarBeat"
    // The caller owns the editor that JUCE creates here, hence the unique_ptr. It must be deleted
    // before the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> monitorEditor (monitorBlock->createEditorIfNeeded());
    auto* panel = dynamic_cast<MIDIMonitorProcessorEditor*> (monitorEditor.get());
    ASSERT_NE (panel, nullptr);

    rack.activate (true);
    // Sets the gig playing so that there are beats for the System Actions block to count.
    env.gig->setPlaying (true, false);

    auto* omni = dynamic_cast<MIDIMessageReceiver*> (rack.getProcessorForNode (rack.getState().getOmniMidiInNodeId()));
    ASSERT_NE (omni, nullptr);

    // One block of the traffic below, or of a silencing burst: the graph's MIDI buffers
    // grow to their working size once, before anything is counted.
    auto play = [&] (int block)
    {
        auto& collector = omni->getCollector();
        // The pedal goes round channels 1 to 3 with values from 0 to 127.
        collector.addMessageToQueue (juce::MidiMessage::controllerEvent (1 + block % 3, 64, block % 128));
        collector.addMessageToQueue (juce::MidiMessage::noteOn (3, 48 + block % 24, (juce::uint8) 100));
        // Pitch wheel values have 14 bits, up to 16383. The last block, 799, sends 15980, so a
        // longer run would need a smaller step.
        collector.addMessageToQueue (juce::MidiMessage::pitchWheel (1, block * 20));
        if (block % 50 == 0)
        {
            // Just the body of the message; createSysExMessage adds the start and end bytes around
            // it.
            const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };
            collector.addMessageToQueue (juce::MidiMessage::createSysExMessage (sysex, 4));
        }

        EXPECT_TRUE (env.process (256));

        // Between blocks, as widgets do: the constrainer's output channel moves (each move
        // silences the next block) and a filter row changes.
        if (block % 100 == 99)
        {
            // Block 99 selects 0/15, which is channel 1, and block 299 selects 2/15, channel 3.
            // The last change, at block 799, gives 7/15, channel 8.
            constrainerBlock->getParameters()[1]->setValueNotifyingHost ((float) (block / 100) / 15.0f);
            // Alternates with the same rhythm: 1 at blocks 99, 299, 499 and 699, and 0 at the
            // hundreds in between.
            filterBlock->getParameters()[MidiFilterProcessor::pitchbendRow]->setValueNotifyingHost (block % 200 == 99 ? 1.0f : 0.0f);
        }
    };

    // The warm-up is longer than in the other tests because it has to include the changes at
    // blocks 99 and 199; with only a few blocks, the first silencing burst would fall into the
    // counted part.
    for (int block = 0; block < 200; ++block)
        play (block);

    allowJuceProcessingLocks (env.gig.get(), { &rack });
    countInsideTheCallback (env);

    // Block numbers run on from the warm-up, so the notes, wheel values and channel changes
    // continue their pattern.
    for (int block = 200; block < 800; ++block)
        play (block);

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    expectNoLockOrWaitOfOurs();
    env.device().callbackObserver = nullptr;

    // The panel fills on the message thread, so the loop is run until the items are there or the
    // 3000 limit is reached. The 800 blocks send at least three messages each, well above the 600
    // asked for.
    kvtest::pumpUntil ([&] { return panel->getPanel().getNumItems() > 600; }, 3000);
    EXPECT_GT (panel->getPanel().getNumItems(), 600) << "the MIDI reached the monitor";
    env.gig->setPlaying (false, false);
    // The editor goes first, while the monitor block it refers to still exists in the rackspace.
    monitorEditor.reset();
}

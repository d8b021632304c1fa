#include "EngineTestEnvironment.h"
#include "MessagePump.h"
#include "QuietProcessor.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "engine/RackSpaceRenderPlan.h"
#include "engine/RackSpaceState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    float inputSignal (int channel, juce::int64 sample)
    {
        return (float) (0.25 * std::sin (0.013 * (double) sample * (channel + 1)) + 0.1 * std::sin (0.0021 * (double) sample));
    }

    void feedInputs (kvtest::EngineTestEnvironment& env)
    {
        auto* device = &env.device();
        device->inputGenerator = [device] (int channel, float* data, int n)
        {
            const auto start = device->getSamplesProcessed();
            for (int i = 0; i < n; ++i)
                data[i] = inputSignal (channel, start + i);
        };
    }

    /** A stereo block that delays what it gets by its latency (0: passes it on),
        scaled by a gain, and reports that latency as a plug-in does. */
    struct DelayBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        explicit DelayBlock (int latency, float g = 1.0f)
            : QuietProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())),
              gain (g)
        {
            setDelay (latency);
        }

        void setDelay (int latency)
        {
            const juce::ScopedLock sl (getCallbackLock());
            delay = latency;
            for (auto& l : lines)
                l.assign ((size_t) juce::jmax (1, latency), 0.0f);
            position = 0;
            setLatencySamples (latency);
        }

        const juce::String getName() const override   { return "Delay"; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            ++blocks;
            int p = position;

            for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            {
                p = position;
                auto* data = buffer.getWritePointer (c);

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    if (delay > 0)
                    {
                        const float in = data[i];
                        data[i] = lines[(size_t) c][(size_t) p];
                        lines[(size_t) c][(size_t) p] = in;
                        p = (p + 1) % delay;
                    }

                    data[i] *= gain;
                }
            }

            position = p;
        }

        using AudioProcessor::processBlock;

        int delay = 0, position = 0;
        float gain = 1.0f;
        std::vector<float> lines[2];
        std::atomic<int> blocks { 0 };
    };

    /** Four inputs into two outputs: each output the sum of two inputs (0 and 2, 1 and 3). */
    struct SumBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        SumBlock()
            : QuietProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::discreteChannels (4))
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())) {}

        const juce::String getName() const override   { return "Sum"; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            for (int c = 0; c < 2; ++c)
                buffer.addFrom (c, 0, buffer, c + 2, 0, buffer.getNumSamples());
        }

        using AudioProcessor::processBlock;
    };

    /** A MIDI block: adds a note-on at the start of each block (note > 0), moves every
        note it is handed by a transposition, and counts the notes it was handed. */
    struct MidiBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        MidiBlock (int noteToAdd, int transposeBy)
            : QuietProcessor (BusesProperties()), note (noteToAdd), transpose (transposeBy) {}

        const juce::String getName() const override   { return "MIDI"; }
        bool acceptsMidi() const override   { return true; }
        bool producesMidi() const override  { return true; }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
        {
            juce::MidiBuffer out;
            received.clear();

            for (const auto m : midi)
            {
                auto message = m.getMessage();
                received.push_back (message.getNoteNumber());
                message.setNoteNumber (message.getNoteNumber() + transpose);
                out.addEvent (message, m.samplePosition);
            }

            if (note > 0)
                out.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            midi.swapWith (out);
        }

        using AudioProcessor::processBlock;

        int note = 0, transpose = 0;
        std::vector<int> received;
    };

    /** A block that neither takes nor makes MIDI but writes some into its MIDI buffer
        anyway, as a careless plug-in might: notes the most events it was ever handed. */
    struct StrayMidiBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        StrayMidiBlock() : QuietProcessor (BusesProperties()) {}

        const juce::String getName() const override   { return "Stray"; }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
        {
            mostHanded = std::max (mostHanded, midi.getNumEvents());

            for (int i = 0; i < 4; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 50 + i, (juce::uint8) 90), i);
        }

        using AudioProcessor::processBlock;

        int mostHanded = 0;
    };

    /** A block that takes a while in every block and notes whether it was deleted
        while a block was inside it. */
    struct SlowBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        SlowBlock (std::atomic<bool>& inside, std::atomic<int>& deletedInside, std::atomic<bool>& deleted)
            : QuietProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())),
              isInside (inside), deletedWhileInside (deletedInside), isDeleted (deleted) {}

        ~SlowBlock() override
        {
            if (isInside.load())
                ++deletedWhileInside;

            isDeleted = true;
        }

        const juce::String getName() const override   { return "Slow"; }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
        {
            isInside = true;
            entered.signal();
            std::this_thread::sleep_for (std::chrono::microseconds (300));
            isInside = false;
        }

        using AudioProcessor::processBlock;

        std::atomic<bool>& isInside;
        std::atomic<int>& deletedWhileInside;
        std::atomic<bool>& isDeleted;
        juce::WaitableEvent entered;
    };

    juce::uint32 add (RackSpace& r, juce::AudioProcessor* block)
    {
        auto* node = r.addProcessorNode (std::unique_ptr<juce::AudioProcessor> (block));
        EXPECT_NE (node, nullptr);
        return node != nullptr ? node->nodeID.uid : 0;
    }

    void wireStereo (RackSpace& r, juce::uint32 from, juce::uint32 to)
    {
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE (r.addConnection (from, c, to, c));
    }

    /** Plays until the gains have settled, then the given number of blocks; true when
        every sample of those matched the expectation (output channel, device sample). */
    template <typename Expected>
    void expectOutput (kvtest::EngineTestEnvironment& env, int blocks, Expected&& expected)
    {
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE (env.process (blockSize));

        for (int b = 0; b < blocks; ++b)
        {
            const auto start = env.device().getSamplesProcessed();
            ASSERT_TRUE (env.process (blockSize));
            const auto& out = env.device().getLastOutput();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_NEAR (out.getSample (c, i), expected (c, start + i), 1.0e-5f) << "channel " << c << " sample " << i;
        }
    }

    void unity (RackSpace& r, kvtest::EngineTestEnvironment& env)
    {
        env.context().setMasterGain (1.0f);
        for (int c = 0; c < 2; ++c)
        {
            r.getState().getAudioInputBlock()->setChannelGain (c, 1.0f);
            r.getState().getAudioOutputBlock()->setChannelGain (c, 1.0f);
        }
    }

    /** A rackspace with a slow block wired from its audio input (and on to its output,
        or with the input also wired straight to the output), played on a thread of its
        own until the rig stops it. */
    struct SlowBlockRig
    {
        explicit SlowBlockRig (const char* name, bool slowFeedsOutput)
            : r (env.context(), name)
        {
            feedInputs (env);
            slow = new SlowBlock (inside, deletedInside, deleted);
            id = add (r, slow);
            const auto in = r.getState().getAudioInputNodeId();
            const auto out = r.getState().getAudioOutputNodeId();
            wireStereo (r, in, id);
            wireStereo (r, slowFeedsOutput ? id : in, out);
            unity (r, env);
            r.activate (true);

            audio = std::thread ([this]
            {
                while (! stopped.load())
                    if (env.process (blockSize))
                        ++played;
            });
        }

        ~SlowBlockRig()   { stop(); }

        void stop()
        {
            stopped = true;

            if (audio.joinable())
                audio.join();
        }

        /** Waits until a block is in the middle of the slow block's processBlock. */
        bool waitUntilInside()
        {
            if (! slow->entered.wait (5000))
                return false;

            slow->entered.reset();
            return slow->entered.wait (5000);
        }

        /** Plays some blocks more; true when the slow block was entered in them. */
        bool enteredInTheNextBlocks()
        {
            slow->entered.reset();
            const int before = played.load();
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return played.load() > before + 10; }));
            return slow->entered.wait (0);
        }

        kvtest::EngineTestEnvironment env { rate, blockSize };
        RackSpace r;
        std::atomic<bool> inside { false }, deleted { false }, stopped { false };
        std::atomic<int> deletedInside { 0 }, played { 0 };
        SlowBlock* slow = nullptr;
        juce::uint32 id = 0;
        std::thread audio;
    };
}

TEST (RackSpaceRenderPlan, ParallelPathsThroughDifferentLatenciesStayAlignedAsTheLatencyChanges)
{
    // The input goes to the output through a latent block and, beside it, through one
    // without latency: the short path is delayed to match, so the two add up to the
    // input, late by the latency. A plug-in that reports a new latency while playing is
    // aligned again.
    kvtest::EngineTestEnvironment env (rate, blockSize);
    feedInputs (env);

    RackSpace r (env.context(), "Parallel");
    auto* latent = new DelayBlock (100);
    const auto slow = add (r, latent);
    const auto fast = add (r, new DelayBlock (0, 0.5f));
    const auto in = r.getState().getAudioInputNodeId();
    const auto out = r.getState().getAudioOutputNodeId();
    wireStereo (r, in, slow);
    wireStereo (r, in, fast);
    wireStereo (r, slow, out);
    wireStereo (r, fast, out);
    unity (r, env);
    r.activate (true);

    for (const int latency : { 100, 37, 300 })
    {
        SCOPED_TRACE (latency);

        if (latency != latent->delay)
        {
            EXPECT_TRUE (r.getGraph()->getPlan()->matches (*r.getGraph()));
            latent->setDelay (latency);
            EXPECT_FALSE (r.getGraph()->getPlan()->matches (*r.getGraph()));
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return r.getGraph()->getPlan()->matches (*r.getGraph()); }));
        }

        expectOutput (env, 4, [latency] (int c, juce::int64 t) { return 1.5f * inputSignal (c, t - latency); });
    }

    r.deactivate (true, false);
}

TEST (RackSpaceRenderPlan, ConnectionsMeetingAtAnInputAreSummedAndAnOutputFeedsEveryInputItIsWiredTo)
{
    // Both device inputs meet at one input, and the left one also feeds another: wired
    // straight to the output block, through a block whose inputs are wired so, or into
    // a block that sums input pairs, one of its inputs left unconnected (silent).
    struct Wire { int from, fromChannel, to, toChannel; };   // 0 input block, 1 middle block, 2 output block
    enum Middle { none, delay, sum };
    struct Case { const char* name; Middle middle; std::vector<Wire> wires; };
    const Case cases[] = {
        { "straight", none, { { 0, 0, 2, 0 }, { 0, 1, 2, 0 }, { 0, 0, 2, 1 } } },
        { "through a block", delay, { { 0, 0, 1, 0 }, { 0, 1, 1, 0 }, { 0, 0, 1, 1 }, { 1, 0, 2, 0 }, { 1, 1, 2, 1 } } },
        { "summed by a block", sum, { { 0, 0, 1, 0 }, { 0, 1, 1, 2 }, { 0, 0, 1, 1 }, { 1, 0, 2, 0 }, { 1, 1, 2, 1 } } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        kvtest::EngineTestEnvironment env (rate, blockSize);
        feedInputs (env);

        RackSpace r (env.context(), "Fan");
        juce::uint32 ids[3] = { r.getState().getAudioInputNodeId(), 0, r.getState().getAudioOutputNodeId() };

        if (test.middle == delay)
            ids[1] = add (r, new DelayBlock (0));
        else if (test.middle == sum)
            ids[1] = add (r, new SumBlock());

        for (const auto& w : test.wires)
            ASSERT_TRUE (r.addConnection (ids[w.from], w.fromChannel, ids[w.to], w.toChannel));

        unity (r, env);
        r.activate (true);

        expectOutput (env, 3, [] (int c, juce::int64 t) { return c == 0 ? inputSignal (0, t) + inputSignal (1, t) : inputSignal (0, t); });
        r.deactivate (true, false);
    }
}

TEST (RackSpaceRenderPlan, BypassedAndSuspendedBlocksPlayAsTheGraphPlaysThem)
{
    // A bypassed block without a bypass parameter of its own passes its input on; a
    // suspended one is silent; either way the rest of the graph plays on.
    struct Case { const char* name; bool bypass, suspend; float expected; };
    const Case cases[] = { { "playing", false, false, 0.5f }, { "bypassed", true, false, 1.0f }, { "suspended", false, true, 0.0f } };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        kvtest::EngineTestEnvironment env (rate, blockSize);
        feedInputs (env);

        RackSpace r (env.context(), "Bypass");
        auto* block = new DelayBlock (0, 0.5f);
        const auto id = add (r, block);
        wireStereo (r, r.getState().getAudioInputNodeId(), id);
        wireStereo (r, id, r.getState().getAudioOutputNodeId());
        unity (r, env);
        r.getGraph()->getNodeForId (juce::AudioProcessorGraph::NodeID (id))->setBypassed (test.bypass);
        block->suspendProcessing (test.suspend);
        r.activate (true);

        expectOutput (env, 2, [&] (int c, juce::int64 t) { return test.expected * inputSignal (c, t); });
        r.deactivate (true, false);
    }
}

TEST (RackSpaceRenderPlan, MidiGoesWhereItsConnectionsSayThroughTwoBlocksAndSummedAtAnInput)
{
    // One block's note goes through a second that moves it up an octave, a third block's
    // note joins it at the last block's MIDI input; a block wired to nothing is handed
    // nothing, although the plan reuses MIDI buffers.
    kvtest::EngineTestEnvironment env (rate, blockSize);
    RackSpace r (env.context(), "MIDI");
    auto* first = new MidiBlock (60, 0);
    auto* octave = new MidiBlock (0, 12);
    auto* other = new MidiBlock (40, 0);
    auto* last = new MidiBlock (0, 0);
    auto* alone = new MidiBlock (0, 0);
    const auto a = add (r, first), b = add (r, octave), c = add (r, other), d = add (r, last);
    add (r, alone);
    constexpr int midi = juce::AudioProcessorGraph::midiChannelIndex;
    ASSERT_TRUE (r.addConnection (a, midi, b, midi));
    ASSERT_TRUE (r.addConnection (b, midi, d, midi));
    ASSERT_TRUE (r.addConnection (c, midi, d, midi));
    r.activate (true);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (env.process (blockSize));

    EXPECT_EQ (octave->received, std::vector<int> ({ 60 }));
    auto notes = last->received;
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, std::vector<int> ({ 40, 72 }));
    EXPECT_TRUE (alone->received.empty());

    // Taken apart while playing: the note stops arriving.
    ASSERT_TRUE (r.getGraph()->removeConnection (a, midi, b, midi));
    ASSERT_TRUE (env.process (blockSize));
    EXPECT_TRUE (octave->received.empty());
    EXPECT_EQ (last->received, std::vector<int> ({ 40 }));
    r.deactivate (true, false);
}

TEST (RackSpaceRenderPlan, MidiThatABlockWithoutMidiLeavesBehindReachesNoMidiBlockAndNeverPilesUp)
{
    // Blocks without MIDI share what they are handed for it; two of them write notes
    // there in every block. A MIDI block wired to nothing still gets nothing, and what
    // they leave is gone by the next block, however many blocks play.
    kvtest::EngineTestEnvironment env (rate, blockSize);
    RackSpace r (env.context(), "Stray MIDI");
    auto* strayA = new StrayMidiBlock();
    auto* alone = new MidiBlock (0, 0);
    auto* strayB = new StrayMidiBlock();
    add (r, strayA);
    add (r, alone);
    add (r, strayB);
    r.activate (true);

    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (env.process (blockSize));
        EXPECT_TRUE (alone->received.empty()) << "block " << i;
    }

    EXPECT_LE (strayA->mostHanded, 4);
    EXPECT_LE (strayB->mostHanded, 4);
    r.deactivate (true, false);
}

TEST (RackSpaceRenderPlan, ABlockRemovedWhilePlayingIsNotDeletedBeforeTheBlockUnderWayEnds)
{
    // The audio thread plays on while the message thread takes a slow block out of the
    // graph in the middle of its processBlock: the block goes only once no block can
    // still be playing it, and the graph plays on without it.
    SlowBlockRig rig ("Removal", false);
    auto& r = rig.r;

    ASSERT_TRUE (rig.waitUntilInside());
    EXPECT_TRUE (r.getGraph()->removeNode (juce::AudioProcessorGraph::NodeID (rig.id)));

    const int before = rig.played.load();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return rig.deleted.load() && rig.played.load() > before + 5; }));
    rig.stop();

    EXPECT_EQ (rig.deletedInside.load(), 0);
    EXPECT_EQ (r.getGraph()->getPlan()->getNumNodes(), r.getGraph()->getNumNodes());

    // What is left plays the input straight through.
    expectOutput (rig.env, 2, [] (int c, juce::int64 t) { return inputSignal (c, t); });
    r.deactivate (true, false);
}

TEST (RackSpaceRenderPlan, ABlockBypassedWhilePlayingIsOutOfItsProcessBlockOnceTheBypassReturns)
{
    // A plug-in plays without its callback lock while nobody else takes it, and the
    // graph without trying its own. Bypassing the plug-in in the middle of its
    // processBlock still returns only once that block has ended, and no block enters it
    // again until it is brought back; so does stopping the rackspace at once.
    SlowBlockRig rig ("Bypass", true);
    auto& r = rig.r;

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (rig.waitUntilInside());
        r.setPluginBypassed (rig.id, true);
        EXPECT_FALSE (rig.inside.load()) << "round " << round;
        EXPECT_TRUE (r.isPluginBypassed (rig.id));
        EXPECT_FALSE (rig.enteredInTheNextBlocks()) << "round " << round;
        r.setPluginBypassed (rig.id, false);
    }

    // Stopped at once while the block plays: the graph is left once that returns.
    ASSERT_TRUE (rig.waitUntilInside());
    r.deactivate (true, false);
    EXPECT_FALSE (rig.inside.load());
    EXPECT_FALSE (rig.enteredInTheNextBlocks());

    rig.stop();
    EXPECT_EQ (rig.deletedInside.load(), 0);
}

TEST (RackSpaceRenderPlan, EditsThroughTheBaseGraphAndLongBlocksArePlayed)
{
    // Connections made on the base class reach the plan through the graph's change
    // message; a device block longer than prepared for is played in pieces.
    kvtest::EngineTestEnvironment env (rate, blockSize);
    feedInputs (env);
    RackSpace r (env.context(), "Base");
    const auto id = add (r, new DelayBlock (0));
    wireStereo (r, r.getState().getAudioInputNodeId(), id);
    unity (r, env);
    r.activate (true);

    auto& graph = static_cast<juce::AudioProcessorGraph&> (*r.getGraph());

    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE (graph.addConnection ({ { juce::AudioProcessorGraph::NodeID (id), c },
                                            { juce::AudioProcessorGraph::NodeID (r.getState().getAudioOutputNodeId()), c } }));

    EXPECT_FALSE (r.getGraph()->getPlan()->matches (graph));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return r.getGraph()->getPlan()->matches (graph); }));
    expectOutput (env, 2, [] (int c, juce::int64 t) { return inputSignal (c, t); });

    const int longBlock = 3 * blockSize + 17;
    const auto start = env.device().getSamplesProcessed();
    ASSERT_TRUE (env.process (longBlock));
    const auto& played = env.device().getLastOutput();
    ASSERT_EQ (played.getNumSamples(), longBlock);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < longBlock; ++i)
            ASSERT_NEAR (played.getSample (c, i), inputSignal (c, start + i), 1.0e-5f) << "channel " << c << " sample " << i;

    r.deactivate (true, false);
}

TEST (RackSpaceRenderPlan, OutputsSharingAnInputsMemoryOrEachOthersGetWhatSeparateOnesGet)
{
    // The finished block is copied into the outputs at its end: a device that hands the
    // same memory in and out gets the block played from its inputs, and one buffer for
    // two outputs ends up with the last of them.
    kvtest::EngineTestEnvironment env (rate, blockSize);
    feedInputs (env);
    RackSpace r (env.context(), "Outputs");
    const auto id = add (r, new DelayBlock (0, 0.5f));
    wireStereo (r, r.getState().getAudioInputNodeId(), id);
    wireStereo (r, id, r.getState().getAudioOutputNodeId());
    unity (r, env);
    r.activate (true);
    expectOutput (env, 1, [] (int c, juce::int64 t) { return 0.5f * inputSignal (c, t); });

    enum class Memory { separate, inPlace, oneForBoth };

    for (auto memory : { Memory::separate, Memory::inPlace, Memory::oneForBoth, Memory::separate })
    {
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                in.setSample (c, i, inputSignal (c, i));
                out.setSample (c, i, 7.0f);   // what a block left there: overwritten
            }

        const float* inputs[2] { in.getReadPointer (0), in.getReadPointer (1) };
        float* outputs[2] { out.getWritePointer (0), out.getWritePointer (1) };

        if (memory == Memory::inPlace)
            for (int c = 0; c < 2; ++c)
                outputs[c] = in.getWritePointer (c);
        else if (memory == Memory::oneForBoth)
            outputs[1] = outputs[0];

        ASSERT_TRUE (r.getGraph()->renderUnlessHeld (inputs, 2, outputs, 2, blockSize));

        for (int c = 0; c < 2; ++c)
        {
            // One buffer for both ends up with the last channel, as the copy left it.
            const int heard = memory == Memory::oneForBoth ? 1 : c;

            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (outputs[c][i], 0.5f * inputSignal (heard, i), 1.0e-5f)
                    << "memory " << (int) memory << " channel " << c << " sample " << i;
        }
    }

    r.deactivate (true, false);
}

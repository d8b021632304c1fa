#include "EngineTestEnvironment.h"
#include "MessagePump.h"
#include "base/AudioThreadMark.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // A callback that writes a constant into every output channel and records when it
    // ran and how many samples it was given at most.
    struct ConstantCallback : public juce::AudioIODeviceCallback
    {
        ConstantCallback (float v, juce::Array<float>* journal) : value (v), runJournal (journal) {}

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            largestBlock = juce::jmax (largestBlock, numSamples);
            totalSamples += numSamples;
            pieces.push_back ({ AudioThreadMark::getPieceStart(), numSamples });

            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::fill (outputs[c], value, numSamples);

            if (runJournal != nullptr && (runJournal->isEmpty() || lastBlockStart != totalSamples - numSamples))
                runJournal->add (value);

            lastBlockStart = totalSamples - numSamples;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override   { ++starts; }
        void audioDeviceStopped() override                             { ++stops; }

        float value;
        juce::Array<float>* runJournal;
        int largestBlock = 0, starts = 0, stops = 0;
        juce::int64 totalSamples = 0, lastBlockStart = -1;
        std::vector<std::pair<int, int>> pieces;   // where each run starts in the device's block, and its length
    };

    /** True when each run starts where the runs before it in the device's block ended. */
    bool piecesFollowOnFromZero (const std::vector<std::pair<int, int>>& pieces)
    {
        int next = 0;
        for (auto& [start, length] : pieces)
        {
            if (start != next)
                return false;
            next += length;
        }
        return true;
    }

    // An output tap that sums what it is handed.
    struct SummingTap : public juce::AudioIODeviceCallback
    {
        explicit SummingTap (double* sumOut) : sum (sumOut) {}

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int c = 0; c < numOutputs; ++c)
                for (int i = 0; i < numSamples; ++i)
                    *sum += outputs[c][i];
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}

        double* sum;
    };
}

TEST (AudioCallbackHub, RunsFirstRegisteredFirstThenTheOthersFromTheLastBackAndSumsThem)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    juce::Array<float> order;
    ConstantCallback a (1.0f, &order), b (10.0f, &order), c (100.0f, &order), d (1000.0f, &order);

    for (auto* cb : { &a, &b, &c, &d })
        env.hub->addAudioCallback (cb);

    env.hub->addAudioCallback (&b);   // registered once only
    EXPECT_EQ (env.hub->getNumCallbacks(), 4);
    EXPECT_EQ (a.starts, 1);

    ASSERT_TRUE (env.process (256));

    // Within one device block: a first, then d, c, b.
    EXPECT_EQ (order, (juce::Array<float> { 1.0f, 1000.0f, 100.0f, 10.0f }));
    EXPECT_EQ (env.hub->getCallbacksInRunOrder(),
               (juce::Array<juce::AudioIODeviceCallback*> { &a, &d, &c, &b }));

    const auto& out = env.device().getLastOutput();
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (out.getSample (ch, i), 1111.0f);
}

TEST (AudioCallbackHub, RemovingACallbackStopsItAndSilenceWithoutCallbacks)
{
    kvtest::EngineTestEnvironment env (44100.0, 128);
    ConstantCallback a (0.5f, nullptr);

    env.hub->addAudioCallback (&a);
    env.hub->removeAudioCallback (&a);
    env.hub->removeAudioCallback (&a);   // a second removal does nothing

    EXPECT_EQ (a.stops, 1);
    EXPECT_FALSE (env.hub->isRegistered (&a));

    ASSERT_TRUE (env.process (128));
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 128), 0.0f);
}

TEST (AudioCallbackHub, NoCallbackIsHandedMoreThanItsBlockWhenTheDeviceBlockGrows)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    ConstantCallback first (1.0f, nullptr), limited (2.0f, nullptr), open (4.0f, nullptr);
    double tapSum = 0.0;

    env.hub->addAudioCallback (&first);
    env.hub->addAudioCallback (&limited, 100);
    env.hub->addAudioCallback (&open);
    env.hub->setOutputTap (std::make_unique<SummingTap> (&tapSum));

    // The driver suddenly delivers far more than the buffer size it announced.
    ASSERT_TRUE (env.process (1000));

    EXPECT_LE (first.largestBlock, env.hub->getMaxBlockSize());
    EXPECT_LE (open.largestBlock, env.hub->getMaxBlockSize());
    EXPECT_LE (limited.largestBlock, 100);
    EXPECT_EQ (limited.totalSamples, 1000);
    EXPECT_EQ (open.totalSamples, 1000);

    // Every sample of the long block was rendered and summed, and the tap saw all of it.
    const auto& out = env.device().getLastOutput();
    for (int i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ (out.getSample (1, i), 7.0f) << i;

    EXPECT_DOUBLE_EQ (tapSum, 7.0 * 1000 * 2);

    // Each piece knows where it starts in the device's block (a MIDI output that places
    // messages at their frame adds it), the limited callback's pieces of pieces too.
    EXPECT_GT (limited.pieces.size(), open.pieces.size());
    EXPECT_TRUE (piecesFollowOnFromZero (limited.pieces));
    EXPECT_TRUE (piecesFollowOnFromZero (open.pieces));

    env.hub->setOutputTap (nullptr);
    EXPECT_EQ (env.hub->getOutputTap(), nullptr);
}

TEST (AudioCallbackHub, MetersTheDeviceInputsAndOutputs)
{
    kvtest::EngineTestEnvironment env (48000.0, 64);
    ConstantCallback a (0.25f, nullptr);
    env.hub->addAudioCallback (&a);
    env.device().inputGenerator = [] (int channel, float* data, int n)
    {
        juce::FloatVectorOperations::fill (data, channel == 0 ? 0.5f : -0.75f, n);
    };

    ASSERT_TRUE (env.process (64));

    EXPECT_FLOAT_EQ (env.hub->getInputLevel (0), 0.5f);
    EXPECT_FLOAT_EQ (env.hub->getInputLevel (1), 0.75f);
    EXPECT_FLOAT_EQ (env.hub->getOutputLevel (0), 0.25f);
    EXPECT_FLOAT_EQ (env.hub->getOverallLevel (true), 0.75f);
    EXPECT_EQ (env.hub->getInputLevel (7), 0.0f);
}

TEST (AudioCallbackHub, MetersEveryBlockWhileReadAndOneIn10msBetweenReadings)
{
    // 64-sample blocks at 48 kHz: one block in eight is metered while nobody reads.
    kvtest::EngineTestEnvironment env (48000.0, 64);
    ConstantCallback a (0.25f, nullptr);
    env.hub->addAudioCallback (&a);
    float input = 0.5f;
    env.device().inputGenerator = [&input] (int, float* data, int n) { juce::FloatVectorOperations::fill (data, input, n); };
    auto playBlocks = [&] (float level, int blocks)
    {
        input = level;

        for (int i = 0; i < blocks; ++i)
            if (! env.process (64))
                return false;

        return true;
    };
    const float decay = 0.85f;

    // Nobody has read: the first block is metered, the next seven are not, the ninth is.
    // A one-block peak between them goes unseen; a level that holds is read at most a
    // few blocks late, fallen as it would have over the blocks between.
    ASSERT_TRUE (playBlocks (0.5f, 1));
    ASSERT_TRUE (playBlocks (0.9f, 1));
    ASSERT_TRUE (playBlocks (0.1f, 7));
    EXPECT_NEAR (env.hub->getInputLevel (0), 0.5f * std::pow (decay, 8.0f), 1.0e-6f);

    // That reading keeps every block metered: a one-block peak shows, then falls block by block.
    ASSERT_TRUE (playBlocks (0.9f, 1));
    EXPECT_FLOAT_EQ (env.hub->getInputLevel (0), 0.9f);
    ASSERT_TRUE (playBlocks (0.1f, 3));
    EXPECT_NEAR (env.hub->getInputLevel (0), 0.9f * std::pow (decay, 3.0f), 1.0e-6f);

    // Two seconds after the last reading (1500 blocks) the hub samples again: a peak in
    // a block left out is not seen by the next reading, which is the level of its time.
    ASSERT_TRUE (playBlocks (0.1f, 1600));
    ASSERT_TRUE (playBlocks (0.8f, 1));
    ASSERT_TRUE (playBlocks (0.1f, 1));
    EXPECT_LT (env.hub->getInputLevel (0), 0.8f * decay);
    EXPECT_FLOAT_EQ (env.hub->getOutputLevel (0), 0.25f);
}

TEST (AudioCallbackHub, PlayersKeepTheirPreparedChannelsWhenADeviceBlockBringsOthers)
{
    // A block can arrive with other channel counts than the device announced while the
    // device changes its active channels. Players must still get what they were prepared
    // for: a player that trusts its prepared count writes to every channel it expects.
    struct CountingCallback : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numIns, float* const* outputs, int numOuts,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            seenIns = numIns;
            seenOuts = numOuts;
            inputSum = 0.0f;

            for (int c = 0; c < numIns; ++c)
                if (inputs[c] != nullptr)
                    for (int i = 0; i < numSamples; ++i)
                        inputSum += std::abs (inputs[c][i]);

            for (int c = 0; c < numOuts; ++c)
                juce::FloatVectorOperations::fill (outputs[c], 0.25f, numSamples);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}

        int seenIns = -1, seenOuts = -1;
        float inputSum = -1.0f;
    };

    kvtest::EngineTestEnvironment env (48000.0, 256);
    CountingCallback first, second;
    env.hub->addAudioCallback (&first);
    env.hub->addAudioCallback (&second);

    ASSERT_TRUE (env.process (256));
    const int preparedIns = first.seenIns, preparedOuts = first.seenOuts;
    ASSERT_GE (preparedOuts, 2);

    std::vector<std::vector<float>> out (4, std::vector<float> (256, 9.0f));
    std::vector<float> in (256, 0.0f);
    float* outs[] = { out[0].data(), out[1].data(), out[2].data(), out[3].data() };
    const float* ins[] = { in.data() };

    struct Case { int deviceIns, deviceOuts; };
    for (auto c : { Case { 0, 1 }, Case { 1, 0 }, Case { 0, 0 }, Case { 1, 4 } })
    {
        for (auto& channel : out)
            std::fill (channel.begin(), channel.end(), 9.0f);

        env.hub->audioDeviceIOCallbackWithContext (ins, c.deviceIns, outs, c.deviceOuts, 256, {});

        for (auto* player : { &first, &second })
        {
            EXPECT_EQ (player->seenIns, preparedIns) << c.deviceIns << "/" << c.deviceOuts;
            EXPECT_EQ (player->seenOuts, preparedOuts) << c.deviceIns << "/" << c.deviceOuts;
            EXPECT_EQ (player->inputSum, 0.0f) << "inputs the device lacks are silent";
        }

        // The device's own channels carry both players' sum; channels the hub was not
        // prepared for stay silent.
        for (int ch = 0; ch < c.deviceOuts; ++ch)
            EXPECT_FLOAT_EQ (out[(size_t) ch][100], ch < preparedOuts ? 0.5f : 0.0f) << ch;
    }

    // Every prepared channel, but one output without a buffer: the players still get a
    // buffer for each channel they expect, and the others carry both players' sum.
    std::vector<std::vector<float>> full ((size_t) preparedOuts, std::vector<float> (256, 9.0f));
    std::vector<float*> fullOuts;
    for (auto& channel : full)
        fullOuts.push_back (channel.data());
    fullOuts[1] = nullptr;
    const std::vector<float> silence (256, 0.0f);
    const std::vector<const float*> fullIns ((size_t) std::max (1, preparedIns), silence.data());

    env.hub->audioDeviceIOCallbackWithContext (fullIns.data(), preparedIns, fullOuts.data(), preparedOuts, 256, {});

    for (auto* player : { &first, &second })
        EXPECT_EQ (player->seenOuts, preparedOuts);
    for (int ch = 0; ch < preparedOuts; ++ch)
        EXPECT_FLOAT_EQ (full[(size_t) ch][100], ch == 1 ? 9.0f : 0.5f) << ch;
}

TEST (AudioCallbackHub, ChangesDoNotWaitForARunningDeviceCallbackButARemovalReturnsOnlyAfterIt)
{
    // A callback that holds the device callback until the test lets it go, as a player
    // busy with a long block would.
    struct HoldingCallback : public ConstantCallback
    {
        HoldingCallback() : ConstantCallback (1.0f, nullptr) {}

        void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& c) override
        {
            ConstantCallback::audioDeviceIOCallbackWithContext (ins, numIns, outs, numOuts, numSamples, c);

            if (hold.exchange (false))
            {
                entered.signal();
                release.wait (20000);
            }
        }

        std::atomic<bool> hold { false };
        juce::WaitableEvent entered, release;
    };

    kvtest::EngineTestEnvironment env (48000.0, 64);
    HoldingCallback held;
    ConstantCallback added (10.0f, nullptr);
    env.hub->addAudioCallback (&held);
    held.hold = true;

    std::thread audio ([&] { env.process (64); env.process (64); });
    ASSERT_TRUE (held.entered.wait (10000));

    // The device callback is under way (and holds the device's audio-callback lock): a
    // player joins without waiting for it, as a program change on a MIDI thread does.
    std::atomic<bool> addReturned { false }, removeReturned { false };
    std::thread adder ([&] { env.hub->addAudioCallback (&added); addReturned = true; });
    const bool addedWhileRunning = kvtest::pumpUntil ([&] { return addReturned.load(); }, 5000);
    EXPECT_TRUE (addedWhileRunning) << "adding a player waited for the running device callback";

    // A removal takes the player out of the list at once but returns only when the
    // callback that may still run it has ended.
    std::thread remover ([&] { env.hub->removeAudioCallback (&held); removeReturned = true; });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! env.hub->isRegistered (&held); }));
    EXPECT_FALSE (removeReturned.load()) << "the removed player may still be running";

    held.release.signal();
    adder.join();
    remover.join();
    audio.join();

    EXPECT_TRUE (removeReturned.load());
    EXPECT_EQ (held.stops, 1);
    EXPECT_EQ (held.totalSamples, 64) << "the removed player ran in the block under way only";
    EXPECT_EQ (added.totalSamples, 64) << "the added player ran from the next block on";
    EXPECT_EQ (env.hub->getCallbacksInRunOrder(), (juce::Array<juce::AudioIODeviceCallback*> { &added }));
}

namespace
{
    // A callback that writes a constant unless it is told to leave its blocks out; once
    // it has left one out it rests on the hub. It counts the blocks it was asked for.
    struct RestingCallback : public juce::AudioIODeviceCallback, public AudioCallbackHub::SilenceAwareCallback
    {
        bool renderUnlessSilent (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                 const juce::AudioIODeviceCallbackContext&) override
        {
            ++calls;
            getSoundStartFlag().store (false);
            const auto checkStart = restCheckStarts();

            if (silent)
            {
                noteResting (checkStart);
                return false;
            }

            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::fill (outputs[c], value, numSamples);

            return true;
        }

        // As a rackspace's player: a block left out is silence.
        void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut, int n,
                                               const juce::AudioIODeviceCallbackContext& context) override
        {
            if (! renderUnlessSilent (in, numIn, out, numOut, n, context))
                for (int c = 0; c < numOut; ++c)
                    juce::FloatVectorOperations::clear (out[c], n);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}

        bool silent = true;
        float value = 1.0f;
        int calls = 0;
    };

    // Notes each piece-start step: its length, and how many blocks the callback had been
    // asked for when it ran.
    struct StepJournal
    {
        RestingCallback* callback = nullptr;
        std::vector<std::pair<int, int>> steps;

        static void step (void* journal, int numSamples) noexcept
        {
            auto& j = *static_cast<StepJournal*> (journal);
            j.steps.push_back ({ numSamples, j.callback->calls });
        }
    };
}

TEST (AudioCallbackHub, PieceStartStepsRunBeforeEveryPieceWhileTheirCallbackRestsUntilASoundStartEndsTheRest)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    ConstantCallback first (0.5f, nullptr);
    RestingCallback resting;
    StepJournal journal;
    journal.callback = &resting;
    resting.setPieceStartStep (&StepJournal::step, &journal);

    env.hub->addAudioCallback (&first);
    env.hub->addAudioCallback (&resting, 100);

    // The first block asks the callback (it rests from then on); the step ran before it,
    // in the pieces the callback takes.
    ASSERT_TRUE (env.process (256));
    EXPECT_EQ (resting.calls, 3);
    EXPECT_TRUE (resting.isResting());
    EXPECT_EQ (journal.steps, (std::vector<std::pair<int, int>> { { 100, 0 }, { 100, 0 }, { 56, 0 } }));

    // Resting, it is not asked, but its step runs in every block.
    journal.steps.clear();

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (env.process (256));

    EXPECT_EQ (resting.calls, 3);
    EXPECT_EQ (journal.steps.size(), 9u);

    // The sound-start flag raised on the audio side ends the rest: it plays in the next block.
    resting.silent = false;
    resting.value = 0.25f;
    resting.getSoundStartFlag().store (true);
    EXPECT_FALSE (resting.isResting());
    ASSERT_TRUE (env.process (256));
    EXPECT_FLOAT_EQ (env.device().getLastOutput().getSample (0, 10), 0.75f);
    EXPECT_FALSE (resting.isResting());

    // Removed, neither it nor its step runs.
    env.hub->removeAudioCallback (&resting);
    journal.steps.clear();
    ASSERT_TRUE (env.process (256));
    EXPECT_TRUE (journal.steps.empty());
}

TEST (AudioCallbackHub, TheOutputMetersReadTheFinishedMixWhoeverWroteIt)
{
    // The level is the peak of what the device outputs, not of any one callback's share:
    // shares of opposite signs cancel, and a callback that leaves its block out adds
    // nothing. (0: the callback leaves its blocks out.)
    struct Case { std::vector<float> shares; float level; };
    const std::vector<Case> cases {
        { { 0.5f }, 0.5f },
        { { 0.5f, -0.75f }, 0.25f },
        { { 0.0f, -0.75f }, 0.75f },
        { { 0.5f, 0.0f, 0.25f }, 0.75f },
        { { 0.0f, 0.0f }, 0.0f },
        { { 0.25f, 0.0f, -1.0f, 0.5f }, 0.25f },
    };

    for (const auto& c : cases)
    {
        kvtest::EngineTestEnvironment env (48000.0, 64);
        std::vector<std::unique_ptr<RestingCallback>> callbacks;

        for (auto share : c.shares)
        {
            auto& cb = *callbacks.emplace_back (std::make_unique<RestingCallback>());
            cb.silent = share == 0.0f;
            cb.value = share;
            env.hub->addAudioCallback (&cb);
        }

        // A longer device block is played in pieces: the level covers all of them. The
        // meters are on show (read), so every block is metered.
        ASSERT_TRUE (env.process (64));
        env.hub->getOutputLevel (0);
        ASSERT_TRUE (env.process (200));
        const float out = env.device().getLastOutput().getMagnitude (0, 0, 200);
        EXPECT_FLOAT_EQ (out, c.level) << c.shares.size() << " callbacks";
        EXPECT_FLOAT_EQ (env.hub->getOutputLevel (0), c.level) << c.shares.size() << " callbacks";
        EXPECT_FLOAT_EQ (env.hub->getOutputLevel (1), c.level) << c.shares.size() << " callbacks";

        for (auto& cb : callbacks)
            env.hub->removeAudioCallback (cb.get());
    }
}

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

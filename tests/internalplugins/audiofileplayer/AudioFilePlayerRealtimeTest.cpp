// The player on a thread of its own, as the device runs it, while the message thread
// loads lanes. The allocation functions of this test binary count the allocations of
// the thread that plays.

#include "AudioFilePlayerFixture.h"
#include "base/AudioThreadMark.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CountingAllocator.h"

TEST (AudioFilePlayerRealtime, LoadingALaneNeitherAllocatesOnTheAudioThreadNorSilencesThePlayingLanes)
{
    if (! kvtest::allocationsCanBeCounted)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    kvtest::TempFolder folder;
    const auto loopFile = folder / "loop.wav", bigFile = folder / "big.flac";
    ASSERT_TRUE (kvtest::writeWav (loopFile, 48000.0, 2, 48000 * 10, kvtest::constant ({ 0.25f, 0.25f })));
    juce::FlacAudioFormat flac;
    ASSERT_TRUE (kvtest::writeSound (flac, bigFile, 48000.0, 2, 48000 * 20, [] (int, int i) { return (float) (i % 100) / 400.0f; }));

    AudioFilePlayerAudioProcessor player (false);
    player.prepareToPlay (48000.0, 64);
    player.setParameter (8, 0.0f);

    for (int lane = 0; lane < 8; ++lane)
        ASSERT_TRUE (player.loadLaneFile (lane, loopFile.getFullPathName(), loopFile));

    // Lane 1 alone on output 1 at full volume; the others on 3 & 4.
    player.setParameter (33, 5.0f / 13);
    player.setParameter (25, 1.0f);

    for (int lane = 1; lane < 8; ++lane)
        player.setParameter (33 + lane, 2.0f / 13);

    player.setParameter (7, 1.0f);
    player.setParameter (0, 1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, silentBlocks { 0 };

    std::thread audio ([&]
    {
        const AudioThreadMark::Scope mark;
        juce::AudioBuffer<float> buffer (8, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        kvtest::countAllocationsOnThisThread = true;

        while (running.load())
        {
            player.processBlock (buffer, midi);

            // The first blocks may start the lanes; from then on lane 1 never pauses.
            if (blocks.fetch_add (1) > 2 && buffer.getMagnitude (0, 0, 64) < 0.2f)
                silentBlocks.fetch_add (1);

            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        kvtest::countAllocationsOnThisThread = false;
    });

    while (blocks.load() < 20)
        std::this_thread::yield();

    // Loads, reloads and empties of other lanes while lane 1 plays.
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_TRUE (player.loadLaneFile (3, bigFile.getFullPathName(), bigFile));
        EXPECT_TRUE (player.loadLaneFile (5, loopFile.getFullPathName(), loopFile));
        player.unloadLane (6);
    }

    const int before = blocks.load();

    while (blocks.load() < before + 50)
        std::this_thread::yield();

    running = false;
    audio.join();

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    EXPECT_EQ (silentBlocks.load(), 0) << "of " << blocks.load();
    EXPECT_EQ (player.getMasterLane(), 3);
}

// The memory budget that the decoded lanes of all Audio File Players share: a lane that
// would go past it is refused with a box naming the file and the budget while the
// lanes loaded before it play on; unloading a lane or deleting a block gives its share
// back; a file whose header claims a huge length is refused before its samples are
// allocated.

#include "AudioFilePlayerFixture.h"

#include "base/OptionKeys.h"
#include "engine/RackSpace.h"
#include "TestEngineContext.h"
#include "internalplugins/audiofileplayer/SamplerMemoryBudget.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using kvtest::PlayerRig;

namespace
{
    /** An engine context whose options give the players' budget in megabytes, and a
        rackspace of it that the players are placed in. */
    struct BudgetOptions
    {
        explicit BudgetOptions (int megabytes)
        {
            engine.options.setValue (OptionKeys::audioFilePlayerMemoryMB, megabytes);
        }

        /** The player reads the budget from the rackspace's context. */
        void place (AudioFilePlayerAudioProcessor& player) const   { player.setOwningRackSpace (rack.get()); }

        kvtest::TestEngineContext engine;
        std::unique_ptr<RackSpace> rack = std::make_unique<RackSpace> (engine.context(), "Players");
    };

    /** 100,000 stereo frames: 800,032 bytes once decoded (with the four frames past the end). */
    constexpr int laneFrames = 100000;
    constexpr juce::int64 laneBytes = (juce::int64) (laneFrames + 4) * 2 * (juce::int64) sizeof (float);

    std::vector<juce::String> messagesOf (const DialogService::ScopedHandler& boxes)
    {
        std::vector<juce::String> texts;

        for (auto& r : boxes.getRequests())
            texts.push_back (r.title + "|" + r.message);

        return texts;
    }

    juce::int64 peakResidentBytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (juce::int64) usage.ru_maxrss * 1024;
    }
}

TEST (AudioFilePlayerMemory, ALaneOverTheBudgetIsRefusedAndUnloadingGivesTheShareBack)
{
    const BudgetOptions budget (2);   // room for two lanes, not three
    kvtest::TempFolder folder;
    const auto one = folder / "one.wav", two = folder / "two.wav", three = folder / "three.wav";
    ASSERT_TRUE (kvtest::writeWav (one, 44100.0, 2, laneFrames, kvtest::constant ({ 0.5f, 0.5f })));
    ASSERT_TRUE (kvtest::writeWav (two, 44100.0, 2, laneFrames, kvtest::constant ({ 0.25f, 0.25f })));
    ASSERT_TRUE (kvtest::writeWav (three, 44100.0, 2, laneFrames, kvtest::constant ({ 0.125f, 0.125f })));
    const auto before = SamplerMemoryBudget::getBytesInUse();

    DialogService::ScopedHandler boxes (0);
    auto rig = std::make_unique<PlayerRig>();
    budget.place (rig->player);
    auto& p = rig->player;
    p.setParameter (8, 0.0f);   // all lanes together
    ASSERT_TRUE (rig->load (0, one));
    ASSERT_TRUE (rig->load (1, two));
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse() - before, 2 * laneBytes);

    EXPECT_FALSE (rig->load (2, three));
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    const auto messages = messagesOf (boxes);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].startsWith ("Error|Could not load file: " + three.getFullPathName() + "\n")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("may hold " + juce::File::descriptionOfSizeInBytes (2 << 20) + " together")) << messages[0];
    EXPECT_TRUE (messages[0].contains (OptionKeys::audioFilePlayerMemoryMB)) << messages[0];
    EXPECT_FALSE (p.getLanes().lane (2).hasFile);
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse() - before, 2 * laneBytes);

    // The lanes loaded before play on: lane 1 on outputs 1 & 2, lane 2 on 3 & 4.
    p.setParameter (25, 1.0f);
    p.setParameter (26, 1.0f);
    p.setParameter (34, 2.0f / 13);
    p.setParameter (0, 1.0f);
    rig->render (2048);
    EXPECT_FLOAT_EQ (rig->rendered.getSample (0, 1000), 0.5f);
    EXPECT_FLOAT_EQ (rig->rendered.getSample (2, 1000), 0.25f);

    // Unloading a lane gives its share back: the refused file fits now.
    p.unloadLane (0);
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse() - before, laneBytes);
    EXPECT_TRUE (rig->load (2, three));
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse() - before, 2 * laneBytes);

    // Loading a lane again gives its old share back before the new file takes one.
    EXPECT_TRUE (rig->load (2, one));
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse() - before, 2 * laneBytes);

    // The budget is shared by every player: a second block is refused until the
    // first one is deleted.
    PlayerRig second;
    budget.place (second.player);
    EXPECT_FALSE (second.load (0, three));
    rig.reset();
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse(), before);
    EXPECT_TRUE (second.load (0, three));
    EXPECT_TRUE (second.load (1, one));
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse() - before, 2 * laneBytes);
}

TEST (AudioFilePlayerMemory, AHeaderClaimingAHugeLengthIsRefusedBeforeAnyAllocation)
{
    const BudgetOptions budget (64);
    kvtest::TempFolder folder;

    // A real FLAC file of a second whose stream header is changed to claim 100 million
    // stereo frames (800 MB of decoded samples): a compressed file's size says nothing
    // about its length, so only the budget stands in the way.
    const auto liar = folder / "liar.flac";
    juce::FlacAudioFormat flac;
    ASSERT_TRUE (kvtest::writeSound (flac, liar, 44100.0, 2, 44100, kvtest::constant ({ 0.5f, 0.5f })));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (liar.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 26u);
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    ASSERT_EQ (juce::String::fromUTF8 ((const char*) b, 4), "fLaC");

    // The stream information block follows the marker and its 4-byte header: the total
    // number of frames is the low 36 bits of the eight bytes from byte 18 on.
    constexpr juce::uint64 claimed = 100000000;
    b[21] = (juce::uint8) ((b[21] & 0xf0) | ((claimed >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        b[22 + i] = (juce::uint8) (claimed >> (8 * (3 - i)));
    ASSERT_TRUE (liar.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto before = SamplerMemoryBudget::getBytesInUse();
    const auto peakBefore = peakResidentBytes();
    DialogService::ScopedHandler boxes (0);
    PlayerRig rig;
    budget.place (rig.player);
    EXPECT_FALSE (rig.load (0, liar));
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);

    const auto messages = messagesOf (boxes);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].startsWith ("Error|Could not load file: " + liar.getFullPathName() + "\nIts samples need "
                                         + juce::File::descriptionOfSizeInBytes ((juce::int64) (claimed + 4) * 8)))
        << messages[0];
    EXPECT_FALSE (rig.player.getLanes().lane (0).hasFile);
    EXPECT_EQ (SamplerMemoryBudget::getBytesInUse(), before);

    // Nothing near the claimed size was ever taken from the system.
    EXPECT_LT (peakResidentBytes() - peakBefore, (juce::int64) 64 << 20);
}

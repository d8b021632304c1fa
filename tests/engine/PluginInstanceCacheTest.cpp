// The instance cache on its own: which parked instance is handed out, the reset to
// the recorded first state, an instance that cannot take that state back, and the
// play head of a parked instance.

#include "engine/PluginInstanceCache.h"

#include "QuietProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace
{
    /** A plug-in instance with one number of state; it may refuse every restore. */
    class StatefulInstance : public kvtest::QuietProcessor<juce::AudioPluginInstance>
    {
    public:
        explicit StatefulInstance (float initialLevel, bool throwOnRestore = false)
            : QuietProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
              level (initialLevel), throws (throwOnRestore)
        {
            // Constructions and destructions are counted across all instances, so a test can tell
            // whether the cache deleted an instance or merely let go of it. Tests compare with the
            // count at their start, not with zero.
            ++alive;
        }

        ~StatefulInstance() override   { --alive; }

        const juce::String getName() const override   { return "Stateful"; }
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override   { buffer.clear(); }
        using AudioPluginInstance::processBlock;

        // The description is the same for every instance, whatever its level, so all of them are
        // parked under one identifier and compete for the same take.
        void fillInPluginDescription (juce::PluginDescription& d) const override
        {
            d.name = "Stateful";
            d.pluginFormatName = "Test";
            d.fileOrIdentifier = "/plugins/stateful.so";
            d.uniqueId = 7;
        }

        void getStateInformation (juce::MemoryBlock& block) override   { block.replaceAll (&level, sizeof (level)); }

        void setStateInformation (const void* data, int size) override
        {
            // Thrown before the level is touched, and only when a restore is attempted, so such an
            // instance can still be parked and handed out without a reset.
            if (throws)
                throw std::runtime_error ("unreadable state");

            if (size == (int) sizeof (level))
                std::memcpy (&level, data, sizeof (level));
        }

        float level;
        bool throws;
        static int alive;
    };

    int StatefulInstance::alive = 0;

    struct StillPlayHead : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override   { return PositionInfo(); }
    };

    /** A node as a graph hands it out when the block is removed. */
    juce::AudioProcessorGraph::Node::Ptr removedNode (std::unique_ptr<juce::AudioProcessor> processor)
    {
        // The graph is local and gone on return; the reference counted pointer keeps the node and
        // its processor alive. A caller that passes the result straight on holds no reference of
        // its own.
        juce::AudioProcessorGraph graph;
        auto node = graph.addNode (std::move (processor));
        return graph.removeNode (node->nodeID);
    }

    juce::String identifier()
    {
        // The temporary instance serves only to supply a description and is destroyed before the
        // caller continues, so it leaves the count of living instances unchanged.
        return PluginInstanceCache::identifierOf (StatefulInstance (0.0f));
    }
}

TEST (PluginInstanceCache, HandsOutTheOldestInstanceThatNoGraphStillHolds)
{
    PluginInstanceCache cache;
    // Plain pointers kept only to compare identities later; ownership passes to the nodes just
    // below.
    auto* first = new StatefulInstance (0.1f);
    auto* second = new StatefulInstance (0.2f);
    // This extra reference plays the part of a graph that has not yet let go of the node.
    auto stillPlayed = removedNode (std::unique_ptr<juce::AudioProcessor> (first));

    cache.park (stillPlayed);                       // a render sequence still holds it
    cache.park (removedNode (std::unique_ptr<juce::AudioProcessor> (second)));
    ASSERT_EQ (cache.count (identifier()), 2);

    auto taken = cache.take (identifier(), false);
    EXPECT_EQ (taken.get(), second) << "the held node is passed over";
    EXPECT_EQ (cache.count (identifier()), 1);

    // Dropping the last outside reference makes the older instance available, so the same call
    // that passed it over now returns it.
    stillPlayed = nullptr;
    taken = cache.take (identifier(), false);
    EXPECT_EQ (taken.get(), first);
    EXPECT_EQ (cache.size(), 0);
    EXPECT_TRUE (cache.take (identifier(), false) == nullptr);
    EXPECT_TRUE (cache.take ("Test-Other-0-0", false) == nullptr);
}

TEST (PluginInstanceCache, ResetsToTheFirstRecordedStateAndDropsAnInstanceThatCannotTakeIt)
{
    const int aliveBefore = StatefulInstance::alive;
    PluginInstanceCache cache;

    juce::MemoryBlock initial, later;
    StatefulInstance (0.25f).getStateInformation (initial);
    StatefulInstance (0.75f).getStateInformation (later);
    cache.recordInitialState (identifier(), initial);
    // The two recorded levels differ, 0.25 and 0.75, so the reset below reveals which one was
    // kept.
    cache.recordInitialState (identifier(), later);   // only the first counts

    struct Case { bool reset; float expected; };

    // Each pass parks an instance at level 0.9. Without a reset it comes back at 0.9; with one it
    // comes back at 0.25, the first recorded level.
    for (auto c : { Case { false, 0.9f }, Case { true, 0.25f } })
    {
        cache.park (removedNode (std::make_unique<StatefulInstance> (0.9f)));
        auto taken = cache.take (identifier(), c.reset);
        ASSERT_TRUE (taken != nullptr);
        EXPECT_FLOAT_EQ (dynamic_cast<StatefulInstance&> (*taken).level, c.expected) << "reset " << c.reset;
    }

    cache.park (removedNode (std::make_unique<StatefulInstance> (0.9f, true)));
    EXPECT_TRUE (cache.take (identifier(), false) != nullptr) << "without a reset nothing is restored";

    cache.park (removedNode (std::make_unique<StatefulInstance> (0.9f, true)));
    // The restore throws inside take, which must answer with null and not let the exception out.
    // The instance is not put back either, as the size and the living count show.
    EXPECT_TRUE (cache.take (identifier(), true) == nullptr);
    EXPECT_EQ (cache.size(), 0);
    EXPECT_EQ (StatefulInstance::alive, aliveBefore) << "the refusing instance is deleted";
}

TEST (PluginInstanceCache, AParkedInstanceHasNoPlayHeadAndClearDeletesEveryOne)
{
    const int aliveBefore = StatefulInstance::alive;
    StillPlayHead playHead;
    auto instance = std::make_unique<StatefulInstance> (0.5f);
    // Kept because the unique pointer is moved away below; it may be read only while the cache
    // still holds the instance, so before clear.
    auto* raw = instance.get();
    // A processor stores only a plain pointer to its play head, so one that outlived the play head
    // would be left with a dangling pointer.
    instance->setPlayHead (&playHead);

    PluginInstanceCache cache;
    cache.park (removedNode (std::move (instance)));
    EXPECT_EQ (raw->getPlayHead(), nullptr);

    cache.park (removedNode (std::make_unique<StatefulInstance> (0.5f)));
    cache.clear();
    EXPECT_EQ (cache.size(), 0);
    // Back at the starting count, so clear deleted both parked instances and did not just forget
    // them.
    EXPECT_EQ (StatefulInstance::alive, aliveBefore);

    // A processor that is no plug-in instance is not kept.
    struct Plain : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        const juce::String getName() const override   { return "Plain"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using AudioProcessor::processBlock;
    };

    // Plain derives from AudioProcessor and not from AudioPluginInstance, so park has to turn it
    // away although it arrives in an ordinary node.
    cache.park (removedNode (std::make_unique<Plain>()));
    EXPECT_EQ (cache.size(), 0);
}

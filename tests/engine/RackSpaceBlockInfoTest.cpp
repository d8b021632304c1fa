// What the wiring view asks a rackspace about its blocks: the category that picks a
// block's icon, the information text of its tooltip, whether its plug-in is missing,
// and whether the rackspace follows MIDI clock.
#include "EngineTestEnvironment.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "QuietProcessor.h"

#include <gtest/gtest.h>

namespace
{
    /** A two-in, two-out block whose description carries a category (and the instrument
        flag) of the test's choice, in the internal format. */
    class DescribedBlock : public kvtest::QuietProcessor<juce::AudioPluginInstance>
    {
    public:
        // The name is built from the category, so a block made with "Effect" is called "Block
        // Effect", which is the name the information text test expects to read back.
        DescribedBlock (const juce::String& category, bool instrument)
            : QuietProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                               .withOutput ("Output", juce::AudioChannelSet::stereo())),
              name ("Block " + category), kind (category), isInstrument (instrument) {}

        const juce::String getName() const override   { return name; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using AudioPluginInstance::processBlock;

        void fillInPluginDescription (juce::PluginDescription& d) const override
        {
            d.name = d.descriptiveName = name;
            d.pluginFormatName = "Internal";
            d.category = kind;
            d.fileOrIdentifier = "9999";
            d.isInstrument = isInstrument;
            d.numInputChannels = d.numOutputChannels = 2;
        }

    private:
        const juce::String name, kind;
        const bool isInstrument;
    };

    // A block whose description carries the category text (and instrument flag).
    juce::uint32 addBlock (RackSpace& r, const juce::String& category, bool instrument = false, int latency = 0)
    {
        // Made as the concrete type and handed over as a unique_ptr: after the move below, block
        // is null, so the latency has to be set before it.
        auto block = std::make_unique<DescribedBlock> (category, instrument);
        block->setLatencySamples (latency);
        auto* node = r.addProcessorNode (std::move (block));
        // A refused node gives uid 0 instead of a null dereference, so the failure shows up in the
        // caller's expectation on that id.
        return node != nullptr ? node->nodeID.uid : 0;
    }
}

TEST (RackSpaceBlockInfo, CategoriesFollowTheDescription)
{
    // Declared before the rackspace, so it is destroyed after it: the rackspace is built on this
    // environment's context.
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Blocks");

    struct Case { const char* category; bool instrument; int code; };
    // Matching is not uniform in case: "Effect" and "effect" both give 1, but "Global" gives 7
    // while "global" falls through to 0. Text that matches nothing, and empty text, give 0 as
    // well.
    const Case cases[] = {
        { "Effect", false, 1 }, { "effect", false, 1 }, { "Fx|Delay", false, 1 }, { "Reverb", false, 1 },
        { "Spacializer", false, 1 }, { "Gain Control", false, 4 }, { "audio mixer", false, 4 },
        { "Analysis", false, 4 }, { "MIDI Utility", false, 3 }, { "Instrument|Synth", false, 2 },
        { "Synth", false, 2 }, { "Media Player", false, 2 }, { "Global", false, 7 }, { "global", false, 0 },
        { "Fx|Chorus", true, 2 },   // the instrument flag comes first
        { "Something else", false, 0 }, { "", false, 0 },
    };

    // The blocks pile up in one rackspace, so each answer must come from the id asked about and
    // not from whichever block was added first.
    for (auto& c : cases)
        EXPECT_EQ (r.blockNames().getPluginCategory (addBlock (r, c.category, c.instrument)), c.code) << c.category;

    EXPECT_EQ (r.blockNames().getPluginCategory (r.getState().getAudioInputNodeId()), 5);
    EXPECT_EQ (r.blockNames().getPluginCategory (r.getState().getAudioOutputNodeId()), 6);
    EXPECT_EQ (r.blockNames().getPluginCategory ((juce::uint32) r.addPlugin (kvtest::internalDescription ("Comment"))), 8);
    // No node has this id; the answer is the same 0 that an unmatched category gets.
    EXPECT_EQ (r.blockNames().getPluginCategory (987654), 0);

    juce::PluginDescription d;
    d.name = "Gone";
    d.category = "Effect";
    auto* missing = r.addProcessorNode (std::make_unique<ChameleonAudioProcessor> (d, false));
    // Has to stop the test on failure, since the next line dereferences the node.
    ASSERT_NE (missing, nullptr);
    EXPECT_TRUE (r.blockNames().isPluginMissing (missing->nodeID.uid));
    EXPECT_FALSE (r.blockNames().isPluginMissing (r.getState().getAudioInputNodeId()));
    // An id without a node does not count as a missing plug-in; only the placeholder block above
    // does.
    EXPECT_FALSE (r.blockNames().isPluginMissing (987654));
}

TEST (RackSpaceBlockInfo, TheInformationTextGivesTheLatencyInBoldOnlyWhenThereIsSome)
{
    // The sample rate fixes the milliseconds expected below: 480 samples / 48000 Hz = 0.01 s,
    // shown as 10.0ms.
    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace r (env.context(), "Info");

    const auto none = r.blockNames().getPluginInfoText (addBlock (r, "Effect"));
    EXPECT_EQ (none.getText(), "Name:\t Block Effect\nType:\t Effect\nFormat: Internal\nLatency: 0 samples [0.0ms]\n");
    // Guards the index below, which would be -1 if the text had no attributes.
    ASSERT_GT (none.getNumAttributes(), 0);
    // The last attribute covers the end of the text, where the latency stands, so this is the one
    // that would be bold.
    EXPECT_FALSE (none.getAttribute (none.getNumAttributes() - 1).font.isBold());
    EXPECT_EQ (none.getWordWrap(), juce::AttributedString::none);

    const auto some = r.blockNames().getPluginInfoText (addBlock (r, "Effect", false, 480));
    EXPECT_TRUE (some.getText().endsWith ("Latency: 480 samples [10.0ms]\n")) << some.getText();
    // Exactly two runs, a plain one followed by a bold one; the count also makes indices 0 and 1
    // valid for the checks that follow.
    ASSERT_EQ (some.getNumAttributes(), 2);
    EXPECT_FALSE (some.getAttribute (0).font.isBold());
    EXPECT_TRUE (some.getAttribute (1).font.isBold());

    EXPECT_EQ (r.blockNames().getPluginInfoText (987654).getText(), "Unknown");
}

TEST (RackSpaceBlockInfo, MidiClockIsFollowedOnlyWhenTheRackspaceAsksForIt)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Clock");
    EXPECT_FALSE (r.isSyncedToMidiClock());
    // The setting is changed in place on a rackspace that was never activated, and the next query
    // already has to see it.
    r.getSettings().syncClock = true;
    EXPECT_TRUE (r.isSyncedToMidiClock());
}

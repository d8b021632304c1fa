// The internal blocks' shared answers: every block describes itself as it always has
// (the description is what gig files and the plug-in list store and look blocks up
// by), and the defaults they take from their base answer as each block did on its own.
#include "engine/InternalPluginRegistry.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "internalplugins/MIDIMonitorProcessor.h"
#include "internalplugins/MidiChannelRemapperProcessor.h"
#include "internalplugins/MidiFilterProcessor.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    struct Expected
    {
        const char* block;
        std::function<std::unique_ptr<InternalBlockProcessor>()> make;
        juce::String name;    // empty: the block's getName
        const char* descriptiveName;
        const char* category;
        const char* identifier;
        int uniqueId, ins, outs;
        bool acceptsMidi, producesMidi;
    };

    template <typename Block, typename... Args>
    std::function<std::unique_ptr<InternalBlockProcessor>()> maker (Args... args)
    {
        return [=] { return std::make_unique<Block> (args...); };
    }

    const Expected blocks[] = {
        { "MIDI Monitor", maker<MIDIMonitorProcessor>(), "MIDI Monitor", "MIDI Monitor", "MIDI Utility", "424262", 424252, 0, 1, true, true },
        { "MIDI Filter", maker<MidiFilterProcessor>(), "MIDI Filter", "MIDI Filter", "MIDI Utility", "424261", 424251, 0, 1, true, true },
        { "MIDI Channel Constrainer", maker<MidiChannelRemapperProcessor>(), "MIDI Channel Constrainer", "MIDI Channel Constrainer",
          "MIDI Utility", "424252", 424252, 0, 1, true, true },
        { "System Actions", maker<KVSystemControlProcessor>(), "System Actions", "System Actions", "System and Miscellaneous",
          "4245628", 4245628, 0, 1, true, true },
        { "Pitch Detector", maker<PitchDetectorAudioProcessor>(), "Pitch Detector", "PitchDetector", "Pitch", "4242", 4242, 1, 1, false, false },
        { "Streaming player", maker<StreamingAudioFilePlayerProcessor>(), "Streaming Audio File Player", "Streaming Audio Fie Player",
          "Media Player", "424362", 424251, 0, 1, false, false },
        { "MIDI file player", maker<MidiFilePlayerAudioProcessor> (true), "MIDI File Player", "MIDI File Player", "Media Player",
          "424261", 424251, 0, 1, false, true },
        // The gain control and the mixer name and count their channels by variant.
        { "Gain (stereo)", maker<GainControlAudioProcessor> (2), GainControlAudioProcessor::descriptionNameFor (2), "Gain",
          "Gain Control", "4242", 4242, 2, 2, false, false },
        { "Audio Mixer", maker<AudioMixerProcessor> (0), {}, "Audio Mixer", "Audio Mixer",
          InternalPluginRegistry::audioMixerIdentifier, 4242, -1, -1, false, false },
    };
}

TEST (InternalBlockProcessor, EveryBlockDescribesItselfAsBefore)
{
    for (const auto& e : blocks)
    {
        SCOPED_TRACE (e.block);
        auto block = e.make();
        juce::PluginDescription d;
        d.version = "stale";
        d.isInstrument = true;
        d.hasSharedContainer = true;
        d.lastFileModTime = juce::Time (12345);
        d.lastInfoUpdateTime = juce::Time (12345);
        block->fillInPluginDescription (d);

        EXPECT_EQ (d.name, e.name.isNotEmpty() ? e.name : block->getName());
        EXPECT_EQ (d.descriptiveName, e.descriptiveName);
        EXPECT_EQ (d.pluginFormatName, "Internal");
        EXPECT_EQ (d.category, e.category);
        EXPECT_EQ (d.manufacturerName, "Korvane");
        EXPECT_EQ (d.version, "1.0");
        EXPECT_EQ (d.fileOrIdentifier, e.identifier);
        EXPECT_EQ (d.uniqueId, e.uniqueId);
        EXPECT_EQ (d.deprecatedUid, e.uniqueId);
        EXPECT_FALSE (d.isInstrument);
        EXPECT_EQ (d.numInputChannels, e.ins >= 0 ? e.ins : block->getTotalNumInputChannels());
        EXPECT_EQ (d.numOutputChannels, e.outs >= 0 ? e.outs : block->getTotalNumOutputChannels());
        EXPECT_FALSE (d.hasSharedContainer);
        EXPECT_EQ (d.lastFileModTime, juce::Time());
        EXPECT_EQ (d.lastInfoUpdateTime, juce::Time());

        EXPECT_EQ (block->acceptsMidi(), e.acceptsMidi);
        EXPECT_EQ (block->producesMidi(), e.producesMidi);
        EXPECT_TRUE (block->hasEditor());
        EXPECT_EQ (block->getTailLengthSeconds(), 0.0);
    }
}

TEST (InternalBlockProcessor, TheMidiBlocksTakeEveryBusLayout)
{
    // The blocks without buses of their own keep whatever layout the graph asks for.
    for (const auto& e : blocks)
    {
        if (! e.acceptsMidi)
            continue;

        SCOPED_TRACE (e.block);
        auto block = e.make();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (block->isBusesLayoutSupported (layout));
    }
}

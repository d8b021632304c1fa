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
        // A factory and not a block, so that each test works on a fresh one and no state passes
        // from test to test.
        std::function<std::unique_ptr<InternalBlockProcessor>()> make;
        juce::String name;    // empty: the block's getName
        const char* descriptiveName;
        const char* category;
        const char* identifier;
        // A negative ins or outs means that the expected count is the one the block itself
        // reports, as in the mixer's row.
        int uniqueId, ins, outs;
        bool acceptsMidi, producesMidi;
    };

    // The arguments are captured by value, so the factory can be called long after maker has
    // returned, and as often as needed. Block must derive from InternalBlockProcessor for the
    // pointer to convert.
    template <typename Block, typename... Args>
    std::function<std::unique_ptr<InternalBlockProcessor>()> maker (Args... args)
    {
        return [=] { return std::make_unique<Block> (args...); };
    }

    // The table is built before main runs, but it only stores factories; no block is constructed
    // until a test calls make. The numeric id does not tell blocks apart by itself: the monitor
    // and the channel constrainer share 424252, and the filter and both players share 424251.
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
        // These fields start with values that no block should give, so a description that leaves
        // one of them untouched fails below instead of passing by luck.
        d.version = "stale";
        d.isInstrument = true;
        d.hasSharedContainer = true;
        d.lastFileModTime = juce::Time (12345);
        d.lastInfoUpdateTime = juce::Time (12345);
        block->fillInPluginDescription (d);

        // The mixer's row has an empty name, which stands for the block's own getName.
        EXPECT_EQ (d.name, e.name.isNotEmpty() ? e.name : block->getName());
        EXPECT_EQ (d.descriptiveName, e.descriptiveName);
        EXPECT_EQ (d.pluginFormatName, "Internal");
        EXPECT_EQ (d.category, e.category);
        EXPECT_EQ (d.manufacturerName, "Korvane");
        EXPECT_EQ (d.version, "1.0");
        EXPECT_EQ (d.fileOrIdentifier, e.identifier);
        EXPECT_EQ (d.uniqueId, e.uniqueId);
        // Both id fields carry the same number, so a lookup by either one finds the block.
        EXPECT_EQ (d.deprecatedUid, e.uniqueId);
        EXPECT_FALSE (d.isInstrument);
        // With -1 in the row, the description is checked against the block's own channel total, so
        // the two must agree whatever the variant.
        EXPECT_EQ (d.numInputChannels, e.ins >= 0 ? e.ins : block->getTotalNumInputChannels());
        EXPECT_EQ (d.numOutputChannels, e.outs >= 0 ? e.outs : block->getTotalNumOutputChannels());
        EXPECT_FALSE (d.hasSharedContainer);
        // A default juce::Time is time zero; it must replace the 12345 put in above.
        EXPECT_EQ (d.lastFileModTime, juce::Time());
        EXPECT_EQ (d.lastInfoUpdateTime, juce::Time());

        // These answers are asked of the block itself and not read from the description, so they
        // also cover blocks that leave them to their base.
        EXPECT_EQ (block->acceptsMidi(), e.acceptsMidi);
        EXPECT_EQ (block->producesMidi(), e.producesMidi);
        EXPECT_TRUE (block->hasEditor());
        EXPECT_EQ (block->getTailLengthSeconds(), 0.0);
    }
}

// The rows are picked by acceptsMidi, which leaves the monitor, the filter, the channel
// constrainer and the system actions.
TEST (InternalBlockProcessor, TheMidiBlocksTakeEveryBusLayout)
{
    // The blocks without buses of their own keep whatever layout the graph asks for.
    for (const auto& e : blocks)
    {
        // The MIDI file player is passed over too: it produces MIDI but does not accept it.
        if (! e.acceptsMidi)
            continue;

        SCOPED_TRACE (e.block);
        auto block = e.make();
        juce::AudioProcessor::BusesLayout layout;
        // Stereo in and mono out is on purpose unlike the 0 in and 1 out that these blocks
        // describe, so accepting it shows that the layout is not compared with their own.
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (block->isBusesLayoutSupported (layout));
    }
}

TEST (InternalBlockProcessor, TheBlocksKeepTheirFlagsAndPinNames)
{
    // What each block once answered in its own overrides, now given as its traits.
    struct Traits
    {
        const char* block;
        std::function<std::unique_ptr<InternalBlockProcessor>()> make;
        // The two flags are independent: the monitor has both, the gain control only the first and
        // the pitch detector only the second.
        bool mayRest, takesLock;
        // The two names go together: the check below looks at inputName alone and then compares
        // both, so a row that gives an input name must give an output name as well.
        const char* inputName;    // null: not a fixed name
        const char* outputName;
    };

    const Traits traits[] = {
        { "MIDI Monitor", maker<MIDIMonitorProcessor>(), true, true,
          "MIDI Input - messages to be monitored", "MIDI Output mirrors incoming MIDI messages" },
        { "MIDI Filter", maker<MidiFilterProcessor>(), true, true,
          "MIDI Input messages to be remapped or blocked", "MIDI Output - modified MIDI messages" },
        { "MIDI Channel Constrainer", maker<MidiChannelRemapperProcessor>(), true, false,
          "MIDI Input", "MIDI Output mapped to new MIDI channel" },
        { "System Actions", maker<KVSystemControlProcessor>(), false, true, "MIDI Input", "MIDI Output" },
        { "Gain (stereo)", maker<GainControlAudioProcessor> (2), true, false, "2", "2" },
        { "Audio Mixer", maker<AudioMixerProcessor> (0), true, false, nullptr, nullptr },
        { "Pitch Detector", maker<PitchDetectorAudioProcessor>(), false, true, "2", "2" },
        { "Streaming player", maker<StreamingAudioFilePlayerProcessor>(), false, true, nullptr, nullptr },
    };

    // JUCE marks the channel name calls as deprecated. The pair of macros has to enclose them, or
    // the build would warn here.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (const auto& t : traits)
    {
        SCOPED_TRACE (t.block);
        auto block = t.make();
        EXPECT_EQ (block->mayRestWhenFaded(), t.mayRest);
        EXPECT_EQ (block->takesItsCallbackLock(), t.takesLock);

        // Every pin of a MIDI block has the same name; the audio blocks number theirs.
        if (t.inputName != nullptr)
        {
            // The index counts from 0, so 1 is the second pin and a block that numbers its pins
            // answers "2". The pitch detector, with one channel each way, is asked too, so the
            // name has to follow from the index alone.
            EXPECT_EQ (block->getInputChannelName (1), t.inputName);
            EXPECT_EQ (block->getOutputChannelName (1), t.outputName);
        }
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// Covers both directions: the exact text that is written, then which tags are accepted when it is
// read.
TEST (InternalBlockProcessor, TheSavedStateIsOneElementOfTheBlocksTag)
{
    MIDIMonitorProcessor monitor;
    // True is the value worth saving, because a fresh block answers false, as the refused states
    // below show.
    monitor.setShowingSysexIndices (true);

    juce::MemoryBlock saved;
    monitor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // An assertion that stops the test, since the next line dereferences the result.
    ASSERT_NE (xml, nullptr);
    // Written on one line without a header, the element can be compared as a whole, so an extra
    // attribute or a changed tag would fail. The flag is stored as 1.
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PLUGINSTATE SHOWSYSEXINDICES=\"1\"/>");

    // Text that parses as XML is packed in JUCE's binary form, as a real state would be. Anything
    // else goes in as raw bytes and plays the part of damaged data.
    const auto restore = [] (const juce::String& text)
    {
        // A new block for each text, so a true answer can only come from the state just loaded.
        MIDIMonitorProcessor block;
        juce::MemoryBlock state;
        if (auto element = juce::parseXML (text))
            juce::AudioProcessor::copyXmlToBinary (*element, state);
        else
            state.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        block.setStateInformation (state.getData(), (int) state.getSize());
        return block.isShowingSysexIndices();
    };

    EXPECT_TRUE (restore ("<PLUGINSTATE SHOWSYSEXINDICES=\"1\"/>"));
    EXPECT_TRUE (restore ("<pluginstate SHOWSYSEXINDICES=\"1\"/>"));   // the tag in any case
    // The flag is set in this state too, so the false answer is due to the tag alone.
    EXPECT_FALSE (restore ("<OTHERSTATE SHOWSYSEXINDICES=\"1\"/>"));
    EXPECT_FALSE (restore ("not a state"));

    // An empty pitch detector state is written as it always was.
    PitchDetectorAudioProcessor pitch;
    juce::MemoryBlock empty;
    // With nothing to store, the block still writes its element, under a tag of its own, instead
    // of leaving the data empty.
    pitch.getStateInformation (empty);
    const auto pitchXml = juce::AudioProcessor::getXmlFromBinary (empty.getData(), (int) empty.getSize());
    ASSERT_NE (pitchXml, nullptr);
    EXPECT_EQ (pitchXml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), "<PITCHDETECTORSTATE/>");
}

/*
 * Exercises three pieces of the layout XML code: the text scan that finds how many audio channels
 * a file's connections need, the reader and writer for bus layouts, and the rule for which blocks
 * get a layout element. The scan works on raw text, so its cases vary the spelling of one line.
 * The bus tests write from a channel set list and read into an existing one. The last test needs
 * an installed VST plug-in.
 */
#include "../EngineTestEnvironment.h"
#include "engine/InternalPlugin.h"
#include "engine/ProcessorLayoutXml.h"

#include <gtest/gtest.h>

namespace
{
    // Builds the form of line that the scan recognises: leading spaces, then srcID, srcChannel,
    // dstID and dstChannel in this order, with a newline at the end so that joined calls give one
    // element per line.
    juce::String connection (int src, int srcChannel, int dst, int dstChannel)
    {
        return "    <CONNECTION srcID=\"" + juce::String (src) + "\" srcChannel=\"" + juce::String (srcChannel)
             + "\" dstID=\"" + juce::String (dst) + "\" dstChannel=\"" + juce::String (dstChannel) + "\"/>\n";
    }
}

TEST (ConnectionScan, CountsTheHighestChannelsOfTheAudioBlocksOnly)
{
    struct Case { const char* what; juce::String text; int inputs, outputs; };

    // Id 1 is the audio input block and id 2 the output block. Channels count from 0, so a highest
    // channel of 3 means 4 inputs. A channel that is no number reads as 0 and therefore still
    // counts as one input.
    const Case cases[] = {
        { "no connection", "<VANTOR>\n</VANTOR>\n", 0, 0 },
        { "input channels 0 and 3", connection (1, 0, 5, 0) + connection (1, 3, 5, 1), 4, 0 },
        { "output channel 7", connection (5, 0, 2, 7), 0, 8 },
        { "other blocks", connection (5, 3, 6, 9) + connection (3, 2, 4, 1), 0, 0 },
        { "input straight to output", connection (1, 2, 2, 5), 3, 6 },
        { "attributes in another order",
          "<CONNECTION dstID=\"2\" srcID=\"1\" srcChannel=\"4\" dstChannel=\"4\"/>\n", 0, 0 },
        { "spread over two lines",
          "<CONNECTION srcID=\"1\" srcChannel=\"4\"\n dstID=\"2\" dstChannel=\"4\"/>\n", 0, 0 },
        { "not at the start of the line", "x <CONNECTION srcID=\"1\" srcChannel=\"4\" dstID=\"2\" dstChannel=\"4\"/>\n", 0, 0 },
        { "a channel that is no number", "<CONNECTION srcID=\"1\" srcChannel=\"abc\" dstID=\"2\" dstChannel=\"3\"/>\n", 1, 4 },
    };

    for (auto& c : cases)
    {
        // Starting from -5 proves that the scan writes both results, even where the right answer
        // is 0.
        int inputs = -5, outputs = -5;
        findUsedAudioChannels (c.text, inputs, outputs);
        EXPECT_EQ (inputs, c.inputs) << c.what;
        EXPECT_EQ (outputs, c.outputs) << c.what;
    }
}

TEST (BusLayoutElement, WritesEveryBusAndReadsIndicesIntoTheCurrentLayout)
{
    juce::XmlElement parent ("PROCESSORLAYOUT");
    writeBusLayoutXml (parent, "BUSOUTPUTS", { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() });
    auto* outs = parent.getChildByName ("BUSOUTPUTS");
    ASSERT_NE (outs, nullptr);
    ASSERT_EQ (outs->getNumChildElements(), 2);
    EXPECT_EQ (outs->getChildElement (0)->getStringAttribute ("index"), "0");
    EXPECT_EQ (outs->getChildElement (0)->getStringAttribute ("layout"), "L R");
    EXPECT_EQ (outs->getChildElement (1)->getStringAttribute ("layout"), "disabled");

    // Index 3 on a processor with one bus appends the set three times.
    juce::XmlElement e ("BUSINPUTS");
    auto* bus = e.createNewChildElement ("PROCESSORBUS");
    bus->setAttribute ("index", 3);
    bus->setAttribute ("layout", "L R");
    // The list starts with one mono bus, which index 3 must leave alone while it fills positions 1
    // to 3.
    juce::Array<juce::AudioChannelSet> buses { juce::AudioChannelSet::mono() };
    readBusLayoutXml (&e, buses);
    ASSERT_EQ (buses.size(), 4);
    EXPECT_EQ (buses[0], juce::AudioChannelSet::mono());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (buses[i], juce::AudioChannelSet::stereo());

    // Replacing, "disabled", an empty layout, and indices a damaged file could use to
    // grow the layout without end.
    juce::XmlElement more ("BUSINPUTS");
    // An empty index argument leaves the attribute out altogether, which is what makes the reader
    // fall back to its default.
    auto add = [&more] (const juce::String& index, const juce::String& layout)
    {
        auto* b = more.createNewChildElement ("PROCESSORBUS");
        if (index.isNotEmpty()) b->setAttribute ("index", index);
        b->setAttribute ("layout", layout);
    };
    add ("", "disabled");          // index defaults to 0
    add ("1", "");                 // no layout: ignored
    add ("-1", "L R");
    add ("2000000000", "L R");
    // The list still holds mono and three stereo sets here. The first element disables bus 0, the
    // second leaves bus 1 stereo, and the indices -1 and 2000000000 must not change the size of 4.
    readBusLayoutXml (&more, buses);
    ASSERT_EQ (buses.size(), 4);
    EXPECT_TRUE (buses[0].isDisabled());
    EXPECT_EQ (buses[1], juce::AudioChannelSet::stereo());
}

TEST (BusLayoutElement, OnlyBlocksWithAnEditableLayoutGetOne)
{
    kvtest::EngineTestEnvironment env;
    juce::String error;

    auto fixed = env.formatManager.createPluginInstance (kvtest::internalDescription ("Gain Control (mono)"), 48000.0, 512, error);
    ASSERT_NE (fixed, nullptr) << error;
    auto* internal = dynamic_cast<InternalPlugin*> (fixed.get());
    ASSERT_NE (internal, nullptr);
    // The flag is set by hand, so the same block can be tested both without and with an editable
    // layout.
    internal->busLayoutEditable = false;

    juce::XmlElement a ("PROCESSOR");
    addProcessorLayoutXml (*fixed, a);
    EXPECT_EQ (a.getChildByName ("PROCESSORLAYOUT"), nullptr);

    internal->busLayoutEditable = true;
    // An existing child is needed to show that the layout goes to the end rather than to the
    // front.
    a.createNewChildElement ("OTHER");
    addProcessorLayoutXml (*fixed, a);
    ASSERT_EQ (a.getNumChildElements(), 2);
    auto* layout = a.getChildElement (1);   // appended last
    EXPECT_TRUE (layout->hasTagName ("PROCESSORLAYOUT"));
    EXPECT_TRUE (layout->getChildElement (0)->hasTagName ("BUSINPUTS"));
    EXPECT_TRUE (layout->getChildElement (1)->hasTagName ("BUSOUTPUTS"));

    // Every external plug-in gets one.
    juce::VSTPluginFormat vst;
    // Asks the format directly for the description; if the plug-in is not installed the test fails
    // here instead of being skipped.
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, "/usr/lib/vst/Kars-vst.so");
    ASSERT_FALSE (found.isEmpty());
    auto external = env.formatManager.createPluginInstance (*found[0], 48000.0, 512, error);
    ASSERT_NE (external, nullptr) << error;
    juce::XmlElement b ("PROCESSOR");
    addProcessorLayoutXml (*external, b);
    auto* outs = b.getChildByName ("PROCESSORLAYOUT")->getChildByName ("BUSOUTPUTS");
    ASSERT_NE (outs, nullptr);
    EXPECT_GE (outs->getNumChildElements(), 1);
}

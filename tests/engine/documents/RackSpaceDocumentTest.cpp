/*
 * Checks how rack spaces, and the plug-in blocks inside them, are written to XML and restored from
 * it, in memory and through files. Most tests make a rack space in a test environment, restore a
 * handwritten or freshly written element into it, and then look at the settings, variations, graph
 * or blocks that result. Damaged input is covered throughout: wrong ids, huge channel numbers,
 * broken states and plug-ins that cannot be found. The file tests compare saved bytes, so they
 * depend on names and uids being equal before the second save. Several tests need a VST plug-in at
 * a fixed path.
 */
#include "../EngineTestEnvironment.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "engine/StateCompression.h"
#include "plugins/KVPluginDescription.h"
#include "widgets/RackView.h"

#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
    using kvtest::vstDescription;
    // The rack space belongs to the gig's list, so the reference is good only until the list is
    // cleared.
    RackSpace& addRackspace (kvtest::EngineTestEnvironment& env, const juce::String& name)
    {
        return *env.gig->getRackspace (env.gig->addNewRackspace (name, true));
    }

    // Restores from text and drops the reported channel counts. A failed parse ends this helper
    // but not the calling test, so the text is put into the failure message.
    void restore (RackSpace& r, const juce::String& xmlText, bool asCopy = false)
    {
        auto xml = juce::XmlDocument::parse (xmlText);
        ASSERT_NE (xml, nullptr) << xmlText;
        int ins = 0, outs = 0;
        r.restoreFromXml (*xml, ins, outs, asCopy, false, {});
    }

    juce::String readFile (const juce::File& f)   { return f.loadFileAsString(); }
}

TEST (RackspaceElement, AttributesTakeTheirDefaultsWhenAbsent)
{
    kvtest::EngineTestEnvironment env;
    struct Case { const char* attributes; float bpm; int num, den; bool reset, sync; float maxDe, maxDeIn; bool holdover; double zoom; int vx, vy; };

    // An empty resetTimeInfo counts as absent and gives true, while "0" gives false.
    // maxDeactivationTimeIn falls back to maxDeactivationTime, not to a constant: 1.5 alone gives
    // 1.5 for both, and an explicit 0.25 overrides it.
    const Case cases[] = {
        { "", 120.0f, 4, 4, true, false, 2.5f, 2.5f, false, 1.0, 0, 0 },
        { "resetTimeInfo=\"\"", 120.0f, 4, 4, true, false, 2.5f, 2.5f, false, 1.0, 0, 0 },
        { "resetTimeInfo=\"0\"", 120.0f, 4, 4, false, false, 2.5f, 2.5f, false, 1.0, 0, 0 },
        { "maxDeactivationTime=\"1.5\"", 120.0f, 4, 4, true, false, 1.5f, 1.5f, false, 1.0, 0, 0 },
        { "maxDeactivationTime=\"1.5\" maxDeactivationTimeIn=\"0.25\"", 120.0f, 4, 4, true, false, 1.5f, 0.25f, false, 1.0, 0, 0 },
        { "bpm=\"97.5\" timeNum=\"7\" timeDen=\"8\" syncClock=\"1\" useHoldover=\"1\" zoomLevel=\"0.5\" viewX=\"10\" viewY=\"-3\"",
          97.5f, 7, 8, true, true, 2.5f, 2.5f, true, 0.5, 10, -3 },
    };

    for (auto& c : cases)
    {
        RackSpace& r = addRackspace (env, "Defaults");
        // These values differ from the defaults, so a restore that merely skipped absent
        // attributes would leave 61 bpm behind and fail the first case.
        r.getSettings().bpm = 61.0f; r.getSettings().resetTimeInfo = false; r.getSettings().useHoldover = true;
        restore (r, juce::String ("<RACKSPACE name=\"Defaults\" ") + c.attributes + "/>");
        EXPECT_FLOAT_EQ (r.getSettings().bpm, c.bpm) << c.attributes;
        EXPECT_EQ (r.getSettings().timeNum, c.num) << c.attributes;
        EXPECT_EQ (r.getSettings().timeDen, c.den) << c.attributes;
        EXPECT_EQ (r.getSettings().resetTimeInfo, c.reset) << c.attributes;
        EXPECT_EQ (r.getSettings().syncClock, c.sync) << c.attributes;
        EXPECT_FLOAT_EQ (r.getSettings().maxDeactivationTime, c.maxDe) << c.attributes;
        EXPECT_FLOAT_EQ (r.getSettings().maxDeactivationTimeIn, c.maxDeIn) << c.attributes;
        EXPECT_EQ (r.getSettings().useHoldover, c.holdover) << c.attributes;
        EXPECT_DOUBLE_EQ (r.getSettings().zoomLevel, c.zoom) << c.attributes;
        EXPECT_EQ (r.getSettings().viewX, c.vx) << c.attributes;
        EXPECT_EQ (r.getSettings().viewY, c.vy) << c.attributes;
        // Clears the list so that the next case can use the same name without getting a suffix.
        // The reference r must not be used after this.
        env.gig->deleteAllRackspaces (true);
    }
}

TEST (RackspaceElement, VariationsUidAndNameFollowTheirRules)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = addRackspace (env, "Keys");
    RackSpace& other = addRackspace (env, "Pad");
    r.variations().addVariation ("Verse");
    // A new rack space already has one variation, so the added one is the second, at index 1.
    ASSERT_EQ (r.variations().getNumVariations(), 2);

    // Without "activePreset" the variations stay as they were.
    restore (r, "<RACKSPACE name=\"Keys\"><PRESET name=\"Ignored\"/></RACKSPACE>");
    EXPECT_EQ (r.variations().getNumVariations(), 2);
    EXPECT_EQ (r.variations().getVariationName (1), "Verse");

    // With it they are replaced; the current one is kept within the list.
    restore (r, "<RACKSPACE name=\"Keys\" activePreset=\"9\"><PRESET name=\"A\" pcNumber=\"261\"/><PRESET name=\"B\"/></RACKSPACE>");
    // Index 9 does not exist among two variations, so the last one, index 1, becomes current.
    ASSERT_EQ (r.variations().getNumVariations(), 2);
    EXPECT_EQ (r.variations().getVariationName (0), "A");
    EXPECT_EQ (r.variations().getCurrentVariationIndex(), 1);
    // The program change number joins bank and program as bank * 256 + program: 1 * 256 + 5 = 261.
    // The first argument is 0 because this rack space was added first.
    EXPECT_EQ (env.gig->getProgramChangeForVariation (0, 0), 261);   // program 5, bank 1

    // No PRESET at all still leaves one variation.
    restore (r, "<RACKSPACE name=\"Keys\" activePreset=\"0\"/>");
    EXPECT_EQ (r.variations().getNumVariations(), 1);

    // A uid that another rackspace holds is not taken; a copy never takes one.
    const auto ownUid = r.getUid();
    restore (r, "<RACKSPACE name=\"Keys\" uid=\"" + other.getUid() + "\"/>");
    EXPECT_EQ (r.getUid(), ownUid);
    restore (r, "<RACKSPACE name=\"Keys\" uid=\"0123456789abcdef0123456789abcdef\"/>", true);
    EXPECT_EQ (r.getUid(), ownUid);
    restore (r, "<RACKSPACE name=\"Keys\" uid=\"0123456789abcdef0123456789abcdef\"/>");
    EXPECT_EQ (r.getUid(), "0123456789abcdef0123456789abcdef");

    // A name that another rackspace has gets a suffix; its own name stays.
    restore (r, "<RACKSPACE name=\"pad\"/>");
    // The comparison ignores case: "pad" clashes with the other rack space's "Pad". The proposed
    // spelling is kept and only the suffix is added.
    EXPECT_EQ (r.getName(), "pad_1");
    restore (r, "<RACKSPACE name=\"pad_1\"/>");
    EXPECT_EQ (r.getName(), "pad_1");

    // Two scripts are joined in document order.
    restore (r, "<RACKSPACE name=\"Keys\"><SCRIPT_CONTENT>var a : int\n</SCRIPT_CONTENT><SCRIPT_CONTENT>var b : int</SCRIPT_CONTENT></RACKSPACE>");
    // The line break between the two parts comes from the first element's own text.
    EXPECT_EQ (r.getScriptOwner().getSource(), "var a : int\nvar b : int");
}

TEST (RackspaceElement, ConnectionsReportTheirChannelsAndImpossibleOnesAreDropped)
{
    kvtest::EngineTestEnvironment env (48000.0, 512, 4, 2);
    RackSpace& r = addRackspace (env, "Wires");
    const auto gain = kvtest::internalDescription ("Gain Control (mono)");
    const auto id = (juce::uint32) r.addPlugin (gain);
    // Starting from the rack space's own XML keeps the gain block and its id in the element, so
    // the connections added below have a real block to refer to.
    auto element = r.createXml (false);

    // Elements are appended in call order. The removal further down relies on the connection with
    // the huge channel being the last child.
    auto connect = [&] (int src, int srcCh, int dst, int dstCh)
    {
        auto* c = element->createNewChildElement ("CONNECTION");
        c->setAttribute ("srcID", src); c->setAttribute ("srcChannel", srcCh);
        c->setAttribute ("dstID", dst); c->setAttribute ("dstChannel", dstCh);
    };
    connect (1, 5, (int) id, 0);           // the input block has four channels
    connect (1, 2, (int) id, 0);
    connect ((int) id, 0, 2, 1);
    connect (1, 0, 2, 7);                  // straight through: raises the inputs only
    connect (999, 0, 2, 0);                // no such block
    connect (1, 2000000000, 2, 0);         // a channel a damaged file could hold

    int ins = 0, outs = 0;
    r.restoreFromXml (*element, ins, outs, false, false, {});
    // Channel 2000000000 would ask for 2000000001 inputs, which is cut to 256.
    EXPECT_EQ (ins, 256);                  // kept within what the device layer carries
    // The connection from the gain block to output channel 1 gives 1 + 1 = 2. The straight
    // connection to channel 7 does not raise this to 8.
    EXPECT_EQ (outs, 2);

    const auto connections = r.getGraph()->getConnections();
    // Two of the six survive: input channel 2 to the gain block, and the gain block to output
    // channel 1. The others name a channel or a block that does not exist here.
    ASSERT_EQ (connections.size(), 2u);
    EXPECT_EQ (connections[0].source.channelIndex, 2);

    int ins2 = 0, outs2 = 0;
    // With the huge channel gone, the highest input channel named is 5, which gives 6. That
    // connection itself is dropped for lack of a fifth and sixth input, so the counts tell what
    // the document asks for, not what could be connected.
    element->removeChildElement (element->getChildElement (element->getNumChildElements() - 1), true);
    r.restoreFromXml (*element, ins2, outs2, false, false, {});
    EXPECT_EQ (ins2, 6);
}

TEST (RackspaceElement, StoredIdsNeverReplaceTheAudioBlocks)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = addRackspace (env, "Ids");
    // The pointer is kept so that the test can tell the original block from a new one placed under
    // the same id.
    auto* input = r.getState().getAudioInputBlock();
    auto element = r.createXml (false);

    // Ids 1 and 2 collide with the audio blocks, and 7 appears twice, so the second 7 collides
    // with a block restored just before it.
    for (int id : { 1, 2, 7, 7 })
    {
        juce::XmlElement p ("PROCESSOR");
        p.setAttribute ("id", id);
        p.addChildElement (KVPluginDescription (kvtest::internalDescription ("Gain Control (mono)")).createXml().release());
        // The element p lives on the stack, so a heap copy is made for the parent, which takes
        // ownership of its children.
        element->addChildElement (new juce::XmlElement (p));
    }

    int ins = 0, outs = 0;
    r.restoreFromXml (*element, ins, outs, false, false, {});
    EXPECT_EQ (r.getState().getAudioInputBlock(), input);
    EXPECT_EQ (r.getProcessorForNode (1), input);
    EXPECT_NE (dynamic_cast<IOAudioProcessor*> (r.getProcessorForNode (2)), nullptr);
    // None of the four stored blocks may be lost to a collision: three built-in blocks plus four
    // restored ones make seven nodes.
    EXPECT_EQ (r.getGraph()->getNumNodes(), 3 + 4);   // the MIDI In block and each stored block, under free ids
}

TEST (ProcessorElement, StateFormsAndDamagedStates)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = addRackspace (env, "States");
    const auto m = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
    auto* node = r.getGraph()->getNodeForId (RackSpace::NodeID (m));
    // A value other than the default is needed, since each case below tells a restored state from
    // a refused one by this parameter alone.
    node->getProcessor()->getParameters()[0]->setValueNotifyingHost (0.25f);
    // The default is read from an untouched block in a temporary rack space, so the test does not
    // depend on a number written here.
    const float defaultValue = [&] { RackSpace t (env.context(), "t"); auto id = (juce::uint32) t.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
                                     return t.getProcessorForNode (id)->getParameters()[0]->getValue(); }();

    juce::MemoryBlock state;
    node->getProcessor()->getStateInformation (state);
    // The second argument chooses the form: true writes plain base-64 under PROCESSORSTATE, false
    // writes zlib data under PROCESSORSTATEZ.
    auto plain = r.createProcessorXml (*node, true);
    const auto plainText = plain->getChildByName ("PROCESSORSTATE")->getAllSubText();

    auto compressed = r.createProcessorXml (*node, false);
    juce::MemoryBlock z;
    ASSERT_TRUE (z.fromBase64Encoding (compressed->getChildByName ("PROCESSORSTATEZ")->getAllSubText()));
    // The size is checked before the two header bytes are read. They are the zlib header for the
    // highest compression level, which pins the format that gets written.
    ASSERT_GE (z.getSize(), 2u);
    EXPECT_EQ ((juce::uint8) z[0], 0x78);
    EXPECT_EQ ((juce::uint8) z[1], 0xda);

    // One damaged stream ends halfway. The other keeps its length and a valid header but has bits
    // flipped in the middle, so the damage shows up only while inflating.
    juce::MemoryBlock truncated (z.getData(), z.getSize() / 2);
    juce::MemoryBlock garbage (z);
    static_cast<char*> (garbage.getData())[z.getSize() / 2] ^= 0x55;

    struct Case { const char* what; int cmp; const char* tag; juce::String text; bool restoresState; };
    // The cmp attribute decides whether the compressed child is looked at. With 1 a lone plain
    // child is still accepted; with 0 a compressed child is ignored, and the block keeps its
    // default.
    const Case cases[] = {
        { "plain", 0, "PROCESSORSTATE", plainText, true },
        { "compressed", 1, "PROCESSORSTATEZ", z.toBase64Encoding(), true },
        { "cmp 1 with only the plain child", 1, "PROCESSORSTATE", plainText, true },
        { "cmp 0 ignores the compressed child", 0, "PROCESSORSTATEZ", z.toBase64Encoding(), false },
        { "truncated zlib", 1, "PROCESSORSTATEZ", truncated.toBase64Encoding(), false },
        { "corrupt zlib", 1, "PROCESSORSTATEZ", garbage.toBase64Encoding(), false },
        { "not base-64", 0, "PROCESSORSTATE", "12.nonsense", false },
        { "truncated base-64", 0, "PROCESSORSTATE", plainText.dropLastCharacters (plainText.length() / 2), false },
    };

    for (auto& c : cases)
    {
        // Each case works on its own copy of the plain element, with the state child replaced, so
        // that exactly one state is present.
        auto e = std::make_unique<juce::XmlElement> (*plain);
        e->setAttribute ("cmp", c.cmp);
        e->deleteAllChildElementsWithTagName ("PROCESSORSTATE");
        e->createNewChildElement (c.tag)->addTextElement (c.text);

        // A fresh rack space for each case keeps a value restored earlier from hiding a state that
        // was refused.
        RackSpace other (env.context(), "Other");
        other.restoreProcessorFromXml (*e, false, false, {});
        auto* restored = other.getLastRestoredNode();
        // A damaged state must not cost the user the block: the node exists in every case, and
        // only the parameter value differs.
        ASSERT_NE (restored, nullptr) << c.what;
        EXPECT_FLOAT_EQ (restored->getProcessor()->getParameters()[0]->getValue(), c.restoresState ? 0.25f : defaultValue) << c.what;
    }

    // Bytes that are not a zlib stream are used as they are, even with cmp 1.
    juce::MemoryBlock inflated;
    // Deflating and inflating must give back the same bytes, and a stream cut in half must report
    // failure.
    EXPECT_TRUE (inflateState (deflateState (state), inflated));
    EXPECT_EQ (inflated, state);
    EXPECT_FALSE (inflateState (truncated, inflated));
}

TEST (ProcessorElement, AMissingPlugInBecomesAPlaceholderThatWritesBackWhatItRead)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = addRackspace (env, "Missing");

    const juce::String pluginXml = "<PLUGIN name=\"Gone\" format=\"VST\" category=\"Synth\" manufacturer=\"Nobody\" version=\"1.0\" "
                                   "file=\"/nonexistent/Gone.so\" uid=\"1234abcd\" isInstrument=\"1\" fileTime=\"0\" infoUpdateTime=\"0\" "
                                   "numInputs=\"0\" numOutputs=\"2\" isShell=\"0\" extra=\"kept\" isEnabled=\"1\" useDelayedLoading=\"0\" b64UserKeywords=\"\"/>";
    // The length of 18 leaves out the string's terminating zero, so the comparison at the end
    // covers just these bytes.
    juce::MemoryBlock state ("opaque state bytes", 18);
    // The layout and the plug-in element hold details that must survive without the plug-in, such
    // as the unknown attribute "extra" and a three-channel bus.
    const juce::String element = "<PROCESSOR id=\"9\" bypass=\"0\" prop_str_nodeName=\"Gone\" prop_str_nodeHandleName=\"gone\" cmp=\"1\">"
                                 + pluginXml + "<PROCESSORSTATEZ>" + deflateState (state).toBase64Encoding() + "</PROCESSORSTATEZ>"
                                 "<PROCESSORLAYOUT><BUSINPUTS/><BUSOUTPUTS><PROCESSORBUS index=\"0\" layout=\"L R C\"/></BUSOUTPUTS></PROCESSORLAYOUT></PROCESSOR>";

    auto xml = juce::XmlDocument::parse (element);
    r.restoreProcessorFromXml (*xml, false, false, {});
    auto* node = r.getLastRestoredNode();
    ASSERT_NE (node, nullptr);
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->loading, 0);   // missing, not waiting

    // The placeholder has to hand back its state in both forms, although it was read from the
    // compressed one.
    for (bool plain : { false, true })
    {
        auto back = r.createProcessorXml (*node, plain);
        // Passing false makes the order of attributes count as well, so an element rebuilt in
        // another order would fail.
        EXPECT_TRUE (back->getChildByName ("PLUGIN")->isEquivalentTo (xml->getChildByName ("PLUGIN"), false));
        EXPECT_TRUE (back->getChildByName ("PROCESSORLAYOUT")->isEquivalentTo (xml->getChildByName ("PROCESSORLAYOUT"), false));

        // Both branches end with the raw state bytes. The plain form needs base-64 decoding, the
        // other one inflating afterwards.
        juce::MemoryBlock written;
        if (plain)
            written.fromBase64Encoding (back->getChildByName ("PROCESSORSTATE")->getAllSubText());
        else
            ASSERT_TRUE (inflateState ([&] { juce::MemoryBlock b; b.fromBase64Encoding (back->getChildByName ("PROCESSORSTATEZ")->getAllSubText()); return b; }(), written));
        EXPECT_EQ (written, state);
    }

    // With placeholders requested an external plug-in waits to load.
    RackSpace deferred (env.context(), "Deferred");
    // The second argument asks for placeholders. The same element that gave a loading value of 0
    // above now gives 1.
    deferred.restoreProcessorFromXml (*xml, true, false, {});
    auto* waiting = dynamic_cast<ChameleonAudioProcessor*> (deferred.getLastRestoredNode()->getProcessor());
    ASSERT_NE (waiting, nullptr);
    EXPECT_EQ (waiting->loading, 1);

    // Channel counts a damaged description could hold stay within what a block may have.
    auto huge = std::make_unique<juce::XmlElement> (*xml);
    // The output count is cut to the block's maximum, and the negative input count becomes 0.
    huge->getChildByName ("PLUGIN")->setAttribute ("numOutputs", 2000000000);
    huge->getChildByName ("PLUGIN")->setAttribute ("numInputs", -7);
    deferred.restoreProcessorFromXml (*huge, true, false, {});
    EXPECT_LE (deferred.getLastRestoredNode()->getProcessor()->getTotalNumOutputChannels(), ChameleonAudioProcessor::maxChannels);
    EXPECT_EQ (deferred.getLastRestoredNode()->getProcessor()->getTotalNumInputChannels(), 0);
}

TEST (ProcessorElement, PastingKeepsHandlesUniqueAndAVstRoundTrips)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = addRackspace (env, "Paste");
    const auto kars = vstDescription ("/usr/lib/vst/Kars-vst.so");
    // An empty name means that the plug-in was not found at this path, and the rest of the test
    // would be pointless.
    ASSERT_TRUE (kars.name.isNotEmpty());
    const auto id = (juce::uint32) r.addPlugin (kars);
    // The handle is stored in the element written below, so pasting that element into the same
    // rack space forces a clash.
    ASSERT_TRUE (r.blockNames().setNodeHandleName (id, "synth"));

    auto xml = r.createProcessorXml (*r.getGraph()->getNodeForId (RackSpace::NodeID (id)), false);
    ASSERT_NE (xml->getChildByName ("PLUGIN"), nullptr);
    EXPECT_TRUE (xml->getChildByName ("PLUGIN")->hasAttribute ("b64UserKeywords"));
    ASSERT_NE (xml->getChildByName ("PROCESSORLAYOUT"), nullptr);

    // The third argument marks a paste. The original block is still there, so the new one needs
    // its own id and its own handle that is not empty.
    r.restoreProcessorFromXml (*xml, false, true, {});
    auto* pasted = r.getLastRestoredNode();
    ASSERT_NE (pasted, nullptr);
    EXPECT_NE (pasted->nodeID.uid, id);
    EXPECT_NE (r.blockNames().getNodeHandleName (pasted->nodeID.uid), "synth");
    EXPECT_TRUE (r.blockNames().getNodeHandleName (pasted->nodeID.uid).isNotEmpty());
    // The plug-in was really loaded; a placeholder would pass the checks on ids and handles too.
    EXPECT_EQ (dynamic_cast<ChameleonAudioProcessor*> (pasted->getProcessor()), nullptr);

    // The same element read again writes the same element.
    RackSpace other (env.context(), "Other");
    other.restoreProcessorFromXml (*xml, false, false, {});
    // The other rack space is empty, so neither id nor handle has to change, and the two elements
    // can match down to the order of attributes.
    EXPECT_TRUE (other.createProcessorXml (*other.getLastRestoredNode(), false)->isEquivalentTo (xml.get(), false));
}

TEST (RackspaceFile, SavesCompressedStatesAndReadsBackToTheSameBytes)
{
    kvtest::EngineTestEnvironment env;
    kvtest::TempFolder folder;
    RackSpace& r = addRackspace (env, "File");
    r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
    r.addPlugin (vstDescription ("/usr/lib/vst/Kars-vst.so"));
    // Links input channel 0 to output channel 1, so the saved file holds a connection as well as
    // blocks, variations and a script.
    r.addConnection (r.getState().getAudioInputNodeId(), 0, r.getState().getAudioOutputNodeId(), 1);
    r.variations().addVariation ("Chorus");
    r.getScriptOwner().setSource ("var x : int\n");
    r.getSettings().bpm = 133.0f;

    const auto first = folder / "a.rackspace";
    ASSERT_TRUE (r.saveDocument (first).wasOk());
    auto xml = juce::XmlDocument::parse (first);
    ASSERT_NE (xml, nullptr);
    // The version is kept as a float and written as a double: 4.2f widened to double prints as
    // 4.199999809265137.
    EXPECT_EQ (xml->getStringAttribute ("version"), "4.199999809265137");
    EXPECT_EQ (xml->getIntAttribute ("globalStereoCount"), 2);
    for (auto* p : xml->getChildWithTagNameIterator ("PROCESSOR"))
    {
        EXPECT_EQ (p->getIntAttribute ("cmp"), 1);
        EXPECT_NE (p->getChildByName ("PROCESSORSTATEZ"), nullptr);
    }
    juce::MemoryBlock ioState;
    EXPECT_TRUE (ioState.fromBase64Encoding (xml->getChildByName ("PROCESSORSTATE_IN")->getAllSubText()));
    EXPECT_EQ (xml->getChildByName ("SCRIPT_CONTENT")->getAllSubText(), "var x : int\n");

    RackSpace& copy = addRackspace (env, "Copy");
    // Has to exist before the load, so that a message box is recorded instead of shown.
    DialogService::ScopedHandler boxes;
    ASSERT_TRUE (copy.loadDocument (first).wasOk());
    EXPECT_TRUE (boxes.getRequests().empty());
    // The first rack space still holds the name "File" in the same list, so the loaded one gets a
    // suffix.
    EXPECT_EQ (copy.getName(), "File_1");
    EXPECT_EQ (copy.variations().getNumVariations(), 2);

    // Loading gave the copy another name and left the uid held by the first rack space alone. Both
    // are set back by hand, otherwise the two files could not be equal byte for byte.
    copy.setName ("File");
    copy.setUid (r.getUid());
    const auto second = folder / "b.rackspace";
    ASSERT_TRUE (copy.saveDocument (second).wasOk());
    EXPECT_EQ (readFile (first), readFile (second));
}

TEST (RackspaceFile, ErrorsAndTheNewerVersionNotice)
{
    kvtest::EngineTestEnvironment env;
    kvtest::TempFolder folder;
    RackSpace& r = addRackspace (env, "Errors");
    // A second variation makes it visible when a failed load has cleared or reset the rack space.
    r.variations().addVariation ("Keep");

    struct Case { const char* what; juce::String content; bool ok; int boxes; };
    // Version 4.3 loads but brings up one notice; the version this program writes brings up none.
    // A global rack space file is accepted as well, while another root element is refused.
    const Case cases[] = {
        { "not XML", "this is not xml", false, 0 },
        { "empty", "", false, 0 },
        { "wrong root", "<VANTOR/>", false, 0 },
        { "truncated", "<RACKSPACE name=\"T\"><PROCESSOR", false, 0 },
        { "newer", "<RACKSPACE name=\"New\" version=\"4.3\"/>", true, 1 },
        { "current", "<RACKSPACE name=\"Cur\" version=\"4.199999809265137\"/>", true, 0 },
        { "global", "<GLOBALRACKSPACE name=\"G\" version=\"4.2\"/>", true, 0 },
    };

    for (auto& c : cases)
    {
        const auto f = folder / "case.rackspace";
        f.replaceWithText (c.content);
        // Made anew for each case, so the box count does not include notices from earlier loads.
        DialogService::ScopedHandler boxes;
        const auto result = r.loadDocument (f);
        EXPECT_EQ (result.wasOk(), c.ok) << c.what;
        if (! c.ok)
        {
            EXPECT_TRUE (result.getErrorMessage().startsWith ("Not a valid Rack Space file")) << c.what;
            EXPECT_EQ (r.variations().getNumVariations(), 2) << c.what;   // nothing was touched
        }
        // Stops the test on a wrong count, since the lines below read the first request.
        ASSERT_EQ ((int) boxes.getRequests().size(), c.boxes) << c.what;
        if (c.boxes == 1)
        {
            EXPECT_EQ (boxes.getRequests()[0].title, "Information");
            EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("This file was created with a newer version of Korvane."));
        }
    }

    EXPECT_TRUE (r.loadDocument (folder / "missing.rackspace").getErrorMessage().startsWith ("Not a valid Rack Space file"));
    // The parent folder does not exist, so saving has to report the failure instead of claiming
    // success.
    EXPECT_EQ (r.saveDocument ((folder / "no").getChildFile ("such/folder.rackspace")).getErrorMessage(), "Couldn't write to the file");
    EXPECT_FLOAT_EQ (env.gig->readingVersion, 4.2f);
}

TEST (RackspaceNames, MadeUniqueAgainstTheList)
{
    kvtest::EngineTestEnvironment env;
    // The list is still empty here, so the fallback name for an empty proposal is free and needs
    // no suffix.
    EXPECT_EQ (env.gig->makeUniqueRackspaceName ("", nullptr), "Rackspace");

    for (auto n : { "Rackspace", "Pad_0", "Pad_7", "Piano" })
        addRackspace (env, n);

    struct Case { const char* proposed; const char* expected; };
    // A positive number at the end is replaced: "Pad_7" is taken, so counting restarts at 1 and
    // gives "Pad_1". The 0 in "Pad_0" is not treated as such a number, so the result is "Pad_0_1".
    // "piano" clashes with "Piano" because case is ignored, and names that are free come back
    // unchanged.
    const Case cases[] = {
        { "", "Rackspace_1" }, { "Pad_0", "Pad_0_1" }, { "Pad_7", "Pad_1" }, { "piano", "piano_1" },
        { "Free", "Free" }, { "Pad_x", "Pad_x" },
    };

    for (auto& c : cases)
        EXPECT_EQ (env.gig->makeUniqueRackspaceName (c.proposed, nullptr), c.expected) << c.proposed;

    // The second argument is the rack space being named. "Piano", at index 3, does not clash with
    // itself and so keeps its name.
    EXPECT_EQ (env.gig->makeUniqueRackspaceName ("Piano", env.gig->getRackspace (3)), "Piano");
}

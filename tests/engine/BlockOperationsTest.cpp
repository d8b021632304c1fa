/*
 * Edits rackspaces by adding, wiring, duplicating, replacing, bypassing, saving and removing
 * blocks, and checks what has to move with each edit: connection counts, widget mappings, handles,
 * captions and parked plug-in instances. A test gets its rackspace from currentRackspace, which
 * leaves the message record empty, so later counts cover the test's own edits. Posted notices are
 * counted after deliverMessages, and env.process plays audio blocks where a result depends on
 * them. Blocks are held by id, because replacing or reloading one changes the processor behind the
 * same id.
 */
#include "EngineTestEnvironment.h"
#include "MessagePump.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "midi/MIDIMessageReceiver.h"
#include "osc/RackSpaceOSCManager.h"
#include "plugins/KnownPluginSettings.h"
#include "widgets/RackView.h"

#include "QuietProcessor.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace
{
    using kvtest::vstDescription;
    // The tests that load a real external plug-in need this file to be installed.
    const char* eqFile = "/usr/lib/vst/3BandEQ-vst.so";

    // Adds a widget to the first panel and maps it to one parameter of a block. The panel takes
    // ownership, so the returned pointer is only for looking at the widget.
    VantorWidget* widgetBoundTo (RackSpace& r, juce::uint32 nodeId, int parameter)
    {
        auto* w = kvtest::panelsOf (r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r));
        w->setMappedNode (nodeId);
        w->setMappedParameter (parameter);
        return w;
    }

    // A rackspace that is the current one of the gig, so it is the edited rackspace.
    RackSpace& currentRackspace (kvtest::EngineTestEnvironment& env, const juce::String& name)
    {
        const int index = env.gig->addNewRackspace (name, false);

        // What the switch to it announced is not counted with the edits.
        env.deliverMessages();
        // Clearing comes after the delivery, because notices still in the queue would otherwise
        // arrive later and be counted with the edits.
        env.messages.clear();
        return *env.gig->getRackspace (index);
    }
}

TEST (BlockOperations, AddConnectAndRemoveKeepTheInputConnectionCountsExact)
{
    // Four inputs and two outputs, so input channel 3, used below, is the last one there is.
    kvtest::EngineTestEnvironment env (48000.0, 512, 4, 2);
    RackSpace& r = currentRackspace (env, "Counts");
    const auto a = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
    const auto b = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
    ASSERT_GT (a, 0u);
    ASSERT_GT (b, 0u);

    EXPECT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), 3, a, 0));
    EXPECT_TRUE (r.addConnection (r.getState().getAudioInputNodeId(), 3, b, 0));
    EXPECT_FALSE (r.addConnection (r.getState().getAudioInputNodeId(), 3, b, 0));   // a duplicate is refused
    EXPECT_FALSE (r.addConnection (r.getState().getAudioInputNodeId(), 3, 12345, 0));
    // Two of the four attempts were accepted. The duplicate and the unknown block must not raise
    // the count.
    EXPECT_EQ (r.getState().getAudioInputBlock()->getConnectionCount (3), 2);

    // Removing a block takes its wires with it, so the count drops from 2 to 1 without a call to
    // removeConnection.
    EXPECT_TRUE (r.removePlugin (a, true));
    EXPECT_EQ (r.getState().getAudioInputBlock()->getConnectionCount (3), 1);
    // The id no longer names a block, so the second removal reports false and leaves the counts
    // alone.
    EXPECT_FALSE (r.removePlugin (a, true));

    EXPECT_TRUE (r.removeConnection (r.getState().getAudioInputNodeId(), 3, b, 0));
    EXPECT_EQ (r.getState().getAudioInputBlock()->getConnectionCount (3), 0);
    EXPECT_FALSE (r.removeConnection (r.getState().getAudioInputNodeId(), 3, b, 0));

    // A block that cannot be made is reported as -1, not as 0.
    EXPECT_EQ (r.addPlugin (kvtest::internalDescription ("No Such Block")), -1);

    env.deliverMessages();
    // Six edits succeeded above, yet the notice arrives twice, so it must not be read as one
    // notice for each edit.
    EXPECT_EQ (env.messages.count ("MSG_RACK_SPACE_MODIFIED"), 2);
}

TEST (BlockOperations, ListsAndWalksTheConnectionsOfABlock)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Walk");
    const auto g = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    r.addConnection (r.getState().getAudioInputNodeId(), 0, g, 0);
    r.addConnection (r.getState().getAudioInputNodeId(), 1, g, 1);
    r.addConnection (g, 0, r.getState().getAudioOutputNodeId(), 0);

    juce::OwnedArray<RackSpace::Connection> all;
    r.getGraph()->getConnectionsOfNode (g, all);
    EXPECT_EQ (all.size(), 3);

    int incoming = 0, outgoing = 0;
    // The callback returns false to go on and true to stop. The last two arguments choose the
    // incoming and the outgoing connections.
    r.getGraph()->forEachConnectionOfNode (g, [&] (const RackSpace::Connection&) { ++incoming; return false; }, true, false);
    r.getGraph()->forEachConnectionOfNode (g, [&] (const RackSpace::Connection&) { ++outgoing; return false; }, false, true);
    EXPECT_EQ (incoming, 2);
    EXPECT_EQ (outgoing, 1);

    int visited = 0;
    // Both directions are asked for and three connections exist, but the first true ends the walk,
    // so one is visited.
    r.getGraph()->forEachConnectionOfNode (g, [&] (const RackSpace::Connection&) { ++visited; return true; }, true, true);
    EXPECT_EQ (visited, 1);

    EXPECT_TRUE (r.removeAllConnectionsOfNode (g));
    EXPECT_EQ (r.getState().getAudioInputBlock()->getConnectionCount (0), 0);
    // The result tells whether anything was removed, so a block without connections gives false.
    EXPECT_FALSE (r.removeAllConnectionsOfNode (g));
}

TEST (BlockOperations, RemovingABlockUnmapsItsWidgetsAndParksExternalPluginsWithPredictiveLoading)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Remove");
    auto eq = vstDescription (eqFile);
    ASSERT_TRUE (eq.name.isNotEmpty());

    // With this option on, the instance of a removed external plug-in is kept by the gig for later
    // use.
    env.options.setValue ("dynamicLoading", true);
    const auto external = (juce::uint32) r.addPlugin (eq);
    const auto internal = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Comment"));
    ASSERT_GT (external, 0u);
    auto* w = widgetBoundTo (r, external, 0);

    EXPECT_TRUE (r.removePlugin (external, true));
    // The widget itself stays on the panel; only its mapping is cleared, and 0 stands for no
    // block.
    EXPECT_EQ (w->getMappedNodeId(), 0u);
    EXPECT_FALSE (w->isMapped());
    EXPECT_EQ (env.gig->getNumParkedInstances(), 1);

    // An internal block is not parked, so the count stays at the 1 left by the external plug-in.
    EXPECT_TRUE (r.removePlugin (internal, true));
    EXPECT_EQ (env.gig->getNumParkedInstances(), 1);

    // With the option off the parked instance is still handed out, and nothing new is
    // parked.
    env.options.setValue ("dynamicLoading", false);
    const auto again = (juce::uint32) r.addPlugin (eq);
    // Adding the same plug-in took the parked instance, which brings the count from 1 to 0.
    EXPECT_EQ (env.gig->getNumParkedInstances(), 0);
    EXPECT_TRUE (r.removePlugin (again, true));
    EXPECT_EQ (env.gig->getNumParkedInstances(), 0);
}

TEST (BlockOperations, DuplicatesCarryStateAndPositionAndGetAnUnusedCaption)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Duplicate");
    const auto mixer = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
    auto* node = r.getGraph()->getNodeForId (RackSpace::NodeID (mixer));
    ASSERT_NE (node, nullptr);
    r.blockNames().setNodeName (node, "Reverb");
    node->properties.set ("x", 0.25);
    node->properties.set ("y", 0.75);
    // Changes the processor's own state, so that the copy can be told from a newly made mixer.
    node->getProcessor()->getParameters()[1]->setValueNotifyingHost (0.25f);
    r.blockNames().setNodeHandleName (mixer, "verb");

    const auto first = r.duplicatePlugin (*node);
    ASSERT_GT (first, 0u);
    auto* copy = r.getGraph()->getNodeForId (RackSpace::NodeID (first));
    // The original still holds "Reverb", so the copy gets the first free number.
    EXPECT_EQ (r.blockNames().getNodeName (copy), "Reverb (1)");
    EXPECT_EQ ((double) copy->properties["x"], 0.25);
    EXPECT_EQ ((double) copy->properties["y"], 0.75);
    EXPECT_FLOAT_EQ (copy->getProcessor()->getParameters()[1]->getValue(), 0.25f);
    // Handles are made unique in their own form, with an underscore and a number instead of
    // brackets.
    EXPECT_EQ (r.blockNames().getNodeHandleName (first), "verb_1");
    // The copy is appended to the graph's node list, so the last node is the one just made.
    EXPECT_EQ (r.getGraph()->getNodes().getLast()->nodeID.uid, first);

    juce::OwnedArray<RackSpace::Connection> connections;
    r.getGraph()->getConnectionsOfNode (first, connections);
    EXPECT_TRUE (connections.isEmpty());

    const auto second = r.duplicatePlugin (*copy);
    // The copy of "Reverb (1)" counts on from the base "Reverb" and becomes "Reverb (2)", not
    // "Reverb (1) (1)".
    EXPECT_EQ (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (second))), "Reverb (2)");

    // A placeholder's copy takes the shown caption with its suffix.
    juce::PluginDescription missing;
    missing.name = "Gone";
    missing.pluginFormatName = "VST";
    missing.fileOrIdentifier = "/nowhere/Gone.so";
    // The false marks the plug-in as missing and not as loading, which gives the caption checked
    // below.
    auto* placeholderNode = r.addProcessorNode (std::make_unique<ChameleonAudioProcessor> (missing, false));
    ASSERT_NE (placeholderNode, nullptr);
    EXPECT_EQ (r.blockNames().getNodeName (placeholderNode), "Gone (MISSING)");
    const auto placeholderCopy = r.duplicatePlugin (*placeholderNode);
    // Only the beginning is compared, so whatever follows the shown caption in the copy's name is
    // left open.
    EXPECT_TRUE (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (placeholderCopy))).startsWith ("Gone (MISSING)"));
}

TEST (BlockOperations, ReplacingKeepsIdPositionHandleAndConnectionsOrLeavesTheBlockWhenItCannot)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Replace");
    // This block has two input channels, and both get a wire below, so the mono block that
    // replaces it cannot keep them all.
    const auto g = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain and Balance Control"));
    auto* node = r.getGraph()->getNodeForId (RackSpace::NodeID (g));
    node->properties.set ("x", 0.5);
    r.blockNames().setNodeName (node, "My Gain");
    r.blockNames().setNodeHandleName (g, "gain");
    r.blockNames().setNodeOSCEnabled (g, "gain", true);
    r.addConnection (r.getState().getAudioInputNodeId(), 0, g, 0);
    r.addConnection (r.getState().getAudioInputNodeId(), 1, g, 1);
    r.addConnection (g, 0, r.getState().getAudioOutputNodeId(), 0);

    // A plug-in that cannot be created: nothing changes.
    EXPECT_FALSE (r.replacePlugin (g, kvtest::internalDescription ("No Such Block")));
    EXPECT_EQ (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (g))), "My Gain");
    EXPECT_EQ (r.blockNames().getNodeHandleName (g), "gain");

    // A mono gain takes the place: same id, position, handle and flags, the name of the
    // new block, and the connections whose channels still exist.
    ASSERT_TRUE (r.replacePlugin (g, kvtest::internalDescription ("Gain Control (mono)")));
    // Looked up again by id, because `node` was fetched before the replacement and must not be
    // used after it.
    auto* replaced = r.getGraph()->getNodeForId (RackSpace::NodeID (g));
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (replaced->getProcessor()->getName(), "Gain");
    // A caption set by hand is not carried over, unlike the handle: "My Gain" gives way to the new
    // block's name.
    EXPECT_EQ (r.blockNames().getNodeName (replaced), "Gain");
    EXPECT_EQ ((double) replaced->properties["x"], 0.5);
    EXPECT_EQ (r.blockNames().getNodeHandleName (g), "gain");
    EXPECT_TRUE (r.blockNames().isNodeOSCEnabled (g));

    juce::OwnedArray<RackSpace::Connection> connections;
    r.getGraph()->getConnectionsOfNode (g, connections);
    // Of three wires two remain, input 0 to the block and the block to output 0. The wire into
    // channel 1 went with that channel.
    EXPECT_EQ (connections.size(), 2);
    EXPECT_EQ (r.getState().getAudioInputBlock()->getConnectionCount (0), 1);
    // The dropped wire also has to leave the input block's count, or channel 1 would still be
    // taken as connected.
    EXPECT_EQ (r.getState().getAudioInputBlock()->getConnectionCount (1), 0);
    // The handle cache has to know the new node as well, without a rebuild called from here.
    EXPECT_TRUE (r.getState().getCachedObjects().withNodeForHandle ("gain", nullptr));
}

TEST (BlockOperations, AMixerReplacedByASmallerMixerKeepsStateAndTheWidgetsThatStillFit)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Mixers");
    const auto m = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (8ch)"));
    // Points into the block that is about to be replaced, so it is not used after replacePlugin.
    auto* old = r.getProcessorForNode (m);
    old->getParameters()[1]->setValueNotifyingHost (0.3f);
    auto* low = widgetBoundTo (r, m, 1);
    auto* high = widgetBoundTo (r, m, 20);   // a parameter of the third strip

    ASSERT_TRUE (r.replacePlugin (m, kvtest::internalDescription ("Audio Mixer (4ch)")));
    auto* mixer = dynamic_cast<AudioMixerProcessor*> (r.getProcessorForNode (m));
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->getNumMixerChannels(), 4);
    // The value set on the larger mixer is carried into the smaller one.
    EXPECT_FLOAT_EQ (mixer->getParameters()[1]->getValue(), 0.3f);
    EXPECT_TRUE (low->isMapped());
    EXPECT_EQ (low->getMappedNodeId(), m);
    EXPECT_EQ (low->getMappedParameter(), 1);
    // Each widget is decided on its own: the one on parameter 1 keeps its block and parameter,
    // while the one on parameter 20 is unmapped.
    EXPECT_FALSE (high->isMapped());
}

TEST (BlockOperations, ReplacingAMidiInBlockByAMidiInOnlySwitchesItsDevice)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "MidiIn");
    auto d = kvtest::internalDescription ("MIDI In");
    d.name = "MIDI In (Keys)";
    d.descriptiveName = "Keys";

    // False here means that no block was replaced, not that nothing happened: the existing MIDI In
    // block has taken over the device.
    EXPECT_FALSE (r.replacePlugin (r.getState().getOmniMidiInNodeId(), d));
    auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (r.getProcessorForNode (r.getState().getOmniMidiInNodeId()));
    ASSERT_NE (midiIn, nullptr);
    EXPECT_EQ (midiIn->getMidiInputDevice(), "Keys");
}

TEST (BlockOperations, BypassFollowsTheBlockKind)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Bypass");
    const auto g = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));

    // The audio output cannot be bypassed, and the request is ignored without an error.
    r.setPluginBypassed (r.getState().getAudioOutputNodeId(), true);
    EXPECT_FALSE (r.isPluginBypassed (r.getState().getAudioOutputNodeId()));

    // Delivers and drops the notices from adding the block, so that the count below starts at
    // zero.
    env.deliverMessages();
    env.messages.clear();
    r.setPluginBypassed (g, true);
    EXPECT_TRUE (r.isPluginBypassed (g));
    r.setPluginBypassed (g, true);   // already bypassed: no reset, no notice
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_PLUGIN_BYPASS_CHANGED"), 1);

    r.setPluginBypassed (g, false);
    EXPECT_FALSE (r.isPluginBypassed (g));

    // A MIDI In block plays its own next block, then the message thread finishes its
    // bypass and tells the views.
    r.activate (true);
    env.deliverMessages();
    env.messages.clear();
    // For this kind the call only asks for the bypass. It takes effect in two steps: an audio
    // block has to be played, and then the message thread has to run.
    r.setPluginBypassed (r.getState().getOmniMidiInNodeId(), true);
    EXPECT_FALSE (r.isPluginBypassed (r.getState().getOmniMidiInNodeId()));
    env.process (512);
    EXPECT_FALSE (r.isPluginBypassed (r.getState().getOmniMidiInNodeId())) << "not on the audio thread";
    // Runs the message loop until the bypass shows, since the moment when the audio side's request
    // arrives is not fixed.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return r.isPluginBypassed (r.getState().getOmniMidiInNodeId()); }));
    env.deliverMessages();
    // One notice for the whole two-step change, as for a block that is bypassed at once.
    EXPECT_EQ (env.messages.count ("MSG_PLUGIN_BYPASS_CHANGED"), 1);
    r.deactivate (true, false);
}

TEST (BlockOperations, AnOscMidiInGetsAUniqueOscHandle)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Osc");
    auto d = kvtest::internalDescription ("MIDI In");
    d.name = "MIDI In (OSC)";
    d.descriptiveName = "OSC";

    // Both blocks are made from the same description and so want the same handle; the second has
    // to give way.
    const auto first = (juce::uint32) r.addPlugin (d);
    const auto second = (juce::uint32) r.addPlugin (d);

    EXPECT_EQ (r.blockNames().getNodeHandleName (first), "midi_osc");
    EXPECT_EQ (r.blockNames().getNodeHandleName (second), "midi_osc_1");
    // OSC was switched on by adding the block. The test never calls setNodeOSCEnabled.
    EXPECT_TRUE (r.blockNames().isNodeOSCEnabled (second));
    ASSERT_NE (r.getOSCCommands(), nullptr);
    EXPECT_TRUE (r.getOSCCommands()->isHandleRegistered ("midi_osc_1"));
}

TEST (BlockOperations, RemovingAllBlocksKeepsTheAudioBlocks)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Empty");
    r.addPlugin (kvtest::internalDescription ("Comment"));
    r.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));

    r.removeAllPlugins (false);
    // The two nodes left are the audio input and output. The MIDI In block that the rackspace
    // started with is removed along with the added ones.
    ASSERT_EQ (r.getGraph()->getNumNodes(), 2);
    EXPECT_NE (r.getProcessorForNode (r.getState().getAudioInputNodeId()), nullptr);
    EXPECT_NE (r.getProcessorForNode (r.getState().getAudioOutputNodeId()), nullptr);
}

TEST (BlockOperations, TheProcessorElementRoundTripsCompressedAndPlain)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Element");
    const auto m = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
    auto* node = r.getGraph()->getNodeForId (RackSpace::NodeID (m));
    node->getProcessor()->getParameters()[0]->setValueNotifyingHost (0.5f);
    // Set so that the check below can show that this property is not written to the element.
    node->properties.set ("WasClosedAutomatically", true);

    for (bool plain : { true, false })
    {
        auto xml = r.createProcessorXml (*node, plain);
        // The attribute and the child's name have to agree: plain state has cmp 0 and
        // PROCESSORSTATE, compressed state has cmp 1 and PROCESSORSTATEZ.
        EXPECT_EQ (xml->getIntAttribute ("cmp"), plain ? 0 : 1);
        EXPECT_NE (xml->getChildByName (plain ? "PROCESSORSTATE" : "PROCESSORSTATEZ"), nullptr);
        EXPECT_FALSE (xml->hasAttribute ("prop_bool_WasClosedAutomatically"));

        // A new rackspace for each pass, so the second restore does not meet the first one's block
        // under the same id.
        RackSpace other (env.context(), "Other");
        other.restoreProcessorFromXml (*xml, false, false, {});
        auto* restored = other.getLastRestoredNode();
        ASSERT_NE (restored, nullptr);
        // The id is restored with the block, which keeps anything that refers to blocks by id
        // valid.
        EXPECT_EQ (restored->nodeID.uid, m);
        EXPECT_FLOAT_EQ (restored->getProcessor()->getParameters()[0]->getValue(), 0.5f);
    }

    // A legacy OSC handle becomes the handle, OSC-enabled.
    auto legacy = r.createProcessorXml (*node, true);
    // Builds an element as if only the older property had been saved: the handle under the old
    // name and none under the current one. Attribute names carry the value's type, here "str".
    legacy->setAttribute ("prop_str_nodeOSCHandle", "synth");
    legacy->removeAttribute ("prop_str_nodeHandleName");
    RackSpace other (env.context(), "Legacy");
    other.restoreProcessorFromXml (*legacy, false, true, {});
    auto* restored = other.getLastRestoredNode();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->properties["nodeHandleName"].toString(), "synth");
    EXPECT_TRUE ((bool) restored->properties["nodeOSCEnabled"]);
    EXPECT_FALSE (restored->properties.contains ("nodeOSCHandle"));

    // The global rackspace's own inter-rackspace block is refused elsewhere.
    GlobalRackspace::LocalGlobalInterAudioMIDIProcessor receiver (-1, true, false);
    juce::PluginDescription d;
    receiver.fillInPluginDescription (d);
    d.numInputChannels = 2;
    juce::XmlElement refused ("PROCESSOR");
    // The parent element takes ownership of the child, so the unique_ptr has to release it.
    refused.addChildElement (d.createXml().release());
    const int before = other.getGraph()->getNumNodes();
    other.restoreProcessorFromXml (refused, false, true, {});
    // The refusal is read from the node count, which must not change.
    EXPECT_EQ (other.getGraph()->getNumNodes(), before);
}

TEST (BlockOperations, ABlockTakingTheIdOfARemovedOneIsPreparedAndPlays)
{
    // Counts what the graph asks of it.
    struct Counted : kvtest::QuietProcessor<juce::AudioProcessor>
    {
        Counted() : QuietProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                     .withOutput ("Out", juce::AudioChannelSet::stereo())) {}
        const juce::String getName() const override                          { return "Counted"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        // Records the calls, so the test can tell a block prepared once from one that was skipped
        // or prepared twice.
        void prepareToPlay (double rate, int) override                       { ++prepares; preparedRate = rate; }
        int prepares = 0;
        double preparedRate = 0.0;
    };

    kvtest::EngineTestEnvironment env (48000.0, 256, 2, 2);
    RackSpace& r = currentRackspace (env, "Reused ids");

    auto first = std::make_unique<Counted>();
    // Kept because the unique_ptr is moved into the graph. It is valid only while the graph keeps
    // the block, so it is not read after the second block takes the id.
    auto* firstRaw = first.get();
    auto* node = r.addProcessorNode (std::move (first));
    ASSERT_NE (node, nullptr);
    const auto id = node->nodeID.uid;
    EXPECT_EQ (firstRaw->prepares, 1);

    // Added again under the same id, as undo and replacement do.
    auto second = std::make_unique<Counted>();
    auto* secondRaw = second.get();
    ASSERT_NE (r.addProcessorNode (std::move (second), id), nullptr);
    // The new processor under the old id has to be prepared itself. A graph that remembered
    // prepared blocks by id alone would skip it and leave 0 here.
    EXPECT_EQ (secondRaw->prepares, 1);
    EXPECT_EQ (secondRaw->preparedRate, 48000.0);

    // A real plug-in replaced by a new instance of itself plays its next blocks.
    const auto eq = (juce::uint32) r.addPlugin (vstDescription (eqFile));
    ASSERT_GT (eq, 0u);
    r.addConnection (r.getState().getAudioInputNodeId(), 0, eq, 0);
    r.addConnection (eq, 0, r.getState().getAudioOutputNodeId(), 0);
    // Plays the first instance before the swap, so the replacement happens to a block that has
    // already been in use.
    env.process (256);
    ASSERT_TRUE (r.replacePlugin (eq, vstDescription (eqFile)));

    // What matters is that the new instance can be played; its sound is not compared.
    for (int i = 0; i < 8; ++i)
        env.process (256);

    EXPECT_NE (r.getGraph()->getNodeForId (RackSpace::NodeID (eq)), nullptr);
}

TEST (BlockOperations, ABusMadeMonoDropsItsSecondChannelAndLaterBusesKeepTheirWiring)
{
    // Two stereo buses each way, each bus free to be mono; it passes its inputs through.
    struct TwoBuses : kvtest::QuietProcessor<juce::AudioProcessor>
    {
        // Channels are numbered across the buses: A has 0 and 1, B has 2 and 3. Making A mono
        // therefore moves B down to 1 and 2.
        TwoBuses() : QuietProcessor (BusesProperties().withInput ("A", juce::AudioChannelSet::stereo())
                                                      .withInput ("B", juce::AudioChannelSet::stereo())
                                                      .withOutput ("A", juce::AudioChannelSet::stereo())
                                                      .withOutput ("B", juce::AudioChannelSet::stereo())) {}
        const juce::String getName() const override   { return "Two buses"; }
        bool acceptsMidi() const override             { return true; }
        // Leaving the buffer untouched passes the input through, since inputs and outputs share
        // it.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

        // A processor is asked this before a new layout is applied. Each bus is judged by itself,
        // so one can be mono while the other stays stereo, but a disabled bus is refused.
        bool isBusesLayoutSupported (const BusesLayout& l) const override
        {
            for (const auto* buses : { &l.inputBuses, &l.outputBuses })
                for (const auto& set : *buses)
                    if (set != juce::AudioChannelSet::mono() && set != juce::AudioChannelSet::stereo())
                        return false;
            return true;
        }
    };

    kvtest::EngineTestEnvironment env (48000.0, 256, 4, 4);
    RackSpace& r = currentRackspace (env, "Buses");
    auto* node = r.addProcessorNode (std::make_unique<TwoBuses>());
    ASSERT_NE (node, nullptr);
    const auto block = node->nodeID.uid;
    // JUCE's special channel number for MIDI connections. It is no audio channel, so a change of
    // the buses must not shift it.
    const int midi = juce::AudioProcessorGraph::midiChannelIndex;

    for (int c = 0; c < 4; ++c)
    {
        r.addConnection (r.getState().getAudioInputNodeId(), c, block, c);
        r.addConnection (block, c, r.getState().getAudioOutputNodeId(), c);
    }

    ASSERT_TRUE (r.addConnection (r.getState().getOmniMidiInNodeId(), midi, block, midi));
    // Bypassed before the layout changes, to see that the change does not quietly switch the block
    // on.
    r.setPluginBypassed (block, true);

    // Each input channel carries its own level: 0.1, 0.2, 0.3, 0.4.
    env.device().inputGenerator = [] (int channel, float* data, int n)
    {
        juce::FloatVectorOperations::fill (data, 0.1f * (float) (channel + 1), n);
    };

    r.activate (true);
    env.process (256);

    // A copy of the current layout; nothing changes until it is handed to setPluginBusesLayout.
    auto layout = node->getProcessor()->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (r.setPluginBusesLayout (block, layout));

    // The first bus's second channel is gone; the second bus now starts at channel 1.
    using Wire = std::tuple<juce::uint32, int, juce::uint32, int>;
    // A set, so the comparison does not depend on the order in which the graph lists its
    // connections.
    std::set<Wire> wires;
    r.getGraph()->forEachConnectionOfNode (block, [&] (const RackSpace::Connection& c)
    {
        wires.insert ({ c.source.nodeID.uid, c.source.channelIndex, c.destination.nodeID.uid, c.destination.channelIndex });
        return false;
    }, true, true);

    // Traced by channel: input 0 stays on 0, input 1 loses its wire, input 2 moves from block
    // channel 2 to 1 and input 3 from 3 to 2. The outputs mirror this, and the MIDI wire is
    // unchanged.
    const std::set<Wire> expected {
        { r.getState().getAudioInputNodeId(), 0, block, 0 }, { r.getState().getAudioInputNodeId(), 2, block, 1 }, { r.getState().getAudioInputNodeId(), 3, block, 2 },
        { block, 0, r.getState().getAudioOutputNodeId(), 0 }, { block, 1, r.getState().getAudioOutputNodeId(), 2 }, { block, 2, r.getState().getAudioOutputNodeId(), 3 },
        { r.getState().getOmniMidiInNodeId(), midi, block, midi }
    };
    EXPECT_EQ (wires, expected);
    EXPECT_TRUE (r.isPluginBypassed (block));   // a bypassed block stays bypassed
    EXPECT_FALSE (r.getGraph()->isSuspended());      // the graph plays again in any case

    // Played through: each of the later bus's channels still reaches its own output.
    r.setPluginBypassed (block, false);

    for (int i = 0; i < 4; ++i)
        env.process (256);

    const auto& out = env.device().getLastOutput();
    EXPECT_NEAR (out.getSample (0, 100), 0.1f, 1.0e-4f);
    // Output 1 was fed by the channel that is gone, so it is silent. Input 2 still arrives at
    // output 2 with its level of 0.3, although it now passes through block channel 1.
    EXPECT_NEAR (out.getSample (1, 100), 0.0f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (2, 100), 0.3f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (3, 100), 0.4f, 1.0e-4f);
    r.deactivate (true, false);
}

TEST (BlockOperations, APluginTheScanListedAsFailedIsAPlaceholderUntilLoadedOnPurpose)
{
    kvtest::EngineTestEnvironment env;
    RackSpace& r = currentRackspace (env, "Failed");
    const auto eq = vstDescription (eqFile);
    ASSERT_TRUE (eq.name.isNotEmpty());
    const auto id = (juce::uint32) r.addPlugin (eq);
    ASSERT_GT (id, 0u);

    juce::KnownPluginList known;
    known.addToBlacklist (eqFile);
    auto& settings = KnownPluginSettings::getInstance();
    settings.setScannedList (&known);
    // The settings are given a pointer to the local list. This object is declared after the list
    // and so destroyed before it, which clears the pointer in time even when an ASSERT leaves the
    // test early.
    struct Unset { ~Unset() { KnownPluginSettings::getInstance().setScannedList (nullptr); } } unset;

    // The gig's way of making a block refuses it and says why ...
    juce::String error;
    EXPECT_EQ (env.gig->createPluginInstance (eq, false, error), nullptr);
    EXPECT_TRUE (error.contains (eqFile) && error.contains ("Load Plugin Anyway")) << error;

    // ... so the block becomes a placeholder that keeps its plug-in's description ...
    r.loading().reloadPlugin (id);
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (r.getProcessorForNode (id));
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->getStoodForDescription().fileOrIdentifier, juce::String (eqFile));
    EXPECT_TRUE (settings.isHeldBack (placeholder->getStoodForDescription()));
    // A second ordinary reload does not get past the failed list, so the placeholder stays.
    r.loading().reloadPlugin (id);
    EXPECT_NE (dynamic_cast<ChameleonAudioProcessor*> (r.getProcessorForNode (id)), nullptr);

    // ... until the performer loads it on purpose (the block menu's way), same id.
    {
        // The permission lasts as long as this object, so the braces limit it to the single
        // reload.
        const KnownPluginSettings::ScopedLoadOnPurpose onPurpose;
        r.loading().reloadPlugin (id);
    }
    auto* loaded = dynamic_cast<juce::AudioPluginInstance*> (r.getProcessorForNode (id));
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getPluginDescription().fileOrIdentifier, juce::String (eqFile));
    EXPECT_TRUE (settings.isHeldBack (eq));   // only while the performer asks

    // Off the failed list it loads as any plug-in.
    r.loading().reloadPlugin (id);
    // An ordinary reload of the running plug-in checks the list again and brings the placeholder
    // back.
    EXPECT_NE (dynamic_cast<ChameleonAudioProcessor*> (r.getProcessorForNode (id)), nullptr);
    known.removeFromBlacklist (eqFile);
    r.loading().reloadPlugin (id);
    EXPECT_EQ (dynamic_cast<ChameleonAudioProcessor*> (r.getProcessorForNode (id)), nullptr);
}

TEST (BlockOperations, AVst2PlugInWhoseParameterDescriptionIsHostileIsRefusedWithItsReason)
{
    kvtest::EngineTestEnvironment env;
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // The folder holds files by the end, so it has to be deleted recursively. Declared after
    // `folder`, this runs before that object's own cleanup.
    struct Remove { juce::File f; ~Remove() { f.deleteRecursively(); } } removeAfter { folder.getFile() };

    juce::String deep;
    // 100000 opening tags without a closing one, so a reader that descends into each tag would go
    // that deep.
    for (int i = 0; i < 100000; ++i) deep << "<g>";

    // `describe` writes the parameter description and returns whether that worked. A null reason
    // marks the case in which the plug-in has to load.
    struct Case { const char* name; std::function<bool (const juce::File&)> describe; const char* reason; };
    // The pipe has no writer, and opening such a pipe for reading normally blocks, so it has to be
    // turned down by its kind and not by its content.
    const Case cases[] {
        { "deep",   [&] (const juce::File& f) { return f.replaceWithText ("<VSTPluginProperties>" + deep); }, "nest too deep" },
        { "pipe",   [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; },  "not a regular file" },
        { "plain",  [] (const juce::File& f) { return f.replaceWithText ("<VSTPluginProperties><VSTParametersStructure/></VSTPluginProperties>"); }, nullptr },
    };

    for (const auto& c : cases)
    {
        // Each case has its own folder, because the description is found by the plug-in's file
        // name, which is the same in all three.
        const auto dir = folder.getFile().getChildFile (c.name);
        ASSERT_TRUE (dir.createDirectory());
        const auto plugin = dir.getChildFile ("3BandEQ-vst.so");
        ASSERT_TRUE (juce::File (eqFile).copyFileTo (plugin));
        // The description has the plug-in's path with another ending: "3BandEQ-vst.so" goes with
        // "3BandEQ-vst.vstxml".
        ASSERT_TRUE (c.describe (plugin.withFileExtension ("vstxml"))) << c.name;

        // Described as the scan program describes the plug-in it was copied from: the
        // scan runs apart from the show.
        auto description = vstDescription (eqFile);
        // Points at the copy, so that the description file beside the copy is the one that counts.
        description.fileOrIdentifier = plugin.getFullPathName();

        juce::String error;
        auto instance = env.gig->createPluginInstance (description, false, error);

        if (c.reason == nullptr)
        {
            EXPECT_NE (instance, nullptr) << c.name << ": " << error;
        }
        else
        {
            EXPECT_EQ (instance, nullptr) << c.name;
            // The message has to name both the cause and the kind of file, so that the user can
            // find what stopped the plug-in.
            EXPECT_TRUE (error.contains (c.reason) && error.contains (".vstxml")) << c.name << ": " << error;
        }
    }
}

// The global rackspace's contents and restore rules, the inter-rackspace blocks'
// shape and global parameters, and their editor's channel-count change.

#include "EngineTestEnvironment.h"
#include "base/DialogService.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/LocalGlobalInterAudioMIDIProcessorEditor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

    // Names come in graph order, so comparisons with a fixed list also check the order in which
    // the blocks were added.
    juce::StringArray blockNames (const RackSpace& r)
    {
        juce::StringArray names;
        r.forEachGraphNode ([&] (RackSpace::Node* node) { names.add (node->getProcessor()->getName()); });
        return names;
    }

    // Builds a PROCESSOR element of the kind restoreProcessorFromXml reads: the node id as an
    // attribute and the plug-in description as a child. The block only supplies the description
    // and never enters a graph.
    std::unique_ptr<juce::XmlElement> processorElement (InterBlock& block, int id)
    {
        juce::PluginDescription d;
        block.fillInPluginDescription (d);
        auto e = std::make_unique<juce::XmlElement> ("PROCESSOR");
        e->setAttribute ("id", id);
        // addChildElement takes ownership of a raw pointer, hence the release.
        e->addChildElement (d.createXml().release());
        return e;
    }

    // Counts blocks of the global side only. Other processors fail the cast and rackspace-side
    // blocks are skipped, so a stray one shows up only in the total number of nodes.
    int countKind (const RackSpace& r, bool isSender)
    {
        int n = 0;
        r.forEachGraphNode ([&] (RackSpace::Node* node)
        {
            if (auto* b = dynamic_cast<InterBlock*> (node->getProcessor()))
                if (! b->isRackspaceSide() && b->isSender() == isSender)
                    ++n;
        });
        return n;
    }
}

TEST (GlobalRackspace, HoldsItsTwoBlocksAtTheOriginOnePanelAndNoMidiIn)
{
    kvtest::EngineTestEnvironment env;
    GlobalRackspace global (env.context());

    EXPECT_EQ (global.getName(), "GLOBAL RACKSPACE");
    EXPECT_EQ (global.getOSCPrefix(), "/GlobalRackspace");
    EXPECT_EQ (blockNames (global), (juce::StringArray { global.getState().getAudioInputBlock()->getName(), global.getState().getAudioOutputBlock()->getName(),
                                                          "To Rackspaces", "From Rackspaces" }));
    EXPECT_EQ (global.getState().getOmniMidiInNodeId(), 0u);

    for (bool isSender : { true, false })
    {
        // Each block is found through the id the rackspace keeps for its direction, which proves
        // that the stored ids match the graph.
        auto* node = global.getGraph()->getNodeForId (RackSpace::NodeID (global.getInterRackspaceNodeId (isSender)));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ ((double) node->properties["x"], 0.0);
        EXPECT_EQ ((double) node->properties["y"], 0.0);
        EXPECT_EQ (node->properties["nodeName"].toString(), InterBlock::getKindName (false, isSender));
    }

    ASSERT_EQ (kvtest::panelsOf (global).getNumPanels(), 1);
    EXPECT_EQ (kvtest::panelsOf (global).getPanel (0)->getSizeCode(), 11);
    EXPECT_EQ (kvtest::panelsOf (global).getPanel (0)->getStyleCode(), 4);

    // Widgets learned here answer MIDI whatever rackspace is active.
    EXPECT_EQ (env.midiControlListener.getGlobalAssignments(), &global.getState().getMidiAssignments());
}

// The listener holds the address of maps that live inside the global rackspace. The inner scope
// destroys the rackspace first, and the pointer must be null afterwards or the next MIDI message
// would read freed memory.
TEST (GlobalRackspace, LeavesTheListenerWithoutGlobalMapsWhenDeleted)
{
    kvtest::EngineTestEnvironment env;
    {
        GlobalRackspace global (env.context());
    }
    EXPECT_EQ (env.midiControlListener.getGlobalAssignments(), nullptr);
}

TEST (GlobalRackspace, RestoresItsInterRackspaceBlocksUnderTheStoredIdAndDropsRackspaceSideOnes)
{
    kvtest::EngineTestEnvironment env;
    GlobalRackspace global (env.context());

    // The arguments are the channel count, whether the block is on the rackspace side, and whether
    // it sends. So the first is "From Rackspaces" and the second "To Global Rackspace".
    InterBlock from (-1, false, false), toGlobal (-1, true, true);
    auto element = processorElement (from, 12);
    // This attribute comes back as the node's x property, 300.0, while the handle name below is
    // dropped for these blocks.
    element->setAttribute ("prop_dbl_x", 300.0);
    element->setAttribute ("prop_str_nodeHandleName", "ignored");

    // The result is false although the block is restored, so it can't be read as failure; the
    // checks look at the graph instead. The count stays 1 because the restored block, under id 12,
    // takes the place of the one the constructor made.
    EXPECT_FALSE (global.restoreProcessorFromXml (*element, false, false, {}));
    EXPECT_EQ (countKind (global, false), 1);
    EXPECT_EQ (global.getInterRackspaceNodeId (false), 12u);
    auto* node = global.getGraph()->getNodeForId (RackSpace::NodeID (12));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ ((double) node->properties["x"], 300.0);
    EXPECT_TRUE (global.blockNames().getNodeHandleName (12).isEmpty());

    // A "To Global Rackspace" block cannot live in the global rackspace.
    const int before = global.getGraph()->getNumNodes();
    EXPECT_FALSE (global.restoreProcessorFromXml (*processorElement (toGlobal, 20), false, false, {}));
    EXPECT_EQ (global.getGraph()->getNumNodes(), before);

    // A global rackspace that lost both blocks gets one of each again; rackspace-side
    // blocks that got in some other way are removed.
    global.removePlugin (global.getInterRackspaceNodeId (false), false);
    global.removePlugin (global.getInterRackspaceNodeId (true), false);
    global.addProcessorNode (std::make_unique<InterBlock> (-1, true, false));
    global.ensureInterRackspaceBlocks();
    EXPECT_EQ (countKind (global, false), 1);
    EXPECT_EQ (countKind (global, true), 1);
    // Two audio blocks and one block for each direction make four. The total is needed because
    // countKind doesn't see the rackspace-side block added above.
    EXPECT_EQ (blockNames (global).size(), 4);
}

TEST (GlobalRackspace, ItsRackspaceCallbackIsQueuedWithTheIndexesAndCleared)
{
    kvtest::EngineTestEnvironment env;
    GlobalRackspace global (env.context());
    global.rackspaceCallback = 7;
    // This callback is set only to show that clearing resets it too; the rackspace change below
    // doesn't queue it.
    global.getScriptOwner().getVariationChangedCallback() = 3;
    global.runRackspaceChangedCallback (-1, 2);
    EXPECT_EQ (env.journal.getQueued(), (juce::StringArray { "GLOBAL RACKSPACE: $rackspace -1 2" }));
    EXPECT_EQ (global.rackspaceCallback, 7);

    // Clearing puts both callbacks back to -1, which means none, so the next change queues nothing
    // and the journal keeps its single entry.
    global.getScriptOwner().clearOwnerCallbacks();
    EXPECT_EQ (global.rackspaceCallback, -1);
    EXPECT_EQ (global.getScriptOwner().getVariationChangedCallback(), -1);
    global.runRackspaceChangedCallback (0, 1);
    EXPECT_EQ (env.journal.getQueued().size(), 1);
}

//==============================================================================
TEST (InterRackspaceBlocks, TakeTheirShapeFromTheFirstBlockOfTheProcess)
{
    kvtest::EngineTestEnvironment env;
    // The channel count is shared by all blocks and fixed by the first, so a block left alive by
    // an earlier test would decide the numbers below.
    ASSERT_EQ (InterBlock::getNumBlocks(), 0);

    // A count of -1 asks for no particular size and gives two stereo pairs, so four channels.
    InterBlock first (-1, true, true);
    EXPECT_EQ (first.getName(), "To Global Rackspace");
    EXPECT_EQ (first.getTotalNumInputChannels(), 4);
    EXPECT_EQ (first.getTotalNumOutputChannels(), 0);
    EXPECT_EQ (first.getBus (true, 0)->getName(), "Channel 1-2");
    EXPECT_EQ (first.getBus (true, 1)->getName(), "Channel 3-4");
    // Channel 3 belongs to pair 3 / 2 = 1, named "Channel 3-4", and is odd, so it is the right
    // one.
    EXPECT_EQ (first.getInputChannelName (3), "Input Channel 3-4 (right)");
    EXPECT_FALSE (first.acceptsMidi());
    EXPECT_FALSE (first.producesMidi());

    // Later blocks get the count in force whatever they ask for.
    InterBlock later (8, false, false);
    EXPECT_EQ (later.getName(), "From Rackspaces");
    EXPECT_EQ (later.getTotalNumOutputChannels(), 4);
    EXPECT_EQ (later.getOutputChannelName (0), "Output Channel 1-2 (left)");

    juce::PluginDescription d;
    later.fillInPluginDescription (d);
    EXPECT_EQ (d.uniqueId, 10104242);
    EXPECT_EQ (d.fileOrIdentifier, "10104242");
    EXPECT_EQ (d.category, "Global");
    // Sender and receiver report the same unique id, so the id alone can't tell the kinds apart.
    first.fillInPluginDescription (d);
    EXPECT_EQ (d.uniqueId, 10104242);

    // Senders take stereo inputs only, receivers stereo outputs only.
    EXPECT_TRUE (first.isBusesLayoutSupported (first.getBusesLayout()));
    auto mono = first.getBusesLayout();
    // One mono bus is enough for a refusal, even with the other pair still stereo.
    mono.inputBuses.set (0, juce::AudioChannelSet::mono());
    EXPECT_FALSE (first.isBusesLayoutSupported (mono));
    EXPECT_FALSE (later.isBusesLayoutSupported (first.getBusesLayout()));

    // Only rackspace-side blocks carry the 256 global parameters.
    EXPECT_EQ (first.getParameters().size(), InterBlock::numGlobalParameters);
    EXPECT_EQ (later.getParameters().size(), 0);
}

TEST (InterRackspaceBlocks, GlobalParametersFollowTheWidgetsOfTheGlobalRackspace)
{
    kvtest::EngineTestEnvironment env;
    env.gig->recreateGlobalRackspace (-1);
    auto* global = env.gig->getGlobalRackspace();
    const int index = env.gig->addNewRackspace ("Current", true);
    // Widget changes are passed on only to blocks of the current rackspace, so without this line
    // the listener below would hear nothing from the widget.
    env.gig->setCurrentRackspaceIndex (index);
    auto& rack = *env.gig->getRackspace (index);
    auto* block = dynamic_cast<InterBlock*> (rack.getProcessorForNode ((juce::uint32) rack.addPlugin (kvtest::internalDescription ("From Global Rackspace"))));
    ASSERT_NE (block, nullptr);

    // The index in the block's parameter list is the global parameter number, so this one follows
    // whichever widget is assigned to 3.
    auto* param = block->getParameters()[3];
    EXPECT_EQ (param->getName (100), "<not assigned>");
    EXPECT_EQ (param->getValue(), 0.0f);
    EXPECT_TRUE (param->getCurrentValueAsText().isEmpty());
    param->setValue (0.7f);   // nothing to move

    auto* widget = kvtest::panelsOf (*global).getPanel (0)->addWidget (std::make_unique<VantorWidget> (global));
    // The assignment is static and belongs to no single block. The name then goes from "<not
    // assigned>" to "<no name>" until the widget has a caption.
    InterBlock::assignWidgetToGlobalParameter (widget, 3);
    EXPECT_EQ (InterBlock::getGlobalParameterNumber (widget), 3);
    EXPECT_EQ (param->getName (100), "<no name>");
    widget->setCaption ("Reverb Mix");
    EXPECT_EQ (param->getName (100), "Reverb Mix");

    // Moving the rackspace's parameter moves the global widget, and moving the global
    // widget tells the listeners of the current rackspace's blocks.
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        // Keeps index and value together, so the test can check which parameter was reported and
        // how often.
        void parameterValueChanged (int index, float value) override   { heard.add ({ index, value }); }
        void parameterGestureChanged (int, bool) override {}
        juce::Array<std::pair<int, float>> heard;
    } listener;
    param->addListener (&listener);

    param->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (widget->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (param->getValue(), 0.25f);
    EXPECT_EQ (param->getCurrentValueAsText(), "0.25");

    // setValueNotifyingHost has already told the listener, so the list is emptied to count only
    // what the widget causes.
    listener.heard.clear();
    widget->setValue (0.5f);
    ASSERT_EQ (listener.heard.size(), 1);
    EXPECT_EQ (listener.heard[0].first, 3);
    EXPECT_FLOAT_EQ (listener.heard[0].second, 0.5f);

    // The same value again tells nobody; nor does anything while no rackspace is current.
    widget->setValue (0.5f);
    EXPECT_EQ (listener.heard.size(), 1);
    env.gig->setCurrentRackspaceIndex (-1);
    widget->setValue (0.6f);
    EXPECT_EQ (listener.heard.size(), 1);

    // Numbers outside 0..255 are ignored; a deleted widget leaves its number free.
    InterBlock::assignWidgetToGlobalParameter (widget, 256);
    // The refused number leaves the earlier assignment in place instead of clearing it.
    EXPECT_EQ (InterBlock::getGlobalParameterNumber (widget), 3);
    // The panel destroys the widget, so the widget pointer is dead from here on and the lookup for
    // 3 must no longer return it.
    kvtest::panelsOf (*global).getPanel (0)->deleteWidget (widget);
    EXPECT_EQ (InterBlock::getGlobalParameterWidget (3), nullptr);
    EXPECT_EQ (param->getName (100), "<not assigned>");
    // The parameter keeps a plain pointer to the local listener and is itself deleted with its
    // rackspace, so the listener is removed before that.
    param->removeListener (&listener);
    env.gig->deleteAllRackspaces (true);
    env.gig->deleteGlobalRackspace();
}

TEST (InterRackspaceBlocks, TheEditorAsksBeforeItChangesTheChannelCountOfTheWholeGig)
{
    kvtest::EngineTestEnvironment env;
    env.gig->recreateGlobalRackspace (-1);
    const int index = env.gig->addNewRackspace ("Strings", true);
    auto& rack = *env.gig->getRackspace (index);
    // The node id is kept because the processor is fetched again under it after the channel count
    // has changed.
    const auto send = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("To Global Rackspace"));
    auto* block = dynamic_cast<InterBlock*> (rack.getProcessorForNode (send));
    ASSERT_NE (block, nullptr);

    {
        // The editor refers to its block, so it lives in this inner scope and is gone before the
        // delivered messages change the blocks.
        std::unique_ptr<juce::AudioProcessorEditor> editor (block->createEditor());
        auto* e = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor*> (editor.get());
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->getWidth(), 400);
        EXPECT_EQ (e->getHeight(), 100);
        EXPECT_EQ (e->getTitleLabel().getText(), "Global Audio Sender");
        EXPECT_EQ (e->getDescriptionLabel().getText(), "Sends audio to the global rackspace for additional processing.");
        EXPECT_EQ (e->getChannelCountBox().getNumItems(), 32);
        // The item ids are channel counts, not pairs: two pairs in force select id 4, and choosing
        // 8 later gives four pairs.
        EXPECT_EQ (e->getChannelCountBox().getSelectedId(), 4);

        // Nothing is cut off by a larger count.
        EXPECT_EQ (e->makeConfirmationText (8), "Changing the channel count will update all global blocks\nin all rackspaces "
                                               "and close this window.\n\nProceed?");

        // "No" leaves everything as it was.
        {
            // The handler answers in place of a dialog with a button index: 1 is "No" and 0, used
            // further down, is "Yes".
            DialogService::ScopedHandler no (1);
            // The synchronous notification runs the box's change handler before the call returns,
            // so the request can be checked on the next line.
            e->getChannelCountBox().setSelectedId (8, juce::sendNotificationSync);
            ASSERT_EQ (no.getRequests().size(), 1u);
            EXPECT_EQ (no.getRequests()[0].title, "Please confirm.");
            EXPECT_EQ (e->getChannelCountBox().getSelectedId(), 4);
            // The change is carried out by a later message, so pending messages are delivered
            // before checking that "No" left two pairs.
            env.deliverMessages();
            EXPECT_EQ (InterBlock::getPairCountInForce(), 2);
        }

        // A smaller count names the rackspaces that lose connections.
        ASSERT_TRUE (rack.addConnection (rack.getState().getAudioInputNodeId(), 1, send, 3));
        // Two channels keep only inputs 0 and 1. The connection just made ends at input 3 and
        // would be cut, so "Strings" is listed.
        EXPECT_TRUE (e->makeConfirmationText (2).contains ("WARNING: The following rackspaces will lose some\nglobal "
                                                           "connections after this operation: \n\nStrings\n"));

        DialogService::ScopedHandler yes (0);
        e->getChannelCountBox().setSelectedId (8, juce::sendNotificationSync);
        ASSERT_EQ (yes.getRequests().size(), 1u);
    }

    // "Yes": after the editor's call returned, every block carries four pairs.
    env.deliverMessages();
    // Eight channels make four pairs. The sender in the rackspace and the receiver in the global
    // one are both checked, since their channels have to match across the gig.
    EXPECT_EQ (InterBlock::getPairCountInForce(), 4);
    EXPECT_EQ (rack.getProcessorForNode (send)->getTotalNumInputChannels(), 8);
    auto* global = env.gig->getGlobalRackspace();
    EXPECT_EQ (global->getProcessorForNode (global->getInterRackspaceNodeId (false))->getTotalNumOutputChannels(), 8);

    env.gig->deleteAllRackspaces (true);
    env.gig->deleteGlobalRackspace();
}

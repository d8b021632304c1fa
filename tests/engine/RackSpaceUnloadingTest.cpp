// Unloading a rackspace's plug-ins to placeholders and loading them back on the manual
// audio device: what the placeholders keep (connections, widget mappings and values,
// the blocks' states), which blocks stay, the activation notices left to the end of a
// load, and switches that land on a rackspace while it unloads or loads.

#include "EngineTestEnvironment.h"
#include "engine/RackSpacePlayback.h"
#include "MessagePump.h"
#include "RackSpaceScriptFixture.h"
#include "VstDescription.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{
    // A real plug-in binary that has to be installed where the tests run. The tests that need it
    // check the stage's eqId first and print this path when it is 0.
    const char* eqFile = "/usr/lib/vst/3BandEQ-vst.so";

    using ConnectionSet = std::set<std::tuple<juce::uint32, int, juce::uint32, int>>;

    ConnectionSet connectionsOf (const RackSpace& r, juce::uint32 nodeId)
    {
        // The array deletes its Connection objects when this function returns, so their ids and
        // channels are copied out. The result stays comparable after the graph has swapped the
        // block behind a node.
        juce::OwnedArray<RackSpace::Connection> all;
        r.getGraph()->getConnectionsOfNode (nodeId, all);
        ConnectionSet result;

        for (auto* c : all)
            result.insert ({ c->source.nodeID.uid, c->source.channelIndex, c->destination.nodeID.uid, c->destination.channelIndex });

        return result;
    }

    /** Two rackspaces, the first one current; the second holds an equaliser wired
        between the audio blocks, a widget on one of its parameters and the
        placeholder of a plug-in that is missing. */
    struct Stage
    {
        explicit Stage (kvtest::EngineTestEnvironment& e) : env (e), eq (kvtest::vstDescription (eqFile))
        {
            env.gig->addNewRackspace ("R0", true);
            env.gig->addNewRackspace ("R1", true);
            // R1 must not be the current rackspace, or it would refuse to unload; playing R0
            // leaves R1 free for the tests.
            env.gig->switchToRackspace (0, -1, true, nullptr);

            auto& r = rack();
            eqId = (juce::uint32) r.addPlugin (eq);

            // Leaves widget null and missingId 0, so a test that touches the equaliser or the
            // widget has to assert on eqId before it goes on.
            if (eqId == 0)
                return;

            r.addConnection (r.getState().getAudioInputNodeId(), 0, eqId, 0);
            r.addConnection (r.getState().getAudioInputNodeId(), 1, eqId, 1);
            r.addConnection (eqId, 0, r.getState().getAudioOutputNodeId(), 0);
            r.addConnection (eqId, 1, r.getState().getAudioOutputNodeId(), 1);

            widget = kvtest::panelsOf (r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r));
            widget->setMappedNode (eqId);
            widget->setMappedParameter (1);

            juce::PluginDescription gone;
            gone.name = "Gone";
            gone.pluginFormatName = "VST";
            gone.fileOrIdentifier = "/nonexistent/Gone.so";
            gone.numOutputChannels = 2;
            // Built directly as a placeholder for a file that does not exist, so it stays one
            // through a load, while the equaliser's placeholder is replaced by the plug-in.
            missingId = r.addProcessorNode (std::make_unique<ChameleonAudioProcessor> (gone, false))->nodeID.uid;
        }

        // Runs while the environment still exists, because each test declares env before its stage
        // and locals are destroyed in reverse order.
        ~Stage()   { env.gig->deleteAllRackspaces (true); }

        RackSpace& rack (int i = 1)   { return *env.gig->getRackspace (i); }

        // Looked up by id on each call rather than kept as a pointer: an unload and a load put a
        // different processor behind the same id.
        juce::AudioProcessor* eqProcessor()   { return rack().getProcessorForNode (eqId); }

        float eqParameter (int index)   { return eqProcessor()->getParameters()[index]->getValue(); }
        void setEqParameter (int index, float v)   { eqProcessor()->getParameters()[index]->setValueNotifyingHost (v); }

        // Callbacks still on their way are drained first, so none is missed. Counting removes
        // nothing from the journal, so a test clears it just before the step it wants to measure.
        int activations()
        {
            kvtest::drainScriptCallbacks();
            int n = 0;

            for (auto& line : env.journal.getQueued())
                if (line == "R1: $activate")
                    ++n;

            return n;
        }

        kvtest::EngineTestEnvironment& env;
        juce::PluginDescription eq;
        juce::uint32 eqId = 0, missingId = 0;
        VantorWidget* widget = nullptr;
    };

    // A null processor also gives false, since dynamic_cast passes null through.
    bool isPlaceholder (RackSpace& r, juce::uint32 id)
    {
        return dynamic_cast<ChameleonAudioProcessor*> (r.getProcessorForNode (id)) != nullptr;
    }
}

TEST (RackSpaceUnloading, PlaceholdersKeepWiringMappingsValuesAndStateThroughAnUnloadAndALoad)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    ASSERT_NE (stage.eqId, 0u) << "needs " << eqFile;
    auto& r = stage.rack();

    // Parameter 0 has no widget, so its 0.2 can come back only with the plug-in's own state. The
    // 0.3 belongs to the widget on parameter 1 and is followed separately.
    stage.setEqParameter (0, 0.2f);
    stage.widget->setValue (0.3f);
    const auto wiring = connectionsOf (r, stage.eqId);
    const auto omni = r.getState().getOmniMidiInNodeId();
    const auto eqName = r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (stage.eqId)));

    ASSERT_TRUE (r.loading().unloadPlugins());
    EXPECT_EQ (r.loading().getLoadState(), RackSpaceLoading::unloaded);
    EXPECT_FALSE (r.loading().unloadPlugins()) << "an unloaded rackspace is not unloaded again";

    ASSERT_TRUE (isPlaceholder (r, stage.eqId));
    EXPECT_EQ (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (stage.eqId))), eqName + " (LOADING...)");
    EXPECT_TRUE (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (stage.missingId))).endsWith (" (MISSING)"));
    EXPECT_FALSE (isPlaceholder (r, omni)) << "the MIDI In block stays loaded";
    EXPECT_EQ (connectionsOf (r, stage.eqId), wiring);
    EXPECT_EQ (stage.widget->getMappedNodeId(), stage.eqId);
    EXPECT_EQ (stage.widget->getMappedParameter(), 1);
    EXPECT_FLOAT_EQ (stage.widget->getValue(), 0.3f);

    ASSERT_TRUE (r.loading().loadPlugins (false));
    EXPECT_EQ (r.loading().getLoadState(), RackSpaceLoading::loaded);
    EXPECT_FALSE (r.loading().loadPlugins (false)) << "a loaded rackspace is not loaded again";

    // An ASSERT, because eqParameter() below indexes the parameters of the real plug-in.
    ASSERT_FALSE (isPlaceholder (r, stage.eqId));
    EXPECT_EQ (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (stage.eqId))), eqName);
    EXPECT_NEAR (stage.eqParameter (0), 0.2f, 1.0e-4f) << "the plug-in's own state comes back";
    EXPECT_TRUE (r.blockNames().getNodeName (r.getGraph()->getNodeForId (RackSpace::NodeID (stage.missingId))).endsWith (" (MISSING)"));
    EXPECT_EQ (connectionsOf (r, stage.eqId), wiring);
    EXPECT_EQ (stage.widget->getMappedNodeId(), stage.eqId);
    EXPECT_EQ (stage.widget->getMappedParameter(), 1);
    EXPECT_FLOAT_EQ (stage.widget->getValue(), 0.3f);
}

TEST (RackSpaceUnloading, OnlyARackspaceTheAudioThreadDoesNotPlayIsUnloaded)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env);
    auto& first = stage.rack (0);

    EXPECT_FALSE (first.loading().unloadPlugins()) << "the current rackspace plays";

    // Being no longer current is not enough: R0 still sounds while it fades out, and its blocks
    // must stay until that ends.
    ASSERT_TRUE (env.gig->switchToRackspace (1, -1, true, nullptr));
    EXPECT_TRUE (first.getPlayback().isFading());
    EXPECT_FALSE (first.loading().unloadPlugins()) << "still fading out";
    EXPECT_EQ (first.loading().getLoadState(), RackSpaceLoading::loaded);

    // The condition itself plays a 512-sample block each time it is tested. The device is driven
    // by hand, so without these blocks the fade would not advance.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { env.process (512); return ! first.getPlayback().isFading(); }));
    EXPECT_TRUE (first.loading().unloadPlugins());
}

TEST (RackSpaceUnloading, LoadingAnActiveRackspaceTakesItsVariationAgainAndRunsActivateOnce)
{
    for (const bool active : { true, false })
    {
        kvtest::EngineTestEnvironment env;
        Stage stage (env);
        ASSERT_NE (stage.eqId, 0u) << "needs " << eqFile;
        auto& r = stage.rack();
        ASSERT_EQ (kvtest::compileRackspaceScript (r, "On Activate End\n").status, CompileStatus::succeeded);

        // The variation holds 0.8 for the widget's parameter, the plug-in itself 0.2.
        stage.widget->setValue (0.8f);
        // Captured before the parameter moves to 0.2, so the two stored values differ and the
        // final one shows which source was applied last.
        r.variations().getVariation (0)->captureWidgetValues();
        stage.setEqParameter (1, 0.2f);

        ASSERT_TRUE (r.loading().unloadPlugins());
        env.journal.clear();

        if (active)
        {
            ASSERT_TRUE (env.gig->switchToRackspace (1, -1, true, nullptr));
            EXPECT_EQ (stage.activations(), 0) << "left to the end of the load";
            // The switch starts the load by itself; the test only keeps the message loop running
            // until it is done.
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return r.loading().getLoadState() == RackSpaceLoading::loaded; }));
        }
        else
        {
            ASSERT_TRUE (r.loading().loadPlugins (false));
        }

        // Gives a surplus activation time to arrive before the count.
        kvtest::pump (50);
        ASSERT_FALSE (isPlaceholder (r, stage.eqId));
        // Active: the plug-in's state brings 0.2, then the variation taken again sets 0.8.
        // Inactive: no variation is applied, so 0.2 remains.
        EXPECT_NEAR (stage.eqParameter (1), active ? 0.8f : 0.2f, 1.0e-3f) << "active " << active;
        EXPECT_EQ (stage.activations(), active ? 1 : 0) << "active " << active;
    }
}

TEST (RackSpaceUnloading, ASwitchWhileTheRackspaceUnloadsOrLoadsEndsWithItLoaded)
{
    enum class During { unload, load };

    for (const auto during : { During::unload, During::load })
    {
        kvtest::EngineTestEnvironment env;
        Stage stage (env);
        ASSERT_NE (stage.eqId, 0u) << "needs " << eqFile;
        auto& r = stage.rack();
        ASSERT_EQ (kvtest::compileRackspaceScript (r, "On Activate End\n").status, CompileStatus::succeeded);

        // A load needs placeholders to start from; the unload case begins with the plug-ins still
        // in place.
        if (during == During::load)
        {
            ASSERT_TRUE (r.loading().unloadPlugins());
        }

        env.journal.clear();

        // The switch arrives while the state is shown, as a performer's key would.
        juce::MessageManager::callAsync ([&env] { env.gig->switchToRackspace (1, -1, true, nullptr); });

        // The switch posted above is only queued until the message loop runs, so it lands inside
        // this call or in the pump below. The result is ignored because only the end state
        // matters.
        if (during == During::unload)
            r.loading().unloadPlugins();
        else
            r.loading().loadPlugins (false);

        kvtest::pump (200);
        EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 1);
        EXPECT_EQ (r.loading().getLoadState(), RackSpaceLoading::loaded);
        EXPECT_FALSE (isPlaceholder (r, stage.eqId)) << (during == During::unload ? "unload" : "load");
        // Exactly one: the activation is neither lost with the interrupted step nor sent both by
        // the switch and at the end of the load.
        EXPECT_EQ (stage.activations(), 1) << (during == During::unload ? "unload" : "load");
    }
}

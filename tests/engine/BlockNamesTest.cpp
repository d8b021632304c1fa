/*
 * Checks how a rackspace keeps block captions and handles distinct, and what has to follow when
 * one changes: the handle cache, the OSC addresses and the script switch. The tests set names
 * through the object that blockNames() returns and read them back through it, through node
 * properties or through the OSC command manager. Change notices are posted, so a test delivers
 * messages before it counts them. The last test covers old block positions, whose conversion
 * depends on a flag in the context's state.
 */
#include "EngineTestEnvironment.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceDocument.h"
#include "engine/RackSpaceState.h"
#include "osc/RackSpaceOSCManager.h"
#include "widgets/RackView.h"

#include <gtest/gtest.h>

namespace
{
    // Three blocks of the same kind, told apart by id, so that a clash between names comes from
    // what a test sets.
    struct NamedBlocks
    {
        explicit NamedBlocks (kvtest::EngineTestEnvironment& env) : r (env.context(), "Names")
        {
            // Loops over addresses, so each pass writes the member itself and not a copy.
            for (auto* id : { &a, &b, &c })
                *id = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Comment"));
        }

        RackSpace::Node* node (juce::uint32 id)   { return r.getGraph()->getNodeForId (RackSpace::NodeID (id)); }

        RackSpace r;
        // These defaults are applied before the constructor's body runs, so they do not overwrite
        // the ids stored there.
        juce::uint32 a = 0, b = 0, c = 0;
    };
}

TEST (BlockNames, CaptionsAreUniqueIgnoringCase)
{
    kvtest::EngineTestEnvironment env;
    NamedBlocks n (env);
    n.r.blockNames().setNodeName (n.node (n.a), "Piano");

    struct Case { const char* wanted; const char* expected; };
    const Case cases[] = {
        { "piano", "piano (1)" },          // taken in other letter case
        { "Piano (1)", "Piano (1)" },
        { "Pad (0)", "Pad (0)" },
        { "Strings (abc)", "Strings (abc)" },
    };

    // makeUniqueNodeName only proposes a name. "piano (1)" from the first case is not taken by it,
    // which is why "Piano (1)" is still free in the second.
    for (const auto& c : cases)
        EXPECT_EQ (n.r.blockNames().makeUniqueNodeName (c.wanted, n.b), c.expected) << c.wanted;

    n.r.blockNames().setNodeName (n.node (n.b), "piano");
    EXPECT_EQ (n.r.blockNames().getNodeName (n.node (n.b)), "piano (1)");
    // A number at the end is counted up, not added to: "Piano (1)" clashes with the "piano (1)" of
    // the second block, so its base "Piano" gets the next free number, 2.
    EXPECT_EQ (n.r.blockNames().makeUniqueNodeName ("Piano (1)", n.c), "Piano (2)");

    // An ending that is no number above 0 stays part of the base.
    n.r.blockNames().setNodeName (n.node (n.a), "Pad (0)");
    EXPECT_EQ (n.r.blockNames().makeUniqueNodeName ("Pad (0)", n.c), "Pad (0) (1)");
    n.r.blockNames().setNodeName (n.node (n.a), "Strings (abc)");
    EXPECT_EQ (n.r.blockNames().makeUniqueNodeName ("strings (ABC)", n.c), "strings (ABC) (1)");

    // A name the node itself holds is accepted.
    EXPECT_EQ (n.r.blockNames().makeUniqueNodeName ("Strings (abc)", n.a), "Strings (abc)");
    EXPECT_EQ (n.r.blockNames().getNodeIdByName ("PIANO (1)"), n.b);
    EXPECT_EQ (n.r.blockNames().getPluginName (n.c), "Comment");
    EXPECT_EQ (n.r.blockNames().getPluginName (4242), "");

    env.deliverMessages();
    EXPECT_GT (env.messages.count ("MSG_PLUGIN_BLOCK_CAPTION_CHANGED"), 0);
}

TEST (BlockNames, PlaceholdersShowWhetherTheyLoadOrAreMissing)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Placeholders");
    juce::PluginDescription d;
    d.name = "Synth";

    auto* waiting = r.addProcessorNode (std::make_unique<ChameleonAudioProcessor> (d, true));
    auto* missing = r.addProcessorNode (std::make_unique<ChameleonAudioProcessor> (d, false));
    EXPECT_EQ (r.blockNames().getNodeName (waiting), "Synth (LOADING...)");
    // The number goes before the state suffix, so the two placeholders clash over "Synth" although
    // their suffixes differ.
    EXPECT_EQ (r.blockNames().getNodeName (missing), "Synth (1) (MISSING)");
    EXPECT_EQ (r.blockNames().getNodeName (nullptr), "");
}

TEST (BlockNames, HandlesAreUniqueAmongBlocksAndWidgets)
{
    kvtest::EngineTestEnvironment env;
    NamedBlocks n (env);
    auto* w = kvtest::panelsOf (n.r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&n.r));
    // Set directly on the widget. Block handles share one set of names with widgets, so "knob"
    // below has to become "knob_1".
    w->handle = "Knob";

    EXPECT_TRUE (n.r.blockNames().setNodeHandleName (n.a, "lead"));
    // Spaces at the ends are trimmed before the comparison: "  lead " becomes "lead", which is
    // taken, and so ends as "lead_1".
    n.r.blockNames().setNodeHandleName (n.b, "  lead ");
    n.r.blockNames().setNodeHandleName (n.c, "knob");

    EXPECT_EQ (n.r.blockNames().getNodeHandleName (n.a), "lead");
    EXPECT_EQ (n.r.blockNames().getNodeHandleName (n.b), "lead_1");
    EXPECT_EQ (n.r.blockNames().getNodeHandleName (n.c), "knob_1");
    EXPECT_EQ (n.r.getNodeIdByHandleName ("lead_1"), n.b);
    // Clashes ignore letter case, but the lookup by handle does not. 0 is the answer for no block.
    EXPECT_EQ (n.r.getNodeIdByHandleName ("LEAD"), 0u);
    EXPECT_EQ (n.r.blockNames().makeUniqueHandleName ("   "), "");

    // A change of letter case alone is not applied.
    n.r.blockNames().setNodeHandleName (n.a, "LEAD");
    EXPECT_EQ (n.r.blockNames().getNodeHandleName (n.a), "lead");

    // The cache finds blocks by handle, and only after a rebuild.
    EXPECT_TRUE (n.r.getState().getCachedObjects().withNodeForHandle ("knob_1", nullptr));
    // Writing the property directly goes round setNodeHandleName, so the cache keeps the old
    // handle until rebuild().
    n.node (n.c)->properties.set ("nodeHandleName", "renamed");
    EXPECT_FALSE (n.r.getState().getCachedObjects().withNodeForHandle ("renamed", nullptr));
    n.r.getState().getCachedObjects().rebuild();
    RackSpace::Node* found = nullptr;
    EXPECT_TRUE (n.r.getState().getCachedObjects().withNodeForHandle ("renamed", [&] (RackSpace::Node* node) { found = node; }));
    EXPECT_EQ (found, n.node (n.c));
}

TEST (BlockNames, OscAndScriptSwitchesFollowTheHandle)
{
    kvtest::EngineTestEnvironment env;
    NamedBlocks n (env);
    ASSERT_NE (n.r.getOSCCommands(), nullptr);

    // Without a handle the OSC switch does nothing.
    n.r.blockNames().setNodeOSCEnabled (n.a, {}, true);
    // The property is not even created, so nothing is left behind that could switch OSC on once a
    // handle is given.
    EXPECT_FALSE (n.node (n.a)->properties.contains ("nodeOSCEnabled"));

    n.r.blockNames().setNodeHandleName (n.a, "synth");
    n.r.blockNames().setNodeOSCEnabled (n.a, "synth", true);
    n.r.blockNames().setNodeKVScriptEnabled (n.a, true);
    EXPECT_TRUE (n.r.blockNames().isNodeOSCEnabled (n.a));
    EXPECT_TRUE (n.r.isNodeKVScriptEnabled (n.a));
    EXPECT_TRUE (n.r.getOSCCommands()->isHandleRegistered ("synth"));

    // Renaming moves the OSC addresses to the new handle.
    n.r.blockNames().setNodeHandleName (n.a, "lead");
    EXPECT_FALSE (n.r.getOSCCommands()->isHandleRegistered ("synth"));
    EXPECT_TRUE (n.r.getOSCCommands()->isHandleRegistered ("lead"));

    // Clearing the handle switches both off and drops the older handle properties.
    n.node (n.a)->properties.set ("nodeOSCHandle", "old");
    n.node (n.a)->properties.set ("nodeObjectScriptingName", "older");
    n.r.blockNames().setNodeHandleName (n.a, {});
    EXPECT_FALSE (n.r.blockNames().isNodeOSCEnabled (n.a));
    EXPECT_FALSE (n.r.isNodeKVScriptEnabled (n.a));
    EXPECT_FALSE (n.node (n.a)->properties.contains ("nodeOSCHandle"));
    EXPECT_FALSE (n.node (n.a)->properties.contains ("nodeObjectScriptingName"));
    EXPECT_FALSE (n.r.getOSCCommands()->isHandleRegistered ("lead"));
    EXPECT_FALSE (n.r.blockNames().isNodeOSCEnabled (98765));
}

TEST (BlockNames, LegacyPositionsAreConvertedOnlyWithAMainWindow)
{
    kvtest::EngineTestEnvironment env;
    NamedBlocks n (env);
    n.node (n.a)->properties.set ("x", 1.7);
    n.node (n.a)->properties.set ("y", 0.3);
    n.node (n.r.getState().getAudioInputNodeId())->properties.set ("x", 0.6);

    RackSpaceDocument (n.r).convertLegacyBlockPositions();
    EXPECT_EQ ((double) n.node (n.a)->properties["x"], 1.7);

    // Set only around the call, so that neither the checks nor the teardown run with a main window
    // announced.
    env.context().state().mainWindowExists = true;
    RackSpaceDocument (n.r).convertLegacyBlockPositions();
    env.context().state().mainWindowExists = false;

    // 1.7 comes out as 1.0, while 0.3 is already within 0 to 1 and stays. The audio input's 0.6
    // becomes 0.
    EXPECT_EQ ((double) n.node (n.a)->properties["x"], 1.0);
    EXPECT_EQ ((double) n.node (n.a)->properties["y"], 0.3);
    EXPECT_EQ ((int) n.node (n.r.getState().getAudioInputNodeId())->properties["x"], 0);
    EXPECT_EQ ((int) n.node (n.r.getState().getAudioOutputNodeId())->properties["y"], 0);
}

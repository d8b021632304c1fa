// The wiring view's block operations from a gig script, on a main window over a real
// engine whose rackspace holds the reverb plug-in: the block selected in the wiring
// view is renamed (the question answered as a performer would), duplicated and
// removed; the audio blocks are refused by the operations that do not take them.
#include "ScriptOwnerHarness.h"
#include "../../mainwindow/MainWindowTestHost.h"
#include "base/DialogService.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringView.h"

#include "MessagePump.h"
#include "VstDescription.h"

using namespace kvtest;

namespace
{
struct WiringOperationsOnABlock : ::testing::Test
{
    MainWindowTestHost host;
    RackSpace& rack { *host.env.gig->getRackspace (host.env.gig->addNewRackspace ("Keys", true)) };
    juce::uint32 verbId = 0;
    std::unique_ptr<MainWindow> window;

    WiringOperationsOnABlock()
    {
        verbId = (juce::uint32) rack.addPlugin (vstDescription ("/usr/lib/vst/MVerb-vst.so"));
        host.env.gig->switchToRackspace (0, 0, false, nullptr);
        window = std::make_unique<MainWindow> (host);
        window->setSize (1280, 800);
        window->setVisible (true);
        pump (30);
        panel().showRightPaneTab (1);
        pump (30);
        if (canvas().getRackSpace() == nullptr)
            canvas().setRackSpace (&rack);
        canvas().updateComponents();
    }

    ~WiringOperationsOnABlock() override
    {
        window.reset();
        MainWindowCommandTargets::clear();
    }

    MainPanel& panel()           { return *window->getMainPanel(); }
    GraphEditorPanel& canvas()   { return *panel().getWiringView().getGraphPanel(); }

    /** Selects the block alone, as a click on it would. */
    void select (PluginComponent* block)
    {
        ASSERT_NE (block, nullptr);
        canvas().deselectAllExcept (nullptr);
        block->setSelected (true);
    }

    PluginComponent* audioOutputBlock()
    {
        for (auto* child : canvas().getChildren())
            if (auto* block = dynamic_cast<PluginComponent*> (child); block != nullptr && block->isAudioOutputBlock())
                return block;
        return nullptr;
    }

    juce::String nameOf (juce::uint32 id)   { return rack.blockNames().getNodeName (rack.getGraph()->getNodeForId (RackSpace::NodeID (id))); }
    int blockCount()                        { return rack.getGraph()->getNumNodes(); }
};
} // namespace

TEST_F (WiringOperationsOnABlock, TheSelectedBlockIsRenamedDuplicatedAndRemoved)
{
    ASSERT_GT (verbId, 0u);
    ASSERT_EQ (canvas().getRackSpace(), &rack);
    ASSERT_EQ (panel().getRightPaneTab(), 1);

    // Renamed: the question shows the block's caption, the performer types another.
    select (canvas().getComponentForPlugin (verbId));
    juce::String asked;
    {
        DialogService::ScopedHandler boxes ([&] (DialogService::Request& r)
        {
            asked = r.fields.at (0).text;
            r.fields.at (0).text = "Hall";
            return 0;
        });
        runInGigScript ("RenameSelectedPlugin()");
        EXPECT_TRUE (pumpUntil ([&] { return nameOf (verbId) == "Hall"; })) << nameOf (verbId);
    }
    EXPECT_EQ (asked, "MVerb");

    // Duplicated: one more block, with the same plug-in.
    const int before = blockCount();
    select (canvas().getComponentForPlugin (verbId));
    runInGigScript ("DuplicateSelectedPlugin()");
    ASSERT_TRUE (pumpUntil ([&] { return blockCount() == before + 1; })) << blockCount();
    juce::uint32 copyId = 0;
    for (auto* node : rack.getGraph()->getNodes())
        if (node->nodeID.uid != verbId && node->getProcessor()->getName() == "MVerb")
            copyId = node->nodeID.uid;
    EXPECT_NE (copyId, 0u) << "the copy holds the same plug-in";

    // Removed without a question: only the selected block goes.
    select (canvas().getComponentForPlugin (verbId));
    DialogService::ScopedHandler boxes (1);
    runInGigScript ("RemoveSelectedPlugin()");
    EXPECT_TRUE (pumpUntil ([&] { return rack.getGraph()->getNodeForId (RackSpace::NodeID (verbId)) == nullptr; }));
    EXPECT_EQ (blockCount(), before);
    EXPECT_NE (rack.getGraph()->getNodeForId (RackSpace::NodeID (copyId)), nullptr);
    EXPECT_TRUE (boxes.getRequests().empty()) << boxes.getRequests().front().message;
}

TEST_F (WiringOperationsOnABlock, TheAudioBlocksAreRefusedWhereTheOperationDoesNotTakeThem)
{
    auto* output = audioOutputBlock();
    ASSERT_NE (output, nullptr);
    const auto outputId = output->getNodeId();
    const int before = blockCount();

    const struct { const char* call; const char* text; } cases[] = {
        { "RenameSelectedPlugin()", "Please select a single non-I/O plugin." },
        { "DuplicateSelectedPlugin()", "Please select a single non-I/O plugin." },
    };

    DialogService::ScopedHandler boxes (0);
    for (auto& c : cases)
    {
        select (canvas().getComponentForPlugin (outputId));
        const auto marker = juce::String ("before ") + c.call;
        panel().addLogMessage (marker, true);
        pumpUntil ([&] { return panel().getDisplayedMessage() == marker; }, 2000);
        runInGigScript (c.call);
        EXPECT_TRUE (pumpUntil ([&] { return panel().getDisplayedMessage().contains (c.text); }))
            << c.call << ": " << panel().getDisplayedMessage();
        EXPECT_EQ (blockCount(), before) << c.call;
    }
    EXPECT_TRUE (boxes.getRequests().empty()) << "no rename question for an audio block";

    // Removing takes any block, but the canvas keeps the audio blocks.
    select (canvas().getComponentForPlugin (outputId));
    runInGigScript ("RemoveSelectedPlugin()");
    pump (200);
    EXPECT_NE (rack.getGraph()->getNodeForId (RackSpace::NodeID (outputId)), nullptr);
}

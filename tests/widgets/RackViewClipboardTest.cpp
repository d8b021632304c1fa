// The panel view's clipboard: widgets and panels copied as a "ROZIDAVEDAR" document
// and pasted back (10 pixels aside, kept inside the panel, with fresh ids, unbound), the
// status messages, and texts that paste nothing. A copy of a global rackspace's widget bound in another
// rackspace through its "To Global Rackspace" block.
#include "PanelEditingFixture.h"

#include "base/StatusMessages.h"
#include "engine/GlobalParameterMapping.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPluginFormat.h"
#include "plugins/KnownPluginSettings.h"

namespace
{
    // Adds a record of status messages and knobs with handles to the shared panel fixture. The
    // tests copy through the system clipboard or directly as text, paste that text into a view,
    // and then look at the panel, the selection and the rackspace's changed flag.
    struct RackViewClipboard : kvtest::PanelEditingFixture
    {
        // Messages in order of arrival, without the flag that says whether to show them at once.
        juce::StringArray status;

        void SetUp() override
        {
            PanelEditingFixture::SetUp();
            // The callback holds a pointer to this fixture and is installed outside it, so it has
            // to be taken out again in TearDown.
            setStatusLine ([this] (const juce::String& text, bool) { status.add (text); });
        }

        void TearDown() override
        {
            // Cleared before the base class tears down, so that a message sent during the teardown
            // can't reach the fixture.
            setStatusLine (nullptr);
            PanelEditingFixture::TearDown();
        }

        // Hides the base class's knobAt, hence the qualified call inside. Knobs are 80 x 80, and a
        // null view leaves the choice of view to the base class.
        VantorWidget& knobAt (int x, int y, const juce::String& handle, RackView* in = nullptr)
        {
            auto& widget = PanelEditingFixture::knobAt (x, y, 80, 80, in);
            widget.binding().setHandle (handle);
            return widget;
        }

        // Gives the text of a copy without touching the system clipboard; the description of what
        // was copied is dropped.
        juce::String copy()
        {
            juce::String what;
            return view().createClipboardText (what);
        }
    };
}

TEST_F (RackViewClipboard, CopiedWidgetsAreWrittenInChildOrderWithoutIdsOrBindings)
{
    auto& one = knobAt (100, 100, "one");
    auto& two = knobAt (300, 100, "two");
    auto& three = knobAt (500, 100, "three");
    // Binding one of the three gives the check for absent nodeId and paramIndex something to find
    // if bindings were written.
    two.setMappedNode (r.eqId);
    two.setMappedParameter (1);
    // Selected as three, one, two on purpose: the document has to follow the order of the panel's
    // children, not that of the selection.
    select ({ &three, &one, &two });

    // A known text goes in first, so a copy that wrote nothing would be noticed.
    juce::SystemClipboard::copyTextToClipboard ("before");
    view().copySelectionToClipboard (false);
    const auto text = juce::SystemClipboard::getTextFromClipboard();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ROZIDAVEDAR");
    juce::StringArray handles;
    for (auto* e : root->getChildWithTagNameIterator ("WIDGET"))
    {
        handles.add (e->getStringAttribute ("widgetHandle"));
        EXPECT_FALSE (e->hasAttribute ("id") || e->hasAttribute ("nodeId") || e->hasAttribute ("paramIndex")) << e->toString();
    }
    EXPECT_EQ (handles, juce::StringArray ({ "one", "two", "three" }));
    EXPECT_EQ (selection(), (std::vector<VantorWidget*> { &one, &two, &three })) << "the selection is left in that order";

    // Messages are read after the message loop has had time to run.
    kvtest::pump (20);
    EXPECT_EQ (status.joinIntoString ("|"), "3 widgets copied to clipboard");

    // One widget, duplicated; and with nothing selected nor a current panel nothing changes.
    view().selectWidget (nullptr, true);
    select ({ &two });
    // The flag changes the wording from "copied" to "duplicated", and a count of one takes the
    // singular.
    view().copySelectionToClipboard (true);
    // Clearing the selection alone would not do: with a current panel, the next copy would take
    // that panel.
    view().clearSelectionAndCurrentPanel();
    juce::SystemClipboard::copyTextToClipboard ("kept");
    view().copySelectionToClipboard (false);
    kvtest::pump (20);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept");
    // The copy with nothing to take left no third message, just as it left the clipboard alone.
    EXPECT_EQ (status.joinIntoString ("|"), "3 widgets copied to clipboard|1 widget duplicated");
}

TEST_F (RackViewClipboard, PastedWidgetsLandTenPixelsAsideWithFreshIdsUnboundAndSelected)
{
    auto& left = knobAt (100, 100, "left");
    left.setMappedNode (r.eqId);
    left.setMappedParameter (0);
    // The usable area ends at 1200 - 45 = 1155, so a knob 80 wide that touches the edge starts at
    // 1075.
    auto& edge = knobAt (1200 - 45 - 80, 200, "edge");   // against the usable area's right edge
    select ({ &left, &edge });
    const auto text = copy();

    // Building the knobs may have marked the rackspace as changed, so the flag is reset to show
    // the effect of the paste alone.
    r.rack.setChangedFlag (false);
    view().pasteText (text);
    ASSERT_EQ (panel().getNumWidgets(), 4);
    // Pasted widgets follow the two originals in the child order, at 2 and 3, in the order in
    // which they were copied.
    auto* a = panel().getWidget (2);
    auto* b = panel().getWidget (3);
    // Placed from the relative geometry (truncated, so a pixel may go), then moved aside.
    EXPECT_NEAR (a->getX(), left.getX() + 10, 1);
    EXPECT_NEAR (a->getY(), left.getY(), 1);
    EXPECT_EQ (a->getWidth(), left.getWidth());
    // Ten pixels to the right would end at 1165, past 1155, so the copy is held at 1075 and covers
    // its original.
    EXPECT_EQ (b->getX(), edge.getX()) << "moved aside and kept inside the usable area";
    EXPECT_NEAR (b->getHeight(), edge.getHeight(), 1);
    EXPECT_NE (a->id, left.id);
    EXPECT_NE (b->id, edge.id);
    EXPECT_EQ (a->getMappedNodeId(), 0u) << "a pasted widget is not bound";
    EXPECT_EQ (a->getMappedParameter(), -1);
    // The handle "left" is taken in this rackspace, so the copy gets a numbered suffix.
    EXPECT_EQ (a->binding().getHandle(), "left_1") << "handles stay unique in the rackspace";
    EXPECT_TRUE (a->isInEditMode());
    EXPECT_EQ (selection(), (std::vector<VantorWidget*> { a, b }));
    EXPECT_TRUE (r.rack.hasChangedSinceSaved());

    // The same text again: the second copy on the spot of the first.
    view().pasteText (text);
    ASSERT_EQ (panel().getNumWidgets(), 6);
    // The ten pixels are counted from the position stored in the text, not from the previous copy,
    // so repeated pastes don't walk across the panel.
    EXPECT_EQ (panel().getWidget (4)->getBounds(), a->getBounds());

    // Into another rackspace, whose panel the widgets reach the same way.
    kvtest::EqualiserRack other { env };
    auto& otherView = prepare (other.rack);
    otherView.pasteText (text);
    ASSERT_EQ (otherView.getPanel (0)->getNumWidgets(), 2);
    EXPECT_EQ (otherView.getPanel (0)->getWidget (0)->getBounds(), a->getBounds()) << "the same place in a panel of the same size";
    // Handles need to be unique only within one rackspace, and here "left" is still free, so it
    // gets no suffix.
    EXPECT_EQ (otherView.getPanel (0)->getWidget (0)->binding().getHandle(), "left");
    EXPECT_EQ (otherView.getPanel (0)->getWidget (0)->getMappedNodeId(), 0u);
}

TEST_F (RackViewClipboard, APanelIsCopiedWhenNoWidgetIsSelectedAndPastedAtTheBottom)
{
    // The knob sits in the first panel, which has size 12. The second has size 10, so the size of
    // the pasted panel tells which of the two was copied.
    knobAt (100, 100, "k");
    view().addPanel (10, 3);
    view().setCurrentPanel (&panel());
    const auto text = copy();
    ASSERT_TRUE (text.contains ("RACKUNIT")) << text;

    // Whatever panel is current, the copy goes below the last one.
    view().setCurrentPanel (&panel());
    view().pasteText (text);
    ASSERT_EQ (view().getNumPanels(), 3);
    auto* pasted = view().getPanel (2);
    // Size 12 identifies the first panel, the current one at the time of the copy, although the
    // paste put it behind the panel of size 10.
    EXPECT_EQ (pasted->getSizeCode(), 12);
    EXPECT_EQ (view().getCurrentPanel(), pasted);
    ASSERT_EQ (pasted->getNumWidgets(), 1);
    EXPECT_TRUE (pasted->getWidget (0)->isInEditMode());
    // The ten-pixel shift applies to widgets pasted on their own; inside a whole panel there is no
    // original to cover.
    EXPECT_EQ (pasted->getWidget (0)->getBounds(), panel().getWidget (0)->getBounds()) << "a panel's widgets keep their places";
    EXPECT_NE (pasted->getWidget (0)->id, panel().getWidget (0)->id);

    // Pasting made the new panel current and left no widget selected, so this copy takes a panel
    // again.
    view().copySelectionToClipboard (false);
    kvtest::pump (20);
    EXPECT_EQ (status.strings.getLast(), "Panel copied to clipboard");
}

TEST_F (RackViewClipboard, TextsThatAreNotWidgetsOrPanelsPasteNothing)
{
    auto& k = knobAt (100, 100, "k");
    select ({ &k });

    // Empty text leaves the rackspace unmarked, but any of the other texts here marks it as
    // changed even though nothing is added.
    struct Case { const char* what; juce::String text; bool marksChanged; };
    // Several cases hold a usable WIDGET of type 0 in a wrong place: under another root, or in a
    // document that breaks off. Neither may be pasted in part. Types 9 and -1 lie on either side
    // of the known ones.
    const Case cases[] = {
        { "empty", "", false },
        { "not XML", "knob, please", true },
        { "another root", "<RACKSPACE><WIDGET type=\"0\"/></RACKSPACE>", true },
        { "blocks of the wiring view", "<ROZIDAVEDAR><PROCESSOR id=\"5\"/><CONNECTION srcID=\"5\"/></ROZIDAVEDAR>", true },
        { "unknown widget types", "<ROZIDAVEDAR><WIDGET type=\"9\"/><WIDGET type=\"-1\"/></ROZIDAVEDAR>", true },
        { "cut off", "<ROZIDAVEDAR><WIDGET type=\"0\" x=\"0.5\"", true },
    };

    for (const auto& c : cases)
    {
        // Reset for each case, otherwise the mark left by one text would hide what the next one
        // does.
        r.rack.setChangedFlag (false);
        view().pasteText (c.text);
        EXPECT_EQ (panel().getNumWidgets(), 1) << c.what;
        EXPECT_EQ (view().getNumPanels(), 1) << c.what;
        EXPECT_EQ (r.rack.hasChangedSinceSaved(), c.marksChanged) << c.what;
    }

    // Damaged numbers take their defaults; the widget still comes.
    view().pasteText ("<ROZIDAVEDAR><WIDGET type=\"0\" x=\"abc\" width=\"-7\" widgetValue=\"nan\"/></ROZIDAVEDAR>");
    // A value that is no number, a negative width and a "nan" don't cause the widget to be
    // dropped, in contrast to an unknown type.
    EXPECT_EQ (panel().getNumWidgets(), 2);

    // Outside edit mode nothing is pasted.
    const auto text = copy();
    // The text was taken while edit mode was still on, so the mode is what stops this paste.
    view().setEditMode (false);
    view().pasteText (text);
    EXPECT_EQ (panel().getNumWidgets(), 2);
}

TEST_F (RackViewClipboard, AGlobalWidgetsCopyIsBoundToTheToGlobalBlockOfAnotherRackspace)
{
    GlobalRackspace globalRack (env.context());
    auto* global = &globalRack;
    auto& globalView = prepare (globalRack);
    auto& source = knobAt (100, 100, "master", &globalView);
    // Parameter 7 is given to the widget in the global rackspace; the number reappears in the
    // copied text and later as the parameter of the bound copy.
    GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::assignWidgetToGlobalParameter (&source, 7);
    globalView.selectWidget (&source, true);
    juce::String what;
    const auto text = globalView.createClipboardText (what);
    // Ordinary bindings are left out of a copy, but the global parameter number is kept, so that a
    // widget elsewhere can be bound to it.
    EXPECT_TRUE (text.contains ("globalAssignedParameterNumber=\"7\"")) << text;

    // Pasted without Shift the copy stays unbound; the engine binds it on request.
    view().pasteText (text);
    ASSERT_EQ (panel().getNumWidgets(), 1);
    auto& pasted = *panel().getWidget (0);
    EXPECT_EQ (pasted.getMappedNodeId(), 0u);

    // This list hides the fixture's own and also notes whether a message is to be shown at once.
    juce::StringArray status;
    setStatusLine ([&status] (const juce::String& t, bool showNow) { status.add (t + (showNow ? " (now)" : "")); });
    // Declared after the list, so it is destroyed first: the callback is removed before the list
    // it refers to goes away, even when an ASSERT leaves the test early.
    struct Restore { ~Restore() { setStatusLine (nullptr); } } restore;

    // The test compares block counts with this number, so it doesn't depend on how many blocks the
    // rackspace starts with.
    const auto blocksBefore = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getBlocksOf (&r.rack).size();
    ASSERT_TRUE (GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (r.rack, pasted, 7));
    // The missing "(now)" shows that the message was sent without asking for immediate display.
    EXPECT_EQ (status, juce::StringArray { "Inserted a \"To Global Rackspace\"plugin block" }) << "logged, behind what is showing";
    auto blocks = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getBlocksOf (&r.rack);
    ASSERT_EQ (blocks.size(), blocksBefore + 1) << "a \"To Global Rackspace\" block was inserted";
    auto* node = r.rack.getNodeForId (pasted.getMappedNodeId());
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getProcessor()->getName(), "To Global Rackspace");
    // The block's parameter number equals the global parameter number, so 7 is bound to 7.
    EXPECT_EQ (pasted.getMappedParameter(), 7);

    // A second widget finds the same block; the global rackspace and numbers outside
    // 0..255 are refused.
    auto& second = knobAt (400, 100, "second");
    ASSERT_TRUE (GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (r.rack, second, 8));
    // Both widgets share one block and differ only in the parameter, 7 and 8.
    EXPECT_EQ (second.getMappedNodeId(), pasted.getMappedNodeId());
    EXPECT_EQ (GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getBlocksOf (&r.rack).size(), blocks.size());
    // 256 is the first number past the range. The next call gives a valid number but passes the
    // global rackspace itself, which can't be a target.
    EXPECT_FALSE (GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (r.rack, second, 256));
    EXPECT_FALSE (GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (*global, source, 1));
    // A refused call leaves the earlier binding as it was.
    EXPECT_EQ (second.getMappedParameter(), 8);
    EXPECT_EQ (status.size(), 1) << "the block was inserted once: " << status.joinIntoString (", ");
}

TEST_F (RackViewClipboard, AToGlobalBlockSwitchedOffInThePluginManagerIsSaidToBeMissing)
{
    // The performer switched the "To Global Rackspace" block off in the plug-in manager.
    const InternalPluginFormat format;
    const auto name = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getKindName (true, true);
    const juce::PluginDescription* toGlobal = nullptr;
    // The search ends at the first description with the block's name, and a null description is
    // passed over.
    for (int i = 0; i < InternalPluginFormat::numDescriptions && toGlobal == nullptr; ++i)
        if (auto* d = format.getDescription (i); d != nullptr && d->name == name)
            toGlobal = d;
    ASSERT_NE (toGlobal, nullptr) << name;

    // The setting is changed on a copy, so the description held by the format stays as it is.
    KVPluginDescription off (*toGlobal);
    off.isEnabled = false;
    KnownPluginSettings::getInstance().setSettings (off);
    // The plug-in settings are a single shared instance that outlives this test. Clearing them on
    // the way out keeps the block from staying switched off for later tests.
    struct Restore { ~Restore() { KnownPluginSettings::getInstance().clear(); setStatusLine (nullptr); } } restore;

    juce::StringArray status;
    setStatusLine ([&status] (const juce::String& t, bool showNow) { status.add (t + (showNow ? " (now)" : "")); });

    auto& knob = knobAt (100, 100, "send");
    const auto blocksBefore = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getBlocksOf (&r.rack).size();
    EXPECT_FALSE (GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (r.rack, knob, 3));
    // Here the message asks for immediate display, unlike the notice about an inserted block,
    // which is only logged.
    EXPECT_EQ (status, juce::StringArray { "###ff600000'To Global Rackspace' plugin not found (now)" }) << "in red, at once";
    // The failure leaves nothing half done: the knob stays unbound and the number of blocks is the
    // same as before.
    EXPECT_EQ (knob.getMappedNodeId(), 0u);
    EXPECT_EQ (GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getBlocksOf (&r.rack).size(), blocksBefore);
}

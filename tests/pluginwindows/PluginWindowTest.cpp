// Plug-in editor windows on Debian's MVerb (a VST2 with its own editor): the strip's
// "Param# n" display and its timing, parameter reports from other threads, the window
// place kept in the node and in the saved rackspace, the title after a caption change,
// the strip layout, the presets menu's entries, the program list and closing.

#include "base/ApplicationFrame.h"
#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/PluginWindowComponent.h"
#include "pluginwindows/ProgramAudioProcessorEditor.h"
#include "pluginwindows/ProcessorProgramPropertyComp.h"

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "QuietProcessor.h"
#include "Screenshot.h"
#include "VstDescription.h"
#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    using kvtest::pump;
    using kvtest::pumpUntil;

    // The tests need the plug-in installed at this place. When it does not load, node() is null
    // and their first assertion says so.
    constexpr const char* mverbFile = "/usr/lib/vst/MVerb-vst.so";

    // What MVerb calls the parameters the tests touch: the strip shows these names.
    const juce::String mverbParameter3 = "Decay";
    const juce::String mverbParameter7 = "Mix";
    const juce::String mverbParameter8 = "Early/Late Mix";

    /** A rackspace "Editors" with MVerb in it, and the Globals bus on the environment's
        broadcaster. */
    struct Editors : public ::testing::Test
    {
        // Puts the environment's broadcaster and the fixture's bus into the program-wide slots
        // before the rackspace is made, so that what is created here finds them.
        Editors()
        {
            kvtest::catalogueLookAndFeel();
            // The slot outlives the test, so its old value is kept and put back by the destructor.
            broadcasterBefore = KorvaneNotificationSystem::getGlobalsBroadcaster();
            KorvaneNotificationSystem::setGlobalsBroadcaster (&env.broadcaster);
            KorvaneNotificationSystem::setGlobalsBus (&bus);
            env.broadcaster.addActionListener (&bus);

            const int index = env.gig->addNewRackspace ("Editors", false);
            env.deliverMessages();
            rackspace = env.gig->getRackspace (index);
            const int id = rackspace->addPlugin (kvtest::vstDescription (mverbFile));
            // A negative id becomes 0 instead of wrapping round to a huge unsigned number such as
            // 4294967295. The tests then look at node() to see whether there is a block.
            nodeId = (juce::uint32) juce::jmax (0, id);
        }

        ~Editors() override
        {
            // The windows go first, while the rackspace, its nodes and the bus they refer to still
            // exist. The bus then leaves the broadcaster before the members are destroyed.
            PluginWindow::closeAllCurrentlyOpenWindows();
            env.broadcaster.removeActionListener (&bus);
            KorvaneNotificationSystem::setGlobalsBus (nullptr);
            KorvaneNotificationSystem::setGlobalsBroadcaster (broadcasterBefore);
        }

        // Looked up afresh at each call, so it gives null when the block is not in the graph and
        // no stale pointer is kept.
        RackSpace::Node* node() const   { return rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)); }

        juce::AudioProcessorParameter* parameter (int index) const
        {
            // Null for a missing block, and also for an index past the end, since JUCE's array
            // returns a default value there.
            return node() != nullptr ? node()->getProcessor()->getParameters()[index] : nullptr;
        }

        /** Opens the editor window and lets it start listening (one message-loop turn). */
        PluginWindow* open (int kind = PluginWindow::normal)
        {
            // May be null, which is passed on for the test to assert.
            auto* window = PluginWindow::getWindowFor (rackspace, node(), kind);
            pump (50);
            return window;
        }

        /** A change of the parameter, as the plug-in reports one. */
        void touch (int index)
        {
            auto* p = parameter (index);
            // Jumps to the other side of the middle, so that each touch is a real change: from 0.5
            // to 0.75, then 0.25, then 0.75 again.
            p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.25f : 0.75f);
        }

        kvtest::EngineTestEnvironment env;
        KorvaneNotificationSystem bus { "Globals" };
        juce::ActionBroadcaster* broadcasterBefore = nullptr;
        RackSpace* rackspace = nullptr;
        juce::uint32 nodeId = 0;
    };

    double now()   { return juce::Time::getMillisecondCounterHiRes(); }

    /** A processor with named programs only. */
    struct ProgramsProcessor : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        // The names are kept and returned just as given, blanks and all, so any trimming that a
        // test sees was done by the editor.
        explicit ProgramsProcessor (juce::StringArray n) : names (std::move (n)) {}
        const juce::String getName() const override                { return "Programs"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        int getNumPrograms() override                              { return names.size(); }
        const juce::String getProgramName (int i) override         { return names[i]; }
        juce::StringArray names;
    };
}

TEST_F (Editors, ATouchedParameterShowsItsIndexAfterTheDelayForTheHoldTimeAndMarksTheRackspaceChanged)
{
    ASSERT_NE (node(), nullptr) << "MVerb did not load";
    // The test touches index 8, so at least nine parameters are needed.
    ASSERT_GT (node()->getProcessor()->getParameters().size(), 8);

    // The generic editor draws itself in a picture (the plug-in's own is a window of its own).
    auto* window = open (PluginWindow::generic);
    ASSERT_NE (window, nullptr);
    auto* strip = window->getWindowComponent();
    // The text at rest. The waits below compare against it to see when a parameter's name appears
    // and when it goes.
    const auto pluginName = strip->getNameText();
    EXPECT_EQ (pluginName, "MVerb");
    EXPECT_EQ (window->getName(), "Editors : MVerb");
    kvtest::saveScreenshot (*window->getContentComponent(), "plugin-editor-window");

    // Setting up may have marked the rackspace as changed; cleared so that the mark can come from
    // the touch alone.
    rackspace->setChangedFlag (false);

    // One touch of parameter 7: nothing at once, the index after 100 ms, the name again
    // 3000 ms later.
    const auto touched = now();
    touch (7);
    // The touch comes from the message thread, so the mark is set before the call returns, while
    // the strip still waits for its delay.
    EXPECT_TRUE (rackspace->hasChangedSinceSaved());
    EXPECT_EQ (strip->getNameText(), pluginName);
    ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() != pluginName; }));
    const auto shown = now();
    EXPECT_EQ (strip->getNameText(), mverbParameter7);
    // Half of the delay is enough: the test must tell a delayed display from an immediate one, not
    // measure the timer.
    EXPECT_GE (shown - touched, PluginWindow::labelDelayMs / 2) << "the message thread's timers may fire a tick early";
    kvtest::saveScreenshot (*window->getContentComponent(), "plugin-editor-window-param");

    ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() == pluginName; }));
    // The time in shown is taken when polling notices the name, which is a little after it
    // appeared. The hold measured from there can come out short, hence the allowance of 100 ms.
    EXPECT_GE (now() - shown, PluginWindow::labelHoldMs - 100);

    // A touch of 8 during the wait for 7: only 8 shows. Further changes of the waiting
    // parameter are ignored.
    touch (7);
    // The value really changes again here, so the strip does hear of it and has to ignore it.
    touch (7);
    touch (8);
    ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() != pluginName; }));
    EXPECT_EQ (strip->getNameText(), mverbParameter8);

    // While 8 shows, a change of 8 starts a new wait and a new hold.
    touch (8);
    // The new wait must not bring the plug-in's name back: the parameter's name stays up until the
    // new hold is over.
    EXPECT_EQ (strip->getNameText(), mverbParameter8);
    ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() == pluginName; }));
}

TEST_F (Editors, TheStripShowsAParametersNameAndTheIndexOfOneWithoutAName)
{
    // A block with a named parameter, two without a name (one only blanks) and a named one.
    struct Unnamed : public kvtest::QuietProcessor<juce::AudioProcessor>
    {
        Unnamed()
        {
            // The processor owns the parameters, and their order here gives the indices 0 to 3
            // used in the cases below.
            addParameter (new juce::AudioParameterFloat ({ "drive", 1 }, "Drive", 0.0f, 1.0f, 0.5f));
            addParameter (new juce::AudioParameterFloat ({ "none", 1 }, "", 0.0f, 1.0f, 0.5f));
            addParameter (new juce::AudioParameterFloat ({ "blank", 1 }, "   ", 0.0f, 1.0f, 0.5f));
            addParameter (new juce::AudioParameterFloat ({ "tone", 1 }, "Tone Colour", 0.0f, 1.0f, 0.5f));
        }
        const juce::String getName() const override                { return "Unnamed"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    };

    // Ownership goes to the rackspace; the test keeps a plain pointer to the node.
    auto* block = rackspace->addProcessorNode (std::make_unique<Unnamed>());
    ASSERT_NE (block, nullptr);
    auto* window = PluginWindow::getWindowFor (rackspace, block, PluginWindow::generic);
    ASSERT_NE (window, nullptr);
    pump (50);
    auto* strip = window->getWindowComponent();
    const auto idle = strip->getNameText();

    // The index counts from zero and is used when the name is empty or nothing but blanks, so the
    // second parameter shows as "Param# 1".
    const struct { int index; const char* shown; } cases[] = {
        { 0, "Drive" }, { 1, "Param# 1" }, { 2, "Param# 2" }, { 3, "Tone Colour" },
    };

    for (const auto& c : cases)
    {
        auto* p = block->getProcessor()->getParameters()[c.index];
        // The same flip as touch(), which cannot be used because it works on the MVerb block.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.25f : 0.75f);
        ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() != idle; })) << "parameter " << c.index;
        EXPECT_EQ (strip->getNameText(), c.shown) << "parameter " << c.index;

        if (c.index == 3)
            kvtest::saveScreenshot (*window->getContentComponent(), "plugin-editor-window-param-name");

        // Waits until the strip is at rest again. Otherwise the next round's wait for a text other
        // than idle would end at once on the name still showing from this one.
        ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() == idle; })) << "parameter " << c.index;
    }
}

TEST_F (Editors, ComingBackToTheEditorWindowRunsTheWindowActivationHook)
{
    juce::Array<juce::Component*> heard;
    // The hook is one for the whole program and holds a reference to the local array, so it must
    // not outlive this test.
    ApplicationFrame::setWindowActivationHook ([&heard] (juce::Component* w) { heard.add (w); });
    // Takes the hook away on each way out, including the return inside a failed ASSERT. It is
    // declared after heard, so this happens before the array is destroyed.
    struct Restore { ~Restore() { ApplicationFrame::setWindowActivationHook (nullptr); } } restore;

    auto* window = open();
    ASSERT_NE (window, nullptr);
    window->setVisible (true);

    // Another window of the program takes the focus, then the editor window again.
    juce::DocumentWindow other ("Other", juce::Colours::grey, 0);
    other.setBounds (700, 100, 300, 200);
    other.setVisible (true);
    other.toFront (true);
    // Gives the change of focus time to arrive, so that bringing the editor window back is a
    // change as well.
    pump (200);

    // Drops the activations heard so far; the window itself may be among them from its opening.
    heard.clear();
    window->toFront (true);
    // Asks whether the window is among those heard, not how many there were, as the desktop may
    // cause further changes.
    EXPECT_TRUE (pumpUntil ([&] { return heard.contains (window); })) << "heard " << heard.size() << " activation changes";
}

TEST_F (Editors, ReportsFromAnotherThreadReachTheStripOnTheMessageThread)
{
    ASSERT_NE (node(), nullptr);
    auto* window = open();
    ASSERT_NE (window, nullptr);
    auto* strip = window->getWindowComponent();
    const auto pluginName = strip->getNameText();
    // Cleared after the window is open, so that opening it cannot account for the mark expected
    // below.
    rackspace->setChangedFlag (false);

    // As from the audio thread: the window only queues the index.
    std::thread audio ([this] { parameter (3)->setValueNotifyingHost (0.3f); });
    // Once joined, the change has been reported. The message loop has not run since, so the
    // rackspace must still be unmarked.
    audio.join();
    EXPECT_FALSE (rackspace->hasChangedSinceSaved());

    // Pumping delivers the queued index, and the strip's delay then runs as for a touch on the
    // message thread.
    ASSERT_TRUE (pumpUntil ([&] { return strip->getNameText() == mverbParameter3; }));
    EXPECT_TRUE (rackspace->hasChangedSinceSaved());
}

TEST_F (Editors, TheWindowPlaceIsKeptInTheNodeAndInTheSavedRackspace)
{
    ASSERT_NE (node(), nullptr);

    // Never opened: a place in [0, 500) on both axes, stored once it is placed.
    auto* window = open();
    ASSERT_NE (window, nullptr);
    // The exact place is not fixed, so the test checks the range alone.
    EXPECT_GE (window->getX(), 0);
    EXPECT_LT (window->getX(), 500);
    EXPECT_GE (window->getY(), 0);
    EXPECT_LT (window->getY(), 500);

    window->setTopLeftPosition (123, 234);
    // Read without pumping: moving the window has to write its place into the node at once.
    EXPECT_EQ ((int) node()->properties["uiLastX"], 123);
    EXPECT_EQ ((int) node()->properties["uiLastY"], 234);

    // Closed and opened again: at the stored place; the same request finds the open one.
    PluginWindow::closeCurrentlyOpenWindowsFor (rackspace, nodeId);
    // The window must really be gone, or the next open() would return the old one, which is at the
    // right place anyway.
    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 0);
    window = open();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (123, 234));
    // Asking again for the same block and kind gives the same window, not a second one.
    EXPECT_EQ (PluginWindow::getWindowFor (rackspace, node(), PluginWindow::normal), window);

    // Saved with the rackspace and read back into another one.
    auto xml = rackspace->createXml (false);
    juce::XmlElement* processor = nullptr;
    // The rackspace saves one such element for each block, so MVerb's is picked out by its id.
    for (auto* p : xml->getChildWithTagNameIterator ("PROCESSOR"))
        if (p->getIntAttribute ("id") == (int) nodeId)
            processor = p;
    ASSERT_NE (processor, nullptr);
    // The attribute's name carries the type as well as the key: "prop_int_" and then "uiLastX".
    EXPECT_EQ (processor->getStringAttribute ("prop_int_uiLastX"), "123");
    EXPECT_EQ (processor->getStringAttribute ("prop_int_uiLastY"), "234");

    const int copyIndex = env.gig->addNewRackspace ("Copy", false);
    auto* copy = env.gig->getRackspace (copyIndex);
    int maxIn = 0, maxOut = 0;
    copy->restoreFromXml (*xml, maxIn, maxOut, false, false, nullptr);
    // The block is found under its old id, so the restored rackspace has to keep the ids of its
    // nodes.
    auto* restored = copy->getGraph()->getNodeForId (RackSpace::NodeID (nodeId));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ ((int) restored->properties["uiLastX"], 123);
    EXPECT_EQ ((int) restored->properties["uiLastY"], 234);

    // The first rackspace's window is still open at this point, and the node id is the same in
    // both. The copy must get a window of its own, placed from its own node's properties.
    auto* copyWindow = PluginWindow::getWindowFor (copy, restored, PluginWindow::normal);
    ASSERT_NE (copyWindow, nullptr);
    EXPECT_EQ (copyWindow->getPosition(), juce::Point<int> (123, 234));
}

TEST_F (Editors, RenamingTheBlockRetitlesTheWindowAndTheStrip)
{
    ASSERT_NE (node(), nullptr);
    auto* window = open();
    ASSERT_NE (window, nullptr);

    // The test changes the name in the rackspace and not in the window; the open window follows
    // when the messages are delivered.
    rackspace->blockNames().setNodeName (node(), "Hall");
    env.deliverMessages();
    EXPECT_EQ (window->getWindowComponent()->getNameText(), "Hall");
    EXPECT_EQ (window->getName(), "Editors : Hall (MVerb)");

    // A caption equal to the plug-in's own name counts as none, so the title drops the part in
    // brackets.
    rackspace->blockNames().setNodeName (node(), "MVerb");
    env.deliverMessages();
    EXPECT_EQ (window->getName(), "Editors : MVerb");

    // Opened anew under a caption: the title names both; the strip shows the caption.
    rackspace->blockNames().setNodeName (node(), "Hall");
    env.deliverMessages();
    // Closed first because getWindowFor() would hand back the open window, and the titles set on
    // opening would go untested.
    PluginWindow::closeCurrentlyOpenWindowsFor (rackspace, nodeId);
    window = open();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Editors : Hall (MVerb)");
    // On opening, the strip's text ends in a space, unlike the "Hall" it shows after a rename; the
    // comparison is exact.
    EXPECT_EQ (window->getWindowComponent()->getNameText(), "Hall ");
}

TEST_F (Editors, KindsTheProgramListAndClosing)
{
    ASSERT_NE (node(), nullptr);

    // A kind outside the known range, on either side, or a missing node gives null instead of a
    // window.
    EXPECT_EQ (PluginWindow::getWindowFor (rackspace, node(), 4), nullptr);
    EXPECT_EQ (PluginWindow::getWindowFor (rackspace, node(), -1), nullptr);
    EXPECT_EQ (PluginWindow::getWindowFor (rackspace, nullptr, 0), nullptr);

    // One block may have a window of each kind open at the same time, so these are three different
    // windows and the count below is 3.
    auto* own = PluginWindow::getWindowFor (rackspace, node(), PluginWindow::normal);
    auto* generic = PluginWindow::getWindowFor (rackspace, node(), PluginWindow::generic);
    auto* programs = PluginWindow::getWindowFor (rackspace, node(), PluginWindow::programs);
    ASSERT_TRUE (own != nullptr && generic != nullptr && programs != nullptr);
    EXPECT_EQ (own->getKind(), PluginWindow::normal);
    // The kind alone could be right with the wrong contents, so the editor's type is checked too.
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (generic->getWindowComponent()->getEditor()), nullptr);
    EXPECT_NE (dynamic_cast<ProgramAudioProcessorEditor*> (programs->getWindowComponent()->getEditor()), nullptr);
    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 3);

    // A block without an editor of its own gets the generic one, counted as kind 1.
    auto* midiIn = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (rackspace->getState().getOmniMidiInNodeId()));
    ASSERT_NE (midiIn, nullptr);
    // Applies just to a block that has no editor; if this one has, the fallback cannot be tested
    // with it.
    if (! midiIn->getProcessor()->hasEditor())
    {
        auto* w = PluginWindow::getWindowFor (rackspace, midiIn, PluginWindow::normal);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getKind(), PluginWindow::generic);
        // Closed here because the check below expects no open windows at all after MVerb is
        // removed, and this one belongs to another block.
        PluginWindow::closeCurrentlyOpenWindowsFor (rackspace, rackspace->getState().getOmniMidiInNodeId());
    }

    // Removing the block closes every window of it.
    rackspace->removePlugin (nodeId, true);
    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 0);

    // The program list: 30 programs make 400 x 400, none 400 x 25; blank names are "Unnamed".
    struct Case { int programs; int height; };
    // A row is 25 high. Three programs need 75, thirty would need 750 and are held at 400, and an
    // empty list still keeps the height of one row.
    for (auto c : { Case { 30, 400 }, Case { 0, 25 }, Case { 3, 75 } })
    {
        juce::StringArray names;
        // Program 1 gets nothing but blanks and the others have blanks on both sides, so one list
        // tests both the substitute name and the trimming.
        for (int i = 0; i < c.programs; ++i)
            names.add (i == 1 ? "   " : "  Program " + juce::String (i) + " ");
        // Declared before the editor, which refers to it and so must be destroyed first.
        ProgramsProcessor processor (names);
        ProgramAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 400) << c.programs;
        EXPECT_EQ (editor.getHeight(), c.height) << c.programs;

        if (c.programs == 3)
        {
            juce::StringArray shown;
            // A std::function so that the lambda can call itself. The rows may lie at any depth in
            // the panel, and their parents are visited in child order, which keeps the programs in
            // sequence.
            std::function<void (juce::Component&)> collect = [&] (juce::Component& c2)
            {
                if (auto* row = dynamic_cast<ProcessorProgramPropertyComp*> (&c2))
                    shown.add (row->getName());
                for (auto* child : c2.getChildren())
                    collect (*child);
            };
            // The editor hands out its panel as const, while the walk needs plain component
            // pointers; nothing is changed.
            collect (const_cast<juce::PropertyPanel&> (editor.getPanel()));
            EXPECT_EQ (shown, juce::StringArray ({ "Program 0", "Unnamed", "Program 2" }));
        }
    }
}

TEST_F (Editors, TheStripLaysOutByWidthAndThePresetsMenuOffersWhatTheBlockSupports)
{
    ASSERT_NE (node(), nullptr);

    struct Case { int width; juce::Rectangle<int> presets, bypass; };
    // Up to a width of 300 the buttons are 18 high, from 301 on they are 24. Both hang on the
    // right edge: at 300 the presets button starts at 300 - 22 = 278 and bypass at 300 - 104 =
    // 196, at 301 they start at 301 - 32 = 269 and 301 - 116 = 185.
    const Case cases[] = {
        { 300, { 278, 22, 18, 18 }, { 196, 22, 80, 18 } },
        { 250, { 228, 22, 18, 18 }, { 146, 22, 80, 18 } },
        { 301, { 269, 12, 24, 24 }, { 185, 12, 80, 24 } },
        { 600, { 568, 12, 24, 24 }, { 484, 12, 80, 24 } },
    };

    // Built without a window round it, so the test can give it any size.
    PluginWindowComponent strip (rackspace);
    strip.setEditor (new ProgramAudioProcessorEditor (*node()->getProcessor()), node());

    for (auto& c : cases)
    {
        // The same strip goes through all the widths, so the step from the small to the large
        // layout is tested as well.
        strip.setSize (c.width, 300);
        juce::Component* presetsButton = nullptr;
        juce::Component* bypassButton = nullptr;
        for (auto* child : strip.getChildren())
        {
            if (child->getName() == "btnPresets") presetsButton = child;
            if (child->getName() == "btnBypass") bypassButton = child;
        }
        ASSERT_TRUE (presetsButton != nullptr && bypassButton != nullptr);
        EXPECT_EQ (presetsButton->getBounds(), c.presets) << c.width;
        EXPECT_EQ (bypassButton->getBounds(), c.bypass) << c.width;
    }

    // The strip takes the editor's size plus its own 48 pixels when the editor changes.
    strip.getEditor()->setSize (420, 100);
    EXPECT_EQ (strip.getBounds().getWidth(), 420);
    // 100 for the editor and 48 for the strip's own part; the width is taken over unchanged.
    EXPECT_EQ (strip.getHeight(), 148);

    // A plug-in in a rackspace: everything offered. An internal block: no FXP import,
    // no widget refresh. Without a rackspace: no widget refresh.
    auto enabled = [] (const PluginWindowComponent& c)
    {
        juce::StringArray on;
        // Keeps the texts of the enabled entries in menu order, so that one comparison covers
        // which are offered and in what order.
        for (auto& [text, isOn] : c.getPresetMenuEntries())
            if (isOn)
                on.add (text);
        return on.joinIntoString ("|");
    };

    EXPECT_EQ (enabled (strip), "Load KV User Preset...|Save KV User Preset...|Import FXP/FXB File...|Refresh Widgets From Plugin|"
                                "Probabilistic Sound Designer|More About This Plugin...|Cancel");

    // The same MVerb block as before: the missing rackspace is the one difference, so it alone
    // must account for the missing entry.
    PluginWindowComponent loose (nullptr);
    loose.setEditor (new ProgramAudioProcessorEditor (*node()->getProcessor()), node());
    EXPECT_FALSE (enabled (loose).contains ("Refresh Widgets"));

    auto* midiIn = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (rackspace->getState().getOmniMidiInNodeId()));
    ASSERT_NE (midiIn, nullptr);
    PluginWindowComponent internal (rackspace);
    internal.setEditor (new ProgramAudioProcessorEditor (*midiIn->getProcessor()), midiIn);
    const auto internalEntries = enabled (internal);
    // Matches a part of the text, so the ending of the entry does not matter here.
    EXPECT_FALSE (internalEntries.contains ("Import FXP"));
    EXPECT_FALSE (internalEntries.contains ("Refresh Widgets"));
    // Shows that the list is not simply empty, which would satisfy the two checks above as well.
    EXPECT_TRUE (internalEntries.contains ("More About This Plugin..."));
}

TEST_F (Editors, BypassFromTheStripBypassesTheBlockAndFollowsBypassFromElsewhere)
{
    ASSERT_NE (node(), nullptr);
    // Makes the block's rackspace the current one before its bypass is used.
    env.gig->switchToRackspace (env.gig->getRackspaceIndex (rackspace), 0, false, nullptr);
    env.deliverMessages();

    auto* window = open();
    ASSERT_NE (window, nullptr);
    juce::Button* bypass = nullptr;
    for (auto* child : window->getWindowComponent()->getChildren())
        if (child->getName() == "btnBypass")
            bypass = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (bypass, nullptr);

    DialogService::ScopedHandler answers (0);
    bypass->triggerClick();
    // triggerClick() posts the click instead of running it, so the loop has to turn before the
    // bypass can be seen.
    pump (30);
    EXPECT_TRUE (rackspace->isPluginBypassed (nodeId));
    // The block and the button are checked apart, since the button could light up without the
    // block being bypassed.
    EXPECT_TRUE (bypass->getToggleState());

    // Goes round the button, which has to learn of the change from the messages delivered next.
    rackspace->setPluginBypassed (nodeId, false);
    env.deliverMessages();
    EXPECT_FALSE (bypass->getToggleState());
}

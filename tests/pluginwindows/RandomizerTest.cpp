// The sound designer on Debian's MVerb: draws through the probability curves (a table),
// capturing from the plug-in window, Randomize and Shift+Randomize as one undo step
// that leaves the rest of the undo history alone, Hold, the RANDOMIZER file's round
// trip and its damaged forms, and the plug-in folder names it is saved under.

#include "base/DialogService.h"
#include "base/UserFolders.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/ParameterRandomizerEditorComponent.h"
#include "pluginwindows/ParameterRandomizerItem.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/PluginWindowComponent.h"
#include "pluginwindows/RandomizerWindow.h"
#include "script/vm/KVTimers.h"
#include "ui/ApplicationUndoManager.h"
#include "widgets/KVVisualScaleEditor.h"

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "VstDescription.h"
#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using kvtest::pump;
    using kvtest::pumpUntil;

    // Every test gets its own rack space holding one real plug-in, while the plug-in windows and
    // the undo history are shared by the whole process. That is why the history is cleared both
    // before and after a test.
    struct Designer : public ::testing::Test
    {
        Designer()
        {
            kvtest::catalogueLookAndFeel();
            clearApplicationUndoHistory();
            const int index = env.gig->addNewRackspace ("Sounds", false);
            env.deliverMessages();
            rackspace = env.gig->getRackspace (index);
            // A negative result becomes 0 before the cast; cast directly, -1 would turn into the
            // id 4294967295. Tests check processor() for null first, so a plug-in that did not
            // load ends them there.
            nodeId = (juce::uint32) juce::jmax (0, rackspace->addPlugin (kvtest::vstDescription ("/usr/lib/vst/MVerb-vst.so")));
        }

        // The body runs before the members are destroyed, so the windows close and the undo steps
        // go while env still exists.
        ~Designer() override
        {
            PluginWindow::closeAllCurrentlyOpenWindows();
            clearApplicationUndoHistory();
        }

        // Looked up by id on each call instead of keeping a pointer, so a node that is gone gives
        // null.
        RackSpace::Node* node() const   { return rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)); }
        juce::AudioProcessor* processor() const   { return node() != nullptr ? node()->getProcessor() : nullptr; }
        // Normalised to 0..1, as JUCE parameters are. There is no null check, so the test must
        // have checked processor() first.
        float value (int index) const   { return processor()->getParameters()[index]->getValue(); }

        // Position i holds parameter i, which lets tests index a snapshot by parameter index.
        std::vector<float> allValues() const
        {
            std::vector<float> v;
            for (auto* p : processor()->getParameters())
                v.push_back (p->getValue());
            return v;
        }

        // Values given back to the plug-in by an undo or redo: the plug-in keeps each in
        // its own form, so what it reports again can differ in the last bits.
        static void expectSameValues (const std::vector<float>& actual, const std::vector<float>& expected)
        {
            // The ASSERT leaves only this helper, not the calling test. It also keeps the loop
            // from reading past the end of the shorter vector.
            ASSERT_EQ (actual.size(), expected.size());
            for (size_t i = 0; i < actual.size(); ++i)
                EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "parameter " << i;
        }

        kvtest::EngineTestEnvironment env;
        RackSpace* rackspace = nullptr;
        juce::uint32 nodeId = 0;
    };

    /** An undoable edit of something else: a counter. */
    struct Counter : public KVUndoSharedState
    {
        // Not owned: it points at a local variable of the test, so the step must not be undone or
        // redone once the test body has ended.
        int* target = nullptr;
    };

    void countUp (int& counter)
    {
        auto* state = new Counter();
        state->target = &counter;
        // The undo function comes first and the action second. The action runs at once: after
        // countUp the counter is 1, and undoing takes it back to 0.
        performUndoableAction ([] (KVUndoSharedState* s) { --*static_cast<Counter*> (s)->target; }, state,
                               [] (KVUndoSharedState* s) { ++*static_cast<Counter*> (s)->target; });
    }
}

TEST (RandomizerDraws, ValuesFollowTheCurve)
{
    // A new editor over 0..100 starts with the straight curve; the "linear" cases depend on that
    // default.
    KVVisualScaleEditor linear (0.0, 100.0, 0.0, {});
    KVVisualScaleEditor full (0.0, 100.0, 0.0, {});
    full.setCurveFromFunction ([] (int, double, double) { return 100.0; }, 0.0, 100.0, true);
    KVVisualScaleEditor narrow (0.0, 100.0, 0.0, {});
    narrow.setCurveFromFunction (KVVisualScaleEditor::linearShape, 20.0, 40.0, true);
    KVVisualScaleEditor inverted (0.0, 100.0, 0.0, {});
    inverted.invertCurve();

    // u is the random number in [0, 1) and expected the normalised parameter value, so a curve
    // value of 30 on the 0..100 scale reads 0.3.
    struct Case { const KVVisualScaleEditor* curve; const char* name; double u, expected; };
    // Traced: u = 0.12345 gives 12.345 on the scale, or 123.45 thousandths, rounded to 0.123. On
    // 20..40, u = 0.5 gives 20 + 0.5 * 20 = 30, so 0.3. With u = 0.9999999 the rounding reaches
    // the very top, which a draw below 1 could not do otherwise.
    const Case cases[] = {
        { &linear, "linear", 0.0, 0.0 },
        { &linear, "linear", 0.5, 0.5 },
        { &linear, "linear", 0.12345, 0.123 },
        { &linear, "linear", 0.12355, 0.124 },     // 123.55 rounds half away from zero
        { &linear, "linear", 0.9999999, 1.0 },
        { &full, "always 100", 0.0, 1.0 },
        { &full, "always 100", 0.7, 1.0 },
        { &narrow, "20..40", 0.0, 0.2 },
        { &narrow, "20..40", 0.5, 0.3 },
        { &narrow, "20..40", 0.9999999, 0.4 },
        { &inverted, "inverted", 0.25, 0.75 },
    };

    for (auto& c : cases)
        EXPECT_NEAR (ParameterRandomizerEditorComponent::drawFromCurve (*c.curve, c.u), c.expected, 1.0e-9) << c.name << " u=" << c.u;

    // Random draws through the linear curve are multiples of 0.001 in [0, 1]; through
    // the 20..40 curve they stay in [0.2, 0.4].
    juce::Random random (7);
    // The fixed seed gives the same 2000 draws on every run, so a failure can be repeated.
    for (int i = 0; i < 2000; ++i)
    {
        const auto u = random.nextDouble();
        const auto v = ParameterRandomizerEditorComponent::drawFromCurve (linear, u);
        // Thousandths such as 0.123 have no exact binary form, so the scaled value is compared
        // with its nearest whole number within a tolerance.
        EXPECT_NEAR (v * 1000.0, std::round (v * 1000.0), 1.0e-6);
        EXPECT_TRUE (v >= 0.0 && v <= 1.0);
        const auto n = ParameterRandomizerEditorComponent::drawFromCurve (narrow, u);
        EXPECT_TRUE (n >= 0.2 - 1.0e-9 && n <= 0.4 + 1.0e-9) << n;
    }
}

TEST (RandomizerFolders, APluginNameCannotLeaveItsFolder)
{
    const char* names[] = { "../../etc", "a/b", "..", "C:\\evil", "Maker; Inc.", "ok name" };

    for (auto* name : names)
    {
        const auto folder = makePluginFolderName (name);
        EXPECT_FALSE (folder.containsChar ('/')) << name;
        EXPECT_FALSE (folder.containsChar ('\\')) << name;
        // The name "Maker; Inc." has a dot but no pair of dots; only the pair is forbidden here.
        EXPECT_FALSE (folder.contains ("..")) << name;
        const auto parent = juce::File ("/tmp/psd");
        // getChildFile resolves ".." and absolute paths, so a bad name would end up outside the
        // parent. An empty name gives the parent itself, which is not its own child, hence the
        // second condition.
        EXPECT_TRUE (parent.getChildFile (folder).isAChildOf (parent) || folder.isEmpty()) << name;
    }

    // Blanking every name would satisfy the loop above; this shows that a harmless name, space
    // included, comes through unchanged.
    EXPECT_EQ (makePluginFolderName ("ok name"), "ok name");
}

TEST_F (Designer, CapturingFromThePluginWindowEvenWhileHidden)
{
    ASSERT_NE (processor(), nullptr);
    auto* window = PluginWindow::getWindowFor (rackspace, node(), PluginWindow::normal);
    ASSERT_NE (window, nullptr);
    pump (50);
    auto* strip = window->getWindowComponent();
    strip->openRandomizer();
    auto* designer = strip->getRandomizerWindow();
    ASSERT_NE (designer, nullptr);
    auto& editor = designer->getEditor();
    EXPECT_TRUE (editor.isCapturing());
    kvtest::saveScreenshot (editor, "randomizer-empty");

    // Touching parameters in the plug-in lists them once each, also while hidden.
    processor()->getParameters()[2]->setValueNotifyingHost (0.3f);
    processor()->getParameters()[5]->setValueNotifyingHost (0.3f);
    // Closing only hides the designer. It must not be deleted, as the strip's window and the
    // editor reference are used again below.
    designer->closeButtonPressed();
    EXPECT_FALSE (designer->isVisible());
    processor()->getParameters()[2]->setValueNotifyingHost (0.6f);
    // Reports the same parameter straight to the window, a third touch of index 2, which must
    // still not add a second item.
    window->parameterTouched (2);
    processor()->getParameters()[6]->setValueNotifyingHost (0.4f);
    EXPECT_EQ (editor.getList().getIndices(), (std::set<int> { 2, 5, 6 }));
    // The set cannot show a duplicate, so the number of items is checked as well.
    EXPECT_EQ (editor.getList().getNumItems(), 3);

    // Another index joins at the end; removing its item takes it out of the set.
    editor.captureParameter (7);
    EXPECT_EQ (editor.getList().getNumItems(), 4);
    // Takes a parameter index, not a position: the four items are at positions 0 to 3.
    editor.getList().removeItem (7);
    EXPECT_EQ (editor.getList().getNumItems(), 3);
    EXPECT_FALSE (editor.getList().contains (7));
}

TEST_F (Designer, RandomizeIsOneUndoStepAndHoldExempts)
{
    ASSERT_NE (processor(), nullptr);
    ParameterRandomizerEditorComponent editor (rackspace, node());
    // Without a size there would be nothing to draw in the screenshot.
    editor.setSize (640, 480);
    // Positions and parameter indices differ from here on: items 0, 1 and 2 stand for parameters
    // 1, 3 and 4.
    for (int index : { 1, 3, 4 })
        editor.captureParameter (index);
    ASSERT_EQ (editor.getList().getNumItems(), 3);
    kvtest::saveScreenshot (editor, "randomizer-filled");

    int unrelated = 0;
    countUp (unrelated);
    ASSERT_EQ (unrelated, 1);

    // Every item held: nothing changes, but there is an undo step.
    for (int i = 0; i < 3; ++i)
        editor.getList().getItem (i)->setHeld (true, juce::dontSendNotification);
    const auto start = allValues();
    editor.randomize (false);
    EXPECT_EQ (allValues(), start);
    // The randomising state outlasts the call and ends only once messages are pumped.
    EXPECT_TRUE (editor.isRandomising());
    ASSERT_TRUE (pumpUntil ([&] { return ! editor.isRandomising(); }));

    // Hold released on one item only: only its parameter may change; others stay.
    editor.getList().getItem (1)->setHeld (false, juce::dontSendNotification);
    bool changed = false;
    // A draw is one of the thousandths and may hit the value already set, so one unchanged result
    // proves nothing. Each attempt also adds an undo step, which is why the undoing below loops
    // instead of counting.
    for (int attempt = 0; attempt < 10 && ! changed; ++attempt)
    {
        editor.randomize (false);
        // Parameter 3 belongs to item 1, the one just released.
        changed = value (3) != start[3];
    }
    EXPECT_TRUE (changed);
    // Parameters 1 and 4 are listed but held; 0 and 2 are not in the list, and a plain Randomize
    // must leave those alone too.
    for (int index : { 1, 4, 0, 2 })
        EXPECT_EQ (value (index), start[(size_t) index]) << index;

    // Each randomisation is one step: undoing them all brings the start back, and the
    // unrelated edit is still in the history under them.
    while (getApplicationUndoManager()->canUndo() && allValues() != start)
        undoLastAction();
    EXPECT_EQ (allValues(), start);
    ASSERT_TRUE (getApplicationUndoManager()->canUndo());
    // Had the loop undone one step too many, or had the values never matched, the counter would be
    // back at 0.
    EXPECT_EQ (unrelated, 1);
}

TEST_F (Designer, TheHoldAfterARandomisationEndsThroughTheDelayedCallService)
{
    ASSERT_NE (processor(), nullptr);
    KVTimers timers;
    // Must be set before randomize, which books the end of the hold with the current instance.
    KVTimers::setInstance (&timers);
    ParameterRandomizerEditorComponent editor (rackspace, node());
    editor.captureParameter (1);

    editor.randomize (false);
    EXPECT_TRUE (editor.isRandomising());
    EXPECT_EQ (timers.getNumPendingCalls(), 1) << "the end of the hold is the service's call";
    EXPECT_TRUE (pumpUntil ([&] { return ! editor.isRandomising(); }));
    EXPECT_EQ (timers.getNumPendingCalls(), 0);
    // The instance is a pointer to a local, so it is reset before timers dies. Only EXPECTs stand
    // between the two calls: a failing ASSERT would return early and leave the pointer dangling.
    KVTimers::setInstance (nullptr);
}

TEST_F (Designer, ShiftRandomizeChangesEveryParameterInOneUndoStepAndStopsCapturing)
{
    ASSERT_NE (processor(), nullptr);
    ParameterRandomizerEditorComponent editor (rackspace, node());
    for (int index : { 0, 2 })
        editor.captureParameter (index);
    // Position 0 happens to be parameter 0 here, since it was captured first.
    editor.getList().getItem (0)->setHeld (true, juce::dontSendNotification);

    int unrelated = 0;
    countUp (unrelated);

    const auto start = allValues();
    editor.randomize (true);
    EXPECT_FALSE (editor.isCapturing());
    const auto after = allValues();
    EXPECT_EQ (after[0], start[0]);   // held

    int moved = 0;
    for (size_t i = 0; i < start.size(); ++i)
        moved += after[i] != start[i] ? 1 : 0;
    // Half is a loose bound, because one parameter is held and a draw can repeat the old value.
    // With 9 parameters the integer division asks for at least 4.
    EXPECT_GE (moved, (int) start.size() / 2) << "most parameters get new values";

    // Capturing is off: a touched parameter does not join.
    editor.captureParameter (5);
    EXPECT_FALSE (editor.getList().contains (5));

    // One undo brings every parameter back; redo gives the random values again; the
    // unrelated edit is still undoable.
    undoLastAction();
    expectSameValues (allValues(), start);
    redoLastAction();
    expectSameValues (allValues(), after);
    undoLastAction();
    ASSERT_TRUE (getApplicationUndoManager()->canUndo());
    // If the randomisation had been recorded as one step per parameter, this undo would take back
    // another parameter and the counter would stay at 1.
    undoLastAction();
    EXPECT_EQ (unrelated, 0);
}

TEST_F (Designer, HoldWithShiftSetsTheOthersToTheOpposite)
{
    ASSERT_NE (processor(), nullptr);
    ParameterRandomizerEditorComponent editor (rackspace, node());
    for (int index : { 0, 1, 2, 3, 4 })
        editor.captureParameter (index);
    editor.getList().getItem (1)->setHeld (true, juce::dontSendNotification);
    editor.getList().getItem (3)->setHeld (true, juce::dontSendNotification);

    auto& item = *editor.getList().getItem (2);
    item.setHeld (true, juce::dontSendNotification);
    // The flag is for the other items; the item passed in keeps its own hold. Items 1, 2 and 3 are
    // held before the call, so 01110 becomes 00100.
    editor.setHoldOfOtherItems (item, false);

    juce::String holds;
    for (int i = 0; i < 5; ++i)
        holds << (editor.getList().getItem (i)->isHeld() ? "1" : "0");
    EXPECT_EQ (holds, "00100");
}

TEST_F (Designer, TheFileKeepsItemsHoldsCurvesAndTheStateAndDamagedFilesChangeNothing)
{
    ASSERT_NE (processor(), nullptr);
    kvtest::TempFolder folder;
    ParameterRandomizerEditorComponent editor (rackspace, node());
    // Captured as 4 then 1 on purpose: the file and the list read back must keep the order of
    // capture, not sort by index.
    editor.captureParameter (4);
    editor.captureParameter (1);
    editor.getList().getItem (1)->setHeld (true, juce::dontSendNotification);
    editor.getList().getItem (0)->getCurve().setCurveFromFunction (KVVisualScaleEditor::sineShape, 10.0, 60.0, true);

    EXPECT_EQ (editor.getFileExtension(), ".kvpsd_vst");
    const auto file = folder.get().getChildFile ("Preset.kvpsd_vst");
    ASSERT_TRUE (editor.writeToFile (file).wasOk());

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (xml->hasTagName ("RANDOMIZER"));
    juce::StringArray order;
    for (auto* child : xml->getChildIterator())
        order.add (child->getTagName());
    EXPECT_EQ (order, juce::StringArray ({ "PARAMETERITEMS", "PROCESSORSTATE", "PLUGIN" }));
    auto* items = xml->getChildByName ("PARAMETERITEMS");
    ASSERT_EQ (items->getNumChildElements(), 2);
    auto* first = items->getChildElement (0);
    EXPECT_EQ (first->getAttributeName (0), "ParameterIndex");
    EXPECT_EQ (first->getAttributeName (1), "Hold");
    EXPECT_EQ (first->getStringAttribute ("ParameterIndex"), "4");
    EXPECT_EQ (first->getStringAttribute ("Hold"), "0");
    EXPECT_EQ (items->getChildElement (1)->getStringAttribute ("Hold"), "1");
    ASSERT_NE (first->getFirstChildElement(), nullptr);
    EXPECT_TRUE (first->getFirstChildElement()->hasTagName ("KVSCALE"));

    // Read into a new designer, answering "No" to the state question: the same list.
    const auto stateBefore = allValues();
    // Moves the parameter at least 0.4 away from its saved value: 0.7 goes to 0.1, 0.2 goes to
    // 0.9. Whether the state was restored can then be told from this one value.
    processor()->getParameters()[0]->setValueNotifyingHost (stateBefore[0] > 0.5f ? 0.1f : 0.9f);
    ParameterRandomizerEditorComponent reader (rackspace, node());
    {
        // The number is the button that answers: 1 is "No", 0 is "Yes". The scope ends the handler
        // before the next one is set up.
        DialogService::ScopedHandler answers (1);
        reader.loadFile (file);
        ASSERT_EQ (answers.getRequests().size(), 1u);
        EXPECT_EQ (answers.getRequests()[0].message, "Do you also want to restore the associated plugin state?");
    }
    ASSERT_EQ (reader.getList().getNumItems(), 2);
    EXPECT_EQ (reader.getList().getItem (0)->getParameterIndex(), 4);
    EXPECT_EQ (reader.getList().getItem (1)->getParameterIndex(), 1);
    EXPECT_FALSE (reader.getList().getItem (0)->isHeld());
    EXPECT_TRUE (reader.getList().getItem (1)->isHeld());
    EXPECT_EQ (reader.getList().getItem (0)->getCurve().getPoints(), editor.getList().getItem (0)->getCurve().getPoints());
    EXPECT_NE (value (0), stateBefore[0]);

    // "Yes" restores the plug-in's state as it was saved.
    {
        DialogService::ScopedHandler answers (0);
        reader.loadFile (file);
    }
    EXPECT_EQ (value (0), stateBefore[0]);

    // A state the plug-in's format reader would trust past its end (a VST2 program cut
    // after 28 bytes, its name and parameters missing) is not handed to the plug-in.
    {
        juce::MemoryOutputStream program;
        program.write ("CcnK", 4);
        // Announces 48 + 4 * 100000 = 400048 bytes, far more than the 28 that are kept.
        program.writeIntBigEndian (48 + 4 * 100000);
        program.write ("FxCk", 4);
        program.writeIntBigEndian (1);
        program.writeIntBigEndian (0);
        program.writeIntBigEndian (1);
        program.writeIntBigEndian (100000);
        program.write ("cut", 4);
        // Seven fields of 4 bytes make 28, so the block ends right after the count of 100000 and
        // drops the "cut" bytes.
        const auto cut = juce::MemoryBlock (program.getData(), 28);

        auto lying = juce::parseXML (file);
        ASSERT_NE (lying, nullptr);
        auto* stateElement = lying->getChildByName ("PROCESSORSTATE");
        ASSERT_NE (stateElement, nullptr);
        // The old text has to go first, or the new state would be added behind the valid one.
        stateElement->deleteAllTextElements();
        // JUCE's own encoding, which puts the byte count in front and differs from standard
        // Base64.
        stateElement->addTextElement (cut.toBase64Encoding());
        const auto lyingFile = folder.get().getChildFile ("lying.kvpsd_vst");
        ASSERT_TRUE (lying->writeTo (lyingFile));

        processor()->getParameters()[0]->setValueNotifyingHost (stateBefore[0] > 0.5f ? 0.1f : 0.9f);
        // Read back instead of reusing 0.1 or 0.9, because the plug-in may report a slightly
        // different number than it was given.
        const auto changed = value (0);
        kvtest::CapturingLogger log;
        // Answers "Yes", so the state is kept from the plug-in by the reader's check and not by
        // the user's choice.
        DialogService::ScopedHandler answers (0);
        reader.loadFile (lyingFile);
        EXPECT_EQ (value (0), changed) << "the state was handed over";
        EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains ("Randomizer preset not applied")) << log.getLines().joinIntoString ("\n");
        processor()->getParameters()[0]->setValueNotifyingHost (stateBefore[0]);
    }

    // Damaged files: the list stays as it was and the box says why.
    struct Bad { const char* text; const char* message; };
    // Three stages of failure: text that does not parse, XML with another root element, and the
    // right root without any parameter items.
    const Bad bad[] = {
        { "not xml at all", "Not a plugin randomizer file" },
        { "<?xml version=\"1.0\"?><PLUGINS/>", "Not a plugin randomizer file" },
        { "<?xml version=\"1.0\"?><RANDOMIZER><PROCESSORSTATE/></RANDOMIZER>", "No parameters found" },
    };
    for (auto& b : bad)
    {
        const auto badFile = folder.get().getChildFile ("bad.kvpsd_vst");
        badFile.replaceWithText (b.text);
        DialogService::ScopedHandler answers (0);
        reader.loadFile (badFile);
        // Exactly one box: the error alone, without the question about the plug-in state.
        ASSERT_EQ (answers.getRequests().size(), 1u) << b.text;
        EXPECT_EQ (answers.getRequests()[0].message, b.message);
        EXPECT_EQ (reader.getList().getNumItems(), 2) << b.text;
    }

    // Items with an index of -1 or none are skipped, the others load.
    const auto partial = folder.get().getChildFile ("partial.kvpsd_vst");
    partial.replaceWithText ("<?xml version=\"1.0\"?><RANDOMIZER><PARAMETERITEMS>"
                             "<PARAMETERITEM ParameterIndex=\"-1\" Hold=\"0\"/><PARAMETERITEM Hold=\"1\"/>"
                             "<PARAMETERITEM ParameterIndex=\"3\" Hold=\"1\"/></PARAMETERITEMS></RANDOMIZER>");
    DialogService::ScopedHandler none (0);
    reader.loadFile (partial);
    // The file has no PROCESSORSTATE, so there is nothing to ask about, and skipped items raise no
    // message.
    EXPECT_TRUE (none.getRequests().empty());
    // Loading replaces the list instead of adding to it: the two items from before are gone and
    // one of the three in the file remains.
    ASSERT_EQ (reader.getList().getNumItems(), 1);
    EXPECT_EQ (reader.getList().getItem (0)->getParameterIndex(), 3);
    EXPECT_TRUE (reader.getList().getItem (0)->isHeld());
}

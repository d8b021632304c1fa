// A rackspace script reaches its rackspace's widgets and blocks by handle: widget
// variables are bound, "<handle>_widgetChange" runs with the widget's tag and value,
// a block's parameter callback runs through its listener, and a recompile rebinds
// (or drops) each of them.
#include "EngineTestEnvironment.h"
#include "RackSpaceScriptFixture.h"
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
    // Widget, parameter and MIDI callbacks run on the script thread, so the log may be read only
    // after this returns; a wait of more than five seconds fails the test.
    void drain()   { kvtest::drainScriptCallbacks(); }

    KVScriptManager::CompileResult compile (RackSpace& r, const juce::String& source)
    {
        return kvtest::compileRackspaceScript (r, source);
    }

    // Holds a reference to the rackspace and plain pointers to its widgets, so it must not outlive
    // the rackspace it furnishes.
    struct ScriptedRackspace
    {
        ScriptedRackspace (kvtest::EngineTestEnvironment& env, RackSpace& rack) : r (rack)
        {
            juce::ignoreUnused (env);
            gainId = (juce::uint32) r.addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
            // The script finds the block by this handle and may use it only with the flag below,
            // so both are set before a test compiles anything.
            r.blockNames().setNodeHandleName (gainId, "gain");
            r.blockNames().setNodeKVScriptEnabled (gainId, true);

            // The order fixes the positions the tests use: widgets[0] is k1, widgets[1] is k2 and
            // widgets[2] is spare, which has a handle but is named by no script.
            for (auto handle : { "k1", "k2", "spare" })
            {
                // Ownership moves to addWidget with the unique_ptr; the pointer that comes back
                // only refers to the widget.
                auto* w = kvtest::panelsOf (r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r));
                w->handle = handle;
                widgets.push_back (w);
            }
        }

        /** The block the script calls "gain": a real plug-in with parameters. */
        juce::AudioProcessor& gain() const   { return *r.getNodeForId (gainId)->getProcessor(); }

        RackSpace& r;
        juce::uint32 gainId = 0;
        std::vector<VantorWidget*> widgets;
    };

    // Both callbacks print their index argument and the value with two decimals, so k2 set to 0.25
    // gives "widget 1 0.25" and parameter 0 of gain set to 0.4 gives "gain 0 0.40".
    const char* const bothCallbacks =
        "var k1, k2 : Widget\n"
        "var gain : PluginBlock\n"
        "On WidgetValueChanged(w : Widget, i : Integer, v : Double) From k1, k2\n"
        "  Print(\"widget \" + IntToString(i) + \" \" + DoubleToString(v, 2))\n"
        "End\n"
        "On ParameterValueChanged(n : Integer, v : Double) From gain\n"
        "  Print(\"gain \" + IntToString(n) + \" \" + DoubleToString(v, 2))\n"
        "End\n";
}

TEST (RackSpaceScriptBindings, WidgetAndBlockCallbacksRunAndSurviveARecompile)
{
    kvtest::EngineTestEnvironment env;
    kvtest::ScriptLogCapture log;
    GlobalRackspace global (env.context());
    const int index = env.gig->addNewRackspace ("Scripted", false);
    RackSpace& r = *env.gig->getRackspace (index);
    ScriptedRackspace s (env, r);
    ASSERT_GT (s.gainId, 0u);
    // The test later moves parameter 0, so a block without parameters has to end it here.
    ASSERT_GT (s.gain().getParameters().size(), 0);

    EXPECT_EQ (r.getScriptOwner().getOwningRackSpace(), static_cast<KVScriptRackspace*> (&r));
    EXPECT_EQ (r.findWidgetByHandle ("k2"), s.widgets[1]);
    // "k" is the start of both "k1" and "k2", so nullptr shows that a handle has to match as a
    // whole.
    EXPECT_EQ (r.findWidgetByHandle ("k"), nullptr);

    const auto result = compile (r, bothCallbacks);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    drain();
    EXPECT_FALSE (log.getLines().joinIntoString ("\n").contains ("outside a rackspace")) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (s.widgets[0]->scriptTag, 0);
    EXPECT_EQ (s.widgets[1]->scriptTag, 1) << "a widget's tag is its place in the declaration";
    EXPECT_LT ((int) s.widgets[2]->scriptCallback, 0) << "a widget the script does not name gets no callback";
    EXPECT_TRUE (r.getScriptOwner().hasScriptParameterListener (&s.gain()));
    log.clear();

    // k2 is moved before k1, so the expected lines show that callbacks run in the order of the
    // changes, not of the declaration; spare adds no line.
    s.widgets[1]->setValue (0.25f);
    s.widgets[0]->setValue (0.5f);
    s.widgets[2]->setValue (0.75f);
    s.gain().getParameters()[0]->setValueNotifyingHost (0.4f);
    drain();
    EXPECT_EQ (log.getLines(), (juce::StringArray { "widget 1 0.25", "widget 0 0.50", "gain 0 0.40" })) << log.getLines().joinIntoString ("|");

    // A second program puts the callbacks elsewhere and drops the block's callback.
    log.clear();
    // Pad and the two integers push the callback code along, so a widget that kept its address
    // from the first program would not reach "again".
    ASSERT_EQ (compile (r, "var a, b : Integer\nFunction Pad() a = 1 b = 2 End\n"
                           "var k2 : Widget\n"
                           "On WidgetValueChanged(v : Double) From k2 Print(\"again \" + DoubleToString(v, 2)) End\n").status,
               CompileStatus::succeeded);
    drain();
    EXPECT_FALSE (r.getScriptOwner().hasScriptParameterListener (&s.gain())) << "removing the callback removes the listener";
    EXPECT_LT ((int) s.widgets[0]->scriptCallback, 0);
    log.clear();

    // All three sources move again, but only k2 has a callback in this program: a line starting
    // with "widget" or "gain" would come from a binding that outlived the recompile.
    s.widgets[1]->setValue (0.3f);
    s.widgets[0]->setValue (0.9f);
    s.gain().getParameters()[0]->setValueNotifyingHost (0.7f);
    drain();
    EXPECT_EQ (log.getLines(), (juce::StringArray { "again 0.30" })) << log.getLines().joinIntoString ("|");

    // Stopping the script forgets every binding.
    r.getScriptOwner().stopScript (true);
    EXPECT_LT ((int) s.widgets[1]->scriptCallback, 0);
}

TEST (RackSpaceScriptBindings, BlocksAreCheckedByHandleFlagAndKind)
{
    kvtest::EngineTestEnvironment env;
    kvtest::ScriptLogCapture log;
    GlobalRackspace global (env.context());
    const int index = env.gig->addNewRackspace ("Kinds", false);
    RackSpace& r = *env.gig->getRackspace (index);
    ScriptedRackspace s (env, r);

    EXPECT_EQ (r.getBlockKind (s.gainId), (int) ST_PluginBlock);
    EXPECT_TRUE (r.containsNode (r.getNodeForId (s.gainId)));
    // The address of the fixture itself serves as a pointer that is no node of the rackspace.
    EXPECT_FALSE (r.containsNode (&s));

    // A block named by the script must carry the script flag.
    r.blockNames().setNodeKVScriptEnabled (s.gainId, false);
    compile (r, "var gain : PluginBlock\nInitialization Print(\"started\") End\n");
    drain();
    EXPECT_TRUE (log.getLines().joinIntoString ("|").contains ("is not KVScript enabled")) << log.getLines().joinIntoString ("|");
    EXPECT_FALSE (log.getLines().joinIntoString ("|").contains ("outside a rackspace"));

    // A widget the rackspace does not have is reported, and the script still runs.
    log.clear();
    r.blockNames().setNodeKVScriptEnabled (s.gainId, true);
    compile (r, "var missing : Widget\nvar gain : PluginBlock\nInitialization Print(\"started\") End\n");
    drain();
    // This needs a log line that is exactly "started", whereas the joined text below is searched
    // for a fragment of a longer message.
    EXPECT_TRUE (log.getLines().contains ("started")) << log.getLines().joinIntoString ("|");
    EXPECT_TRUE (log.getLines().joinIntoString ("|").contains ("'missing' is declared in a script but does not exist")) << log.getLines().joinIntoString ("|");
}

TEST (RackSpaceScriptBindings, MidiInBlockCallbacksRunWhileTheBlockIsEnabledForScripting)
{
    // "On NoteOnEvent ... From kb" in a rackspace script, kb its MIDI In block: a note
    // from a device runs the callback and goes no further; a controller without a
    // callback passes. Turning the block's scripting off, or a program without the
    // callback, hands the script nothing more.
    kvtest::EngineTestEnvironment env;
    kvtest::ScriptLogCapture log;
    RackSpace& r = *env.gig->getRackspace (env.gig->addNewRackspace ("Keys", false));
    // A new rackspace already has this block; the cast gives null if the node's processor is of
    // another type, which ends the test before kb is used.
    auto* kb = dynamic_cast<MIDIMessageReceiver*> (r.getProcessorForNode (r.getState().getOmniMidiInNodeId()));
    ASSERT_NE (kb, nullptr);
    ASSERT_TRUE (r.blockNames().setNodeHandleName (r.getState().getOmniMidiInNodeId(), "kb"));
    r.blockNames().setNodeKVScriptEnabled (r.getState().getOmniMidiInNodeId(), true);

    const auto result = compile (r, "var kb : MidiInBlock\n"
                                    "On NoteOnEvent(n : NoteMessage) From kb\n"
                                    "  Print(\"kb note \" + IntToString(GetNoteNumber(n)))\n"
                                    "End\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    drain();
    log.clear();

    // Returns all that was logged since the last clear, so a caller whose note printed something
    // must clear the log before the next send.
    const auto send = [&] (const juce::MidiMessage& m)
    {
        // Messages go straight into the block's collector, so no MIDI device is needed.
        kb->getCollector().handleIncomingMidiMessage ("Keys", m);
        drain();
        return log.getLines().joinIntoString ("|");
    };

    EXPECT_EQ (send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)), "kb note 60");
    log.clear();
    EXPECT_EQ (send (juce::MidiMessage::controllerEvent (1, 7, 90)), "");

    // The flag changes with no recompile in between, so the program and its callback stay the
    // same; note 62 is silent and note 64 prints once the flag is back.
    r.blockNames().setNodeKVScriptEnabled (r.getState().getOmniMidiInNodeId(), false);
    EXPECT_EQ (send (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100)), "") << "scripting turned off for the block";

    r.blockNames().setNodeKVScriptEnabled (r.getState().getOmniMidiInNodeId(), true);
    EXPECT_EQ (send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100)), "kb note 64");
    log.clear();

    // The flag is still on and kb is still declared, so the silence for note 65 comes down to the
    // missing callback.
    ASSERT_EQ (compile (r, "var kb : MidiInBlock\n").status, CompileStatus::succeeded);
    drain();
    log.clear();
    EXPECT_EQ (send (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 100)), "") << "the new program has no callback";

    r.getScriptOwner().stopScript (true);
}

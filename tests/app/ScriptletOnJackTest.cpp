// A Scriptlet block between a MIDI In and a MIDI Out block on a real Globals with a
// private JACK server: notes from an injected input come out of the output device
// transposed and as chords, what the script does not take passes as it came.
#include "GlobalsOnJack.h"

#include "../engine/EngineTestEnvironment.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceGraph.h"
#include "internalplugins/ScriptletPanel.h"
#include "internalplugins/ScriptletProcessor.h"
#include "internalplugins/ScriptletProcessorEditor.h"
#include "pluginwindows/PluginWindow.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/ScriptEditorWindow.h"
#include "scripthost/ScriptHelperPanel.h"
#include "scripthost/ScriptView.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "OscDump.h"
#include "base/OptionKeys.h"
#include "scripthost/GigScript.h"
#include "midicontrol/RigManager.h"
#include "script/vm/KVScriptSystemServices.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <set>
#include <thread>

using namespace kvtest;

namespace
{
// Each message becomes lower-case hex with no gaps between its bytes, and one space separates
// messages. A note-on for note 72 at velocity 100 on channel 1 reads "904864", so the expected
// strings below can be compared as a whole, order included.
juce::String hexOf (const std::vector<juce::MidiMessage>& messages)
{
    juce::StringArray text;

    for (auto& m : messages)
        text.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

    return text.joinIntoString (" ");
}
}

// Fixture for a chain from "Keys" through a scriptlet to "Synth". A test sets the devices, calls
// start(), then buildRack(), and after that plays with send() and reads with takeSynth(). The
// member sent is the reading position in the list of messages "Synth" has received, so each take
// sees what came after the previous one.
struct ScriptletOnJack : GlobalsOnJack
{
    // Plays the message from a thread other than the test's, as a device callback would. The join
    // comes before the return, so the reference to m outlives the thread and two calls in a row
    // keep their order.
    void send (const juce::MidiMessage& m)
    {
        std::thread sender ([&] { EXPECT_TRUE (midi->sendFromInput ("Keys", m)); });
        sender.join();
    }

    /** MIDI In (Keys) -> Scriptlet -> MIDI Out (Synth) in the current rackspace. */
    ScriptletProcessor* buildRack (const juce::String& script)
    {
        // Built in a rackspace of its own, which the performer then switches to.
        auto* gig = getGigManager();
        const int index = gig->addNewRackspace ("Scriptlet", true);
        settle();
        auto* rack = gig->getRackspace (index);

        // Callers check the returned pointer with ASSERT_NE, so a failed build ends the test there
        // and nothing later dereferences null.
        if (rack == nullptr)
            return nullptr;

        auto in = internalDescription ("MIDI In");
        in.name = "MIDI In (Keys)";
        in.descriptiveName = "Keys";
        auto out = internalDescription ("MIDI Out");
        out.name = "MIDI Out (Synth)";
        out.descriptiveName = "Synth";

        const auto inNode = (juce::uint32) rack->addPlugin (in);
        const auto scriptletNode = (juce::uint32) rack->addPlugin (internalDescription ("Scriptlet"));
        const auto outNode = (juce::uint32) rack->addPlugin (out);
        EXPECT_GT (inNode, 0u);
        EXPECT_GT (scriptletNode, 0u);
        EXPECT_GT (outNode, 0u);
        // The two wires form one chain. No direct wire from the MIDI In to the MIDI Out block is
        // added here, so what arrives on "Synth" from "Keys" has been through the scriptlet.
        EXPECT_TRUE (rack->addConnection (inNode, RackSpace::midiChannelIndex, scriptletNode, RackSpace::midiChannelIndex));
        EXPECT_TRUE (rack->addConnection (scriptletNode, RackSpace::midiChannelIndex, outNode, RackSpace::midiChannelIndex));

        // Kept for tests that go on to address the blocks by node: to open the plug-in window, map
        // a widget or give the MIDI In block a handle.
        scriptletNodeId = scriptletNode;
        midiInNodeId = inNode;
        auto* scriptlet = dynamic_cast<ScriptletProcessor*> (rack->getProcessorForNode (scriptletNode));

        if (scriptlet == nullptr)
            return nullptr;

        // As a gig file brings it: the block's state with its script.
        juce::XmlElement state ("PLUGINSTATE");
        // 0 lets events without a callback in the script pass on. The controller check in the
        // first test depends on it, and sets the flag on the processor later to see the opposite.
        state.setAttribute ("BlockUnhandledEvents", 0);
        state.createNewChildElement ("SCRIPT_CONTENT")->addTextElement (script);
        state.createNewChildElement ("SCRIPT_USER_VARIABLES");
        juce::MemoryBlock data;
        // setStateInformation() takes raw bytes, so the XML is packed into JUCE's binary form
        // first.
        juce::AudioProcessor::copyXmlToBinary (state, data);
        scriptlet->setStateInformation (data.getData(), (int) data.getSize());
        // The switch comes after the state is set, so the rackspace becomes the current one with
        // the script already handed to its block.
        EXPECT_TRUE (gig->switchToRackspace (index, 0, false, nullptr));
        settle();
        return scriptlet;
    }

    /** Waits for count messages on "Synth" and takes them. */
    juce::String takeSynth (size_t count)
    {
        // count is a minimum to wait for, not a limit on what is taken. With sent at 5 and count 3
        // the wait ends at 8 messages; if 9 are there by then, all four new ones are returned and
        // an exact comparison in the caller fails. On a timeout the expectation fails and whatever
        // did arrive is still returned.
        EXPECT_TRUE (pumpUntil ([&] { return midi->getSentMessages ("Synth").size() >= sent + count; }))
            << hexOf (midi->getSentMessages ("Synth"));
        const auto all = midi->getSentMessages ("Synth");
        // The jmin keeps the start iterator within the list if it is ever shorter than sent: with
        // sent 5 and 2 messages it equals end() and nothing is taken.
        std::vector<juce::MidiMessage> taken (all.begin() + (std::ptrdiff_t) juce::jmin (sent, all.size()), all.end());
        sent = all.size();
        return hexOf (taken);
    }

    // Number of "Synth" messages already dealt with. Tests also set it by hand after buildRack()
    // to skip what was sent before they start playing.
    size_t sent = 0;
    juce::uint32 scriptletNodeId = 0, midiInNodeId = 0;
};

TEST_F (ScriptletOnJack, NotesThroughAScriptletComeOutTransposedAndAsChords)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    // Each note gives three, at +12, +16 and +19 semitones. NoteEvent takes note-ons and note-offs
    // alike, so the release of a key releases the whole chord.
    auto* scriptlet = buildRack ("var octave : Integer = 12\n"
                                 "On NoteEvent(m : NoteMessage)\n"
                                 "    SendNow(WithTranspose(m, octave))\n"
                                 "    SendNow(WithTranspose(m, octave + 4))\n"
                                 "    SendNow(WithTranspose(m, octave + 7))\n"
                                 "End\n");
    ASSERT_NE (scriptlet, nullptr);
    ASSERT_TRUE (scriptlet->isRoutingEnabled());

    // What the MIDI Out block sends at activation (its resets) is not the scriptlet's.
    pump (200);
    sent = midi->getSentMessages ("Synth").size();

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // 60 becomes 72, 76 and 79, which are 48, 4c and 4f in hex; velocity 100 is 64. The order is
    // that of the SendNow calls.
    EXPECT_EQ (takeSynth (3), "904864 904c64 904f64");

    send (juce::MidiMessage::controllerEvent (1, 7, 90));
    // The script has no callback for controllers, so the message comes out unchanged: controller
    // 7, value 90 (5a).
    EXPECT_EQ (takeSynth (1), "b0075a");

    send (juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (takeSynth (3), "804800 804c00 804f00");

    // Blocking the rest: the controller goes nowhere, the notes still play.
    scriptlet->blockUnhandledEvents = true;
    // The controller goes first on purpose. If it got through, "b0070a" would stand ahead of the
    // notes in the next take and the comparison would fail, so no separate wait for silence is
    // needed.
    send (juce::MidiMessage::controllerEvent (1, 7, 10));
    send (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80));
    EXPECT_EQ (takeSynth (3), "904a50 904e50 905150");
}

TEST_F (ScriptletOnJack, ItsEditorOpensAndItsScriptEditorCompilesANewScript)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);
    kvtest::catalogueLookAndFeel();    // the application's look, which draws the buttons' icons

    auto* scriptlet = buildRack ("On NoteEvent(m : NoteMessage)\n    SendNow(WithTranspose(m, 12))\nEnd\n");
    ASSERT_NE (scriptlet, nullptr);
    pump (200);
    sent = midi->getSentMessages ("Synth").size();

    // What a double click on the block in the wiring view opens.
    auto* rack = getGigManager()->getCurrentRackspace();
    auto* window = PluginWindow::openPluginWindow (rack, rack->getGraph()->getNodeForId (RackSpace::NodeID (scriptletNodeId)));
    ASSERT_NE (window, nullptr);
    // The editor is looked up again while messages are pumped, because getActiveEditor() returns
    // null until one exists.
    ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<ScriptletProcessorEditor*> (scriptlet->getActiveEditor()) != nullptr; }));
    auto* editor = dynamic_cast<ScriptletProcessorEditor*> (scriptlet->getActiveEditor());
    pump (100);
    saveScreenshot (*window, "scriptlet-editor-window");

    juce::Button* editScript = nullptr;

    // The button is found by its component name, so renaming it in the panel breaks this lookup.
    for (auto* child : editor->getPanel().getChildren())
        if (child->getName() == "btnEditScript")
            editScript = dynamic_cast<juce::Button*> (child);

    ASSERT_NE (editScript, nullptr);

    // Each icon button shows its light artwork on the dark face.
    for (auto* child : editor->getPanel().getChildren())
    {
        if (! child->getName().startsWith ("btn"))
            continue;

        const auto face = child->createComponentSnapshot (child->getLocalBounds());
        int light = 0;

        // Counts the pixels brighter than 0.75. A face without its icon stays near zero, and the
        // threshold of 20 keeps a few stray bright pixels from passing for artwork.
        for (int y = 0; y < face.getHeight(); ++y)
            for (int x = 0; x < face.getWidth(); ++x)
                light += face.getPixelAt (x, y).getBrightness() > 0.75f ? 1 : 0;

        EXPECT_GT (light, 20) << child->getName();
    }

    // triggerClick() only posts the click, so the window appears once messages are pumped. It is
    // tested for null before its visibility is asked.
    editScript->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return scriptlet->getScriptEditorWindow() != nullptr && scriptlet->getScriptEditorWindow()->isVisible(); }));

    auto* view = dynamic_cast<ScriptView*> (scriptlet->getScriptEditorWindow()->getContentComponent());
    ASSERT_NE (view, nullptr);

    // Its code helper lists what a scriptlet may call: its engine's functions, no other.
    view->triggerEditorShortcut();
    auto& helper = view->getCodeEditor (0)->getHelperPanel();
    ASSERT_TRUE (helper.isVisible());
    // Sets, so several entries with the same function name count once on either side.
    std::set<juce::String> listed, callable;
    const auto& entries = helper.getEntries();
    // Compares function names only, cut at the first bracket, and leaves out the last three
    // entries. The bound is written as i + 3 because size() - 3 would wrap round to a huge
    // unsigned number for a shorter list.
    for (size_t i = 0; i + 3 < entries.size(); ++i)
        listed.insert (entries[i].insertText.upToFirstOccurrenceOf ("(", false, false));
    for (auto& f : scriptlet->getRuntimeEngine().getSystemFunctionMap())
        callable.insert (f.first);
    EXPECT_EQ (listed, callable);
    // Two fixed names back up the comparison above, which would also hold if both sets were empty.
    EXPECT_EQ (listed.count ("SetParameter"), 0u);
    EXPECT_EQ (listed.count ("PlayNote"), 1u);
    view->getCodeEditor (0)->handleEscapeKey();
    scriptlet->getScriptEditorWindow()->loadContent ("On NoteEvent(m : NoteMessage)\n    SendNow(WithTranspose(m, -5))\nEnd\n");
    view->compileLiveTab();
    ASSERT_TRUE (pumpUntil ([&] { return scriptlet->isRoutingEnabled(); }));
    // Shows that the block itself now holds the new text, not just the editor.
    EXPECT_TRUE (scriptlet->getSource().contains ("-5"));

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // 60 - 5 is 55, hex 37. The script the block started with would have given "904864", so the
    // note tells which of the two is running.
    EXPECT_EQ (takeSynth (1), "903764");

    // The windows are closed while the scriptlet and its rackspace still exist, and the pump lets
    // the closing finish before the fixture is torn down.
    scriptlet->hideScriptEditor();
    PluginWindow::closeAllCurrentlyOpenWindows();
    pump (50);
}

TEST_F (ScriptletOnJack, ScriptsReachTheApplicationsServices)
{
    OscDump listener;
    // Set before start(), so the option is already on when the application comes up.
    options.setValue (OptionKeys::OSCEnabled, true);
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    // The quotes belong to the script text: the host is a string literal in the script and the
    // port a number after the colon.
    const auto target = "\"127.0.0.1\" : " + juce::String (listener.getPort());

    auto* gigScript = getGigScript();
    ASSERT_NE (gigScript, nullptr);
    // The message is sent from Initialization, so compiling and running the script is enough to
    // trigger it; no note has to be played.
    gigScript->setSource ("Initialization\n    SendOSCMessage {/gig/hello, 42, \"there\"} To " + target + "\nEnd\n");
    KVScriptManager::CompileResult result;
    gigScript->compile (result, true);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // The "is" between address and values is not a word but the OSC type tags: i for the integer
    // 42, s for the string.
    EXPECT_EQ (listener.nextMessages().joinIntoString ("|"), "/gig/hello is 42 \"there\"");

    auto* scriptlet = buildRack ("On NoteOnEvent(m : NoteOnMessage)\n"
                                 "    SendOSCMessage {/scriptlet/note, GetNoteNumber(m)} To " + target + "\n"
                                 "End\n");
    ASSERT_NE (scriptlet, nullptr);
    send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    EXPECT_EQ (listener.nextMessages().joinIntoString ("|"), "/scriptlet/note i 64");

    // The rig's device aliases and the gig's rackspaces, as scripts look them up.
    g->getRigManager()->restoreFromXml (*juce::parseXML (R"(<RIG_SETUP rigmanagerversion="2" currentRig="0">
        <DEVICE uid="1" data="kbd"/><RIG name="Default"><DEVICE>
        <RIG_ITEM type="0" nameUid="1" midiDevice="Keys"/></DEVICE><CONTROL/><MIDIOUTLIST/></RIG></RIG_SETUP>)"));
    auto* services = KVScriptSystemServices::getInstance();
    ASSERT_NE (services, nullptr);
    juce::String device;
    EXPECT_TRUE (services->findMidiInputDeviceForAlias ("kbd", device));
    EXPECT_EQ (device, "Keys");
    // Alias lookup is case-sensitive, and so is the rackspace lookup below. "Scriptlet" is the
    // name buildRack() gave its rackspace.
    EXPECT_FALSE (services->findMidiInputDeviceForAlias ("Kbd", device));
    EXPECT_NE (services->findRackspaceByName ("Scriptlet"), nullptr);
    EXPECT_EQ (services->findRackspaceByName ("scriptlet"), nullptr);
    EXPECT_NE (services->getGlobalRackspace(), nullptr);
}

TEST_F (ScriptletOnJack, AWidgetBoundToADiscreteParameterShowsItsChoice)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);
    kvtest::catalogueLookAndFeel();

    auto* scriptlet = buildRack ("var mode : Discrete Parameter \"Soft\", \"Medium\", \"Hard\" = \"Soft\"\n"
                                 "On NoteOnEvent(m : NoteOnMessage)\n"
                                 "    mode = \"Hard\"\n"
                                 "End\n");
    ASSERT_NE (scriptlet, nullptr);

    auto* rack = getGigManager()->getCurrentRackspace();
    auto* view = dynamic_cast<RackView*> (rack->getState().getPanelView());
    ASSERT_NE (view, nullptr);
    auto* panel = view->addPanel (10, 0);
    ASSERT_NE (panel, nullptr);
    auto* knob = panel->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
    knob->placement().setRelativeX (0.5);
    knob->placement().setRelativeY (0.5);
    knob->placement().setRelativeWidth (1.0);
    knob->placement().setRelativeHeight (0.95);
    // Called by hand so that the knob's new relative placement is laid out before the panel is
    // drawn.
    panel->resized();
    // Parameter 0 is the script's only parameter, mode; the knob takes its caption from that name
    // and its text from the current choice.
    knob->setMappedNode (scriptletNodeId);
    knob->setMappedParameter (0);
    EXPECT_EQ (knob->getCaption(), "mode");
    EXPECT_EQ (knob->binding().getParameterValueText(), "Soft");

    // The script chooses: the widget follows and shows the choice.
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // The note is handled away from the widget, so the label changes only after messages have been
    // pumped.
    EXPECT_TRUE (pumpUntil ([&] { return knob->getCaptionLabel().getText() == "Hard"; }))
        << knob->getCaptionLabel().getText();
    // Three choices spread evenly over 0 to 1: "Soft" is 0, "Medium" 0.5 and "Hard" 1.
    EXPECT_FLOAT_EQ (knob->binding().getParameterValue(), 1.0f);
    saveScreenshot (*panel, "scriptlet-discrete-parameter-widget");

    // The performer turns it: the block takes the middle choice.
    knob->setValue (0.5f);
    // Read straight after setValue() without pumping, so this also requires the knob to pass its
    // value to the block at once.
    EXPECT_EQ (scriptlet->getParameterText (0), "Medium");
    EXPECT_EQ (knob->binding().getParameterValueText(), "Medium");
}

TEST_F (ScriptletOnJack, ARackspaceScriptsSustainerAndTrackerPlayIntoItsMidiInBlock)
{
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    ASSERT_NE (buildRack ("On NoteEvent(m : NoteMessage)\n    SendNow(WithTranspose(m, 12))\nEnd\n"), nullptr);
    pump (200);
    sent = midi->getSentMessages ("Synth").size();

    // What the rackspace's script plays leaves its MIDI In block and goes on through
    // the scriptlet, which transposes it.
    auto* rack = getGigManager()->getCurrentRackspace();
    // The handle has to match the variable name keys in the script, and both it and the script
    // flag are set before compiling, since Initialization already plays into that block.
    ASSERT_TRUE (rack->blockNames().setNodeHandleName (midiInNodeId, "keys"));
    rack->blockNames().setNodeKVScriptEnabled (midiInNodeId, true);
    // The sustainer plays 60, holds back its release, and lets it go when 64 arrives. The tracker
    // is only told of note 50, which was never sent, so stopping it yields a release alone. That
    // makes two note-ons and two releases, four messages in all.
    rack->getScriptOwner().setSource ("var keys : MidiInBlock\nvar sus : AutoSustainer\nvar nt : NoteTracker\n"
                     "Initialization\n"
                     "    AutoSustainer_SetTarget(sus, keys)\n"
                     "    AutoSustainer_Play(sus, MakeNoteMessage(60, 100))\n"
                     "    AutoSustainer_Play(sus, MakeNoteMessage(60, 0))\n"
                     "    AutoSustainer_Play(sus, MakeNoteMessage(64, 100))\n"
                     "    NoteTracker_GotNoteOn(nt, 50)\n"
                     "    NoteTracker_StopAllPendingNotes(keys, nt)\n"
                     "End\n");
    KVScriptManager::CompileResult result;
    rack->getScriptOwner().compile (result, true);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

    // The transposer sends each release as a note-off of its own making.
    auto played = juce::StringArray::fromTokens (takeSynth (4), " ", "");
    played.sort (false);
    ASSERT_EQ (played.size(), 4) << played.joinIntoString (" ");
    // Only status and note are compared for the releases, which leaves their velocity open. With
    // the transposition, 50 becomes 62 (3e) and 60 becomes 72 (48).
    EXPECT_TRUE (played[0].startsWith ("803e")) << played.joinIntoString (" ");   // the tracker's 50
    EXPECT_TRUE (played[1].startsWith ("8048")) << played.joinIntoString (" ");   // the sustained 60, released by 64
    EXPECT_EQ (played[2], "904864");
    EXPECT_EQ (played[3], "904c64");
}

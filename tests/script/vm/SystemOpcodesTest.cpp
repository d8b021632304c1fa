// Opcodes that reach the rest of the system: scriptlet parameters, associations of
// blocks, widgets, devices and generators, the timeline table and OSC sending.

#include "ScriptSystemDoubles.h"
#include "script/vm/FGRamp.h"
#include "script/vm/FGSquareWave.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KV_ADSR.h"
#include "script/vm/SysexMessageManager.h"

using namespace kvtest;

namespace
{
    // Runs small hand-assembled scripts against test doubles and checks what the system-facing
    // opcodes do to scriptlet slots, block and widget references, devices, generators, the
    // timeline and OSC output. A test wraps an owner of the wanted kind in a harness, emits
    // instructions into its program, closes them with Stop and runs it. Results are then read from
    // the script's globals, from values left on its stack, from the owner or services double, and
    // from the log. The tests tell apart a failed lookup that leaves a null reference and lets the
    // script go on from a run-time error that ends the run. The rackspace and services doubles are
    // declared before the harness that uses them, so they outlive it.
    std::unique_ptr<ScriptHarness> harnessFor (ScriptOwnerKind kind, KVScriptRackspace* rackspace = nullptr)
    {
        auto owner = std::make_unique<TestScriptOwner> (kind);
        owner->rackspace = rackspace;
        return std::make_unique<ScriptHarness> (std::move (owner));
    }

    // The downcast holds because harnessFor puts a TestScriptOwner into the harness; a harness
    // built round another owner type must not be passed here.
    TestScriptOwner& ownerOf (ScriptHarness& h)     { return static_cast<TestScriptOwner&> (h.owner); }

    // The operands begin with the parameter number, the constants for its name and second text,
    // and its first index. The sixth is the global offset of the variable that receives the
    // parameter number (0, 4, 8), the seventh the kind, and what follows depends on that kind.
    // Tests that call this must keep their own globals clear of bytes 0 to 11.
    void declareParameters (KVScriptAssembler& a)
    {
        // 0: continuous "Level"; 1: integer range 1..5 "Steps"; 2: discrete Low/Mid/High.
        a.emit (KVOpcode::CreateScriptletPluginParameter, { 0, a.addStringConstant ("Level"), a.addStringConstant ("tip 0"), 10, 0, 0, ST_PluginParameterContinuous });
        a.emit (KVOpcode::CreateScriptletPluginParameter, { 1, a.addStringConstant ("Steps"), a.addStringConstant ("tip 1"), 11, 0, 4, ST_PluginParameterIntegerRange, 1, 5 });
        // The discrete kind has a variable length: a count, here 3, and then that many string
        // constants. The count must match the strings that follow it.
        a.emit (KVOpcode::CreateScriptletPluginParameter, { 2, a.addStringConstant ("Mode"), a.addStringConstant ("tip 2"), 12, 0, 8, ST_PluginParameterDiscreteStrings,
                                                           3, a.addStringConstant ("Low"), a.addStringConstant ("Mid"), a.addStringConstant ("High") });
    }
}

TEST (SystemOpcodes, ScriptletParametersAreDeclaredWithTheirKindData)
{
    auto h = harnessFor (ScriptOwnerKind::scriptlet);
    const int start = h->program.here();
    declareParameters (h->program);
    // Lengths in bytes, with four for the opcode word and four per operand: 8 words make 32, 10
    // words make 40, and the discrete form has 9 fixed words, 36, plus one word for each of its 3
    // texts.
    EXPECT_EQ (h->program.here() - start, 32 + 40 + 36 + 4 * 3);
    // The parameter number is pushed first and the callback index second, so slot 2 receives 77.
    // Swapping the two pushes would address slot 77, which does not exist, and nothing would
    // report it.
    h->program.emit (KVOpcode::PushInt, { 2 });
    h->program.emit (KVOpcode::PushInt, { 77 });
    h->program.emit (KVOpcode::AssignCallbackIndexToParameter);
    h->program.emit (KVOpcode::PushInt, { 9 });
    h->program.emit (KVOpcode::PushInt, { 5 });
    h->program.emit (KVOpcode::AssignCallbackIndexToParameter);    // no such slot: nothing
    h->program.emit (KVOpcode::Stop);
    h->run();

    EXPECT_TRUE (h->log.posted.isEmpty()) << h->log.posted.joinIntoString ("\n");
    auto& slots = ownerOf (*h).scriptlet.slots;
    // Also shows that the assignment to parameter 9 did not create a slot. It is an assertion that
    // stops the test because the lines below index into the slots.
    ASSERT_EQ (slots.size(), 3u);
    EXPECT_EQ (slots[0].kind, KVScriptletBlock::ParameterKind::direct);
    EXPECT_EQ (slots[1].kind, KVScriptletBlock::ParameterKind::subRange);
    EXPECT_EQ (slots[1].minimum, 1);
    EXPECT_EQ (slots[1].maximum, 5);
    EXPECT_EQ (slots[2].texts, juce::StringArray ({ "Low", "Mid", "High" }));
    EXPECT_EQ (slots[2].name, "Mode");
    EXPECT_EQ (slots[2].secondText, "tip 2");
    EXPECT_EQ (slots[2].firstIndex, 12);
    EXPECT_EQ (slots[2].callbackIndex, 77);
    EXPECT_EQ (h->globalInt (4), 1);     // the parameter variables hold their numbers
    EXPECT_EQ (h->globalInt (8), 2);
}

// Slots hold a normalised value from 0 to 1, whatever the kind, so the test checks both
// directions: typed values scaled on the way in, and the slot value scaled back on the way out.
TEST (SystemOpcodes, ScriptletParametersReadAndWrite)
{
    auto h = harnessFor (ScriptOwnerKind::scriptlet);
    auto& a = h->program;
    declareParameters (a);

    // Steps := 4; Mode := "Mid"; Level := 0.25; then a text no parameter knows, and an
    // int written to a parameter that is not a range (nothing changes).
    a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
    a.emit (KVOpcode::PushInt, { 4 });
    a.emit (KVOpcode::StoreIntValueToPluginParameter);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emitPushString ("Mid");
    a.emit (KVOpcode::StoreStringValueToPluginParameter);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emitPushDouble (0.25);
    a.emit (KVOpcode::StoreDoubleValueToPluginParameter);
    // Level is continuous, so this integer store must leave the 0.25 written just before it. If it
    // were accepted, the slot check after the run would fail.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 3 });
    a.emit (KVOpcode::StoreIntValueToPluginParameter);

    // Read them back: the range as int and double, the text, any value as double.
    for (auto [number, op] : { std::pair { 1, KVOpcode::IntegerSubrangePluginParameterToInteger },
                               { 1, KVOpcode::IntegerSubrangePluginParameterToDouble },
                               { 0, KVOpcode::ContinuousPluginParameterToDouble },
                               { 2, KVOpcode::IntegerSubrangePluginParameterToInteger },   // not a range: 0
                               { 42, KVOpcode::ContinuousPluginParameterToDouble } })      // no slot: 0
    {
        // The results are deliberately left on the stack, one after another, and are read there by
        // offset after the run. Changing the order or the types in this list moves the offsets
        // used below.
        a.emit (KVOpcode::PushInt, { number });
        a.emit (op);
    }

    // Makes a string variable at global 16, past the parameter variables. The text read back is
    // stored there, so it leaves nothing on the stack to disturb the results already lying on it.
    a.emit (KVOpcode::AllocateString, { 2, 16 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::PushInt, { 2 });
    a.emit (KVOpcode::DiscretePluginParameterToString);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h->run();

    EXPECT_TRUE (h->log.posted.isEmpty()) << h->log.posted.joinIntoString ("\n");
    auto& slots = ownerOf (*h).scriptlet.slots;
    // Step 4 in the range 1 to 5 becomes (4 - 1) / (5 - 1) = 0.75.
    EXPECT_FLOAT_EQ (slots[1].value, 0.75f);
    // "Mid" is text 1 of 0 to 2, so it becomes 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ (slots[2].value, 0.5f);
    EXPECT_FLOAT_EQ (slots[0].value, 0.25f);

    // An int takes 4 bytes and a double 8, so the five results start at 0, 4, 12, 20 and 24 from
    // the base.
    const int base = h->engine.getStackBase();
    EXPECT_EQ (h->intAt (base), 4);                  // (5 - 1) * 0.75 + 1
    EXPECT_EQ (h->doubleAt (base + 4), 4.0);
    EXPECT_EQ (h->doubleAt (base + 12), 0.25);
    EXPECT_EQ (h->intAt (base + 20), 0);
    EXPECT_EQ (h->doubleAt (base + 24), 0.0);
    EXPECT_EQ (h->globalString (16), "Mid");
}

// Writes a parameter through an array whose elements are parameter numbers. The update changes the
// parameter that the element names and not the element itself.
TEST (SystemOpcodes, RangeOneToFiveAtHalfReadsThree)
{
    auto h = harnessFor (ScriptOwnerKind::scriptlet);
    auto& a = h->program;
    declareParameters (a);
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_PluginParameterIntegerRange, 0, 0, 2, 24 });
    // Appending works on the array object, hence the RecallObject after the address. The update
    // opcodes below are given the address of the array variable instead.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::AppendToArray, { ST_PluginParameterIntegerRange });
    // Pushed in the order array address, index, value. The 3 becomes (3 - 1) / (5 - 1) = 0.5 in
    // the slot, and reading it gives 0.5 * 4 + 1 = 3.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::PushInt, { 3 });
    a.emit (KVOpcode::UpdateArrayParameterFromInteger);     // element 0 names parameter 1
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IntegerSubrangePluginParameterToInteger);
    // This failing update has to come last: its error ends the run, and by then the value read
    // back is already on the stack for the check below.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::PushInt, { 1 });                        // out of the array's bounds
    a.emitPushDouble (0.1);
    a.emit (KVOpcode::UpdateArrayParameterFromContinuous);
    a.emit (KVOpcode::Stop);
    h->run();

    // Still 0.5, so the refused update did not write its 0.1 to the parameter.
    EXPECT_FLOAT_EQ (ownerOf (*h).scriptlet.slots[1].value, 0.5f);
    EXPECT_EQ (h->intAt (h->engine.getStackBase()), 3);
    ASSERT_FALSE (h->log.posted.isEmpty());
    EXPECT_TRUE (h->log.posted[0].contains ("index (zero-based) = 1: Current array length = 1"));
}

TEST (SystemOpcodes, AssociatingBlocks)
{
    TestRackspace rackspace;
    // The arguments are the handle the script uses, the plugin's own name, the block type and
    // whether scripts may use the block. Messages about a wrong type quote the plugin's name,
    // those about a failed lookup quote the handle.
    rackspace.addBlock ("Synth", "Kars", ST_PluginBlock, true);
    rackspace.addBlock ("In", "MIDI In (Omni)", ST_MidiInBlock, true);
    rackspace.addBlock ("Hidden", "Reverb", ST_PluginBlock, false);

    // An empty report marks a mild failure, where the reference is null and the script goes on. A
    // filled one marks a failure that stops the script. Both texts are empty when a block is
    // expected.
    struct Case { const char* handle; int blockType; bool expectBlock; juce::String logLine; juce::String report; };

    const Case cases[] =
    {
        { "Synth", ST_PluginBlock, true, {}, {} },
        { "Synth", ST_Block, true, {}, {} },
        { "In", ST_MidiInBlock, true, {}, {} },
        { "Synth", ST_MidiInBlock, false, "Kars is not a MidiIn Block", {} },
        { "Synth", ST_MidiOutBlock, false, "Kars is not a MidiOut Block", {} },
        { "Synth", ST_AudioMixerBlock, false, "Kars is not an Audio Mixer Block", {} },
        { "Synth", ST_StreamingFilePlayerBlock, false, "Kars is not an Streaming Audio File Player Block", {} },
        { "Missing", ST_PluginBlock, false, "Plugin 'Missing' not found in rackspace 'Rack 1'", "Rack 1 (Rackspace) - Plugin 'Missing' not found in rackspace 'Rack 1'\n" },
        { "Hidden", ST_PluginBlock, false, "Plugin 'Hidden' in rackspace 'Rack 1' is not KVScript enabled", "Rack 1 (Rackspace) - Plugin 'Hidden' in rackspace 'Rack 1' is not KVScript enabled\n" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.handle) + " as " + juce::String (c.blockType));
        // A new harness for each case, because a failure can switch scripting off and the log must
        // start empty for the counts below.
        auto h = harnessFor (ScriptOwnerKind::rackspace, &rackspace);
        h->program.emit (KVOpcode::AssociatePluginAddress, { h->program.addStringConstant (c.handle), c.blockType, 0, 0 });
        h->program.emit (KVOpcode::Stop);
        h->run();

        if (c.expectBlock)
        {
            EXPECT_EQ (h->globalReference (0), rackspace.getNodeForId (rackspace.getNodeIdByHandleName (c.handle)));
            EXPECT_TRUE (h->log.posted.isEmpty());
            // For a block that still exists, the check hands back the very reference it was given.
            EXPECT_EQ (h->engine.checkBlock (h->globalReference (0)), h->globalReference (0));
            continue;
        }

        ASSERT_FALSE (h->log.posted.isEmpty());
        EXPECT_EQ (h->log.posted[0], c.logLine);

        if (c.report.isEmpty())
        {
            EXPECT_EQ (h->globalReference (0), nullptr);     // the script goes on
            EXPECT_EQ (h->log.posted.size(), 1);
            EXPECT_TRUE (h->owner.isScriptingEnabled());
        }
        else
        {
            // Logged, the script stopped, then reported again by the interpreter.
            ASSERT_EQ (h->log.posted.size(), 3);
            // Only the start is compared, since the report goes on after its newline.
            EXPECT_TRUE (h->log.posted[1].startsWith (c.report));
            EXPECT_EQ (h->log.posted[2], "Uh oh - KV Script runtime error");
            EXPECT_FALSE (h->owner.isScriptingEnabled());
        }
    }

    // Outside a rackspace (a gig script with no current rackspace) it is a run-time error.
    auto h = harnessFor (ScriptOwnerKind::gigScript, nullptr);
    // With no rackspace to search, the failure is raised as an exception and leaves a single
    // entry, unlike the three entries of a handle that is not found.
    h->program.emit (KVOpcode::AssociatePluginAddress, { h->program.addStringConstant ("Synth"), ST_PluginBlock, 0, 0 });
    h->program.emit (KVOpcode::Stop);
    h->run();
    ASSERT_EQ (h->log.posted.size(), 1);
    EXPECT_TRUE (h->log.posted[0].contains ("KVScript Runtime Exception: Cannot refer to plugin from outside a rackspace"));
}

TEST (SystemOpcodes, ABlockRemovedSinceItWasAssociatedIsAnErrorAtUse)
{
    TestRackspace rackspace;
    rackspace.addBlock ("Synth", "Kars", ST_PluginBlock, true);
    auto h = harnessFor (ScriptOwnerKind::rackspace, &rackspace);
    // Pops the reference and does nothing but check it, so an error can only come from the check.
    h->addSystemFunction ("UseBlock", [] (RuntimeEngine& e) { e.checkBlock (e.popReference()); });
    h->program.emit (KVOpcode::AssociatePluginAddress, { h->program.addStringConstant ("Synth"), ST_PluginBlock, 0, 0 });
    h->program.emit (KVOpcode::Stop);
    // A second entry point behind the first Stop. The association runs once, and the use can then
    // be run again on its own, reading the reference that the first run left in global 0.
    const int use = h->program.here();
    h->program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h->program.emit (KVOpcode::RecallObject);
    h->program.emit (KVOpcode::CallExternalFunction, { h->program.externalFunction ("UseBlock") });
    h->program.emit (KVOpcode::Stop);
    h->run();
    h->run (use);
    EXPECT_TRUE (h->log.posted.isEmpty());

    rackspace.removeBlock ("Synth");
    // Global 0 was not touched by the removal, so it is the check at use that must notice the
    // missing block.
    h->run (use);
    ASSERT_EQ (h->log.posted.size(), 1);
    EXPECT_TRUE (h->log.posted[0].contains ("KVScript Runtime Exception: Reference to a block that no longer exists"));
}

TEST (SystemOpcodes, AssociatingWidgetsAndCheckingThemAtUse)
{
    TestRackspace rackspace ("Strings");
    auto& knob = rackspace.addWidget ("Knob1");
    auto h = harnessFor (ScriptOwnerKind::rackspace, &rackspace);
    h->addSystemFunction ("UseWidget", [] (RuntimeEngine& e) { e.checkWidget (e.popReference()); });
    auto& a = h->program;
    // The third operand is the tag given to the widget, 3 here, and the last is the global offset
    // of the reference. References lie 8 bytes apart, so the second one goes to offset 8.
    a.emit (KVOpcode::AssociateWidgetAddress, { a.addStringConstant ("Knob1"), 0, 3, 0, 0 });
    a.emit (KVOpcode::AssociateWidgetAddress, { a.addStringConstant ("Nope"), 0, 4, 0, 8 });
    a.emit (KVOpcode::Stop);
    const int use = a.here();
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("UseWidget") });
    a.emit (KVOpcode::Stop);
    h->run();

    EXPECT_EQ (h->globalReference (0), knob.asWidget());
    EXPECT_EQ (knob.scriptTag, 3);
    EXPECT_EQ (h->globalReference (8), nullptr);
    // Comparing the whole list proves there is exactly one entry. Unlike a missing plugin, a
    // missing widget does not stop the script.
    EXPECT_EQ (h->log.posted, juce::StringArray ("The widget 'Nope' is declared in a script but does not exist in the rackspace called 'Strings'"));
    EXPECT_TRUE (h->owner.isScriptingEnabled());

    h->run (use);
    // The count is unchanged, so the check accepted the living widget.
    EXPECT_EQ (h->log.posted.size(), 1);

    // A deleted widget is refused at use instead of being touched.
    rackspace.widgets.clear();
    // With the widgets cleared, knob refers to a deleted object and must not be used from here on;
    // only the script's stored reference is tested.
    h->run (use);
    ASSERT_EQ (h->log.posted.size(), 2);
    EXPECT_TRUE (h->log.posted[1].contains ("KVScript Runtime Exception: Reference to a widget that no longer exists"));

    auto outside = harnessFor (ScriptOwnerKind::song, nullptr);
    outside->program.emit (KVOpcode::AssociateWidgetAddress, { outside->program.addStringConstant ("Knob1"), 0, 0, 0, 0 });
    outside->program.emit (KVOpcode::Stop);
    outside->run();
    ASSERT_EQ (outside->log.posted.size(), 1);
    EXPECT_TRUE (outside->log.posted[0].contains ("Cannot refer to a widget from outside a rackspace"));
}

TEST (SystemOpcodes, ScriptletAndMidiInputDevices)
{
    // The services are not handed to the harness, yet the opcodes find the alias set here, so this
    // object must be alive while the script runs.
    TestSystemServices services;
    services.aliases["Keys"] = "USB Keyboard";

    auto h = harnessFor (ScriptOwnerKind::scriptlet);
    h->program.emit (KVOpcode::AssociateScriptletAddress, { 0, 0 });
    h->program.emit (KVOpcode::AllocateMidiInDevice, { h->program.addStringConstant ("Keys"), 0, 8 });
    // Differs from the alias only in case and must not match. It stands last because the error
    // ends the run.
    h->program.emit (KVOpcode::AllocateMidiInDevice, { h->program.addStringConstant ("keys"), 0, 16 });
    h->program.emit (KVOpcode::Stop);
    h->run();

    EXPECT_EQ (h->globalReference (0), ownerOf (*h).getScriptletBlock());
    EXPECT_EQ (h->globalString (8), "USB Keyboard");
    // Only the device that was found created an object; the failed one added nothing.
    EXPECT_EQ (h->engine.getNumOwnedObjects(), 1);
    ASSERT_EQ (h->log.posted.size(), 1);
    EXPECT_TRUE (h->log.posted[0].contains ("KVScript Runtime Exception: The MIDI Input Device: 'keys' is not defined"));

    // An owner of another kind has no scriptlet block to give, so the variable is null.
    auto rack = harnessFor (ScriptOwnerKind::rackspace);
    rack->program.emit (KVOpcode::AssociateScriptletAddress, { 0, 0 });
    rack->program.emit (KVOpcode::Stop);
    rack->run();
    EXPECT_EQ (rack->globalReference (0), nullptr);
}

TEST (SystemOpcodes, GeneratorsAreCreatedAndRegistered)
{
    auto h = harnessFor (ScriptOwnerKind::rackspace);
    auto& a = h->program;
    a.emit (KVOpcode::CreateAndAssociateGeneratorAddress, { a.addStringConstant ("Ramp1"), ST_RampGenerator, 0, 0 });
    a.emit (KVOpcode::CreateAndAssociateGeneratorAddress, { a.addStringConstant ("Sq"), ST_SquareWaveGenerator, 0, 8 });
    a.emit (KVOpcode::CreateAndAssociateGeneratorAddress, { a.addStringConstant ("Env"), ST_ADSR, 0, 16 });
    // This type yields no generator: its message is still printed, but its reference stays null
    // and only three generators are registered.
    a.emit (KVOpcode::CreateAndAssociateGeneratorAddress, { a.addStringConstant ("Lfo"), ST_LFO, 0, 24 });
    a.emit (KVOpcode::Stop);
    h->run();

    auto& manager = h->owner.getFunctionGeneratorManager();
    EXPECT_EQ (manager.getNumRegistered(), 3);
    EXPECT_NE (dynamic_cast<FGRamp*> (h->engine.checkGenerator (h->globalReference (0))), nullptr);
    EXPECT_NE (dynamic_cast<FGSquareWave*> (h->engine.checkGenerator (h->globalReference (8))), nullptr);
    auto* envelope = dynamic_cast<KV_ADSR*> (h->engine.checkGenerator (h->globalReference (16)));
    ASSERT_NE (envelope, nullptr);
    EXPECT_EQ (envelope->name, "Env");
    // The envelope must point to the engine of the script that made it; the period and coarseness
    // below are set at creation, as the script gives neither.
    EXPECT_EQ (envelope->engine, &h->engine);
    EXPECT_EQ (envelope->period, 1000);
    EXPECT_EQ (envelope->coarseness, 5);
    EXPECT_EQ (h->globalReference (24), nullptr);
    EXPECT_EQ (h->log.standardOutput.joinIntoString (""), "Creating generator 'Ramp1'\nCreating generator 'Sq'\nCreating generator 'Env'\nCreating generator 'Lfo'\n");

    // Releasing the script deletes them; a reference kept by the script is then refused.
    manager.clear();
    // The generators are gone after the clear, so envelope and the pointers behind the globals
    // must not be followed. The registry is asked about the reference instead.
    EXPECT_FALSE (KVSRTObjectRegistry::contains (h->globalReference (0), KVSRTObjectRegistry::Kind::functionGenerator));
}

TEST (SystemOpcodes, TimelineTableKeepsTheLaterOfTwoEqualKeys)
{
    auto h = harnessFor (ScriptOwnerKind::rackspace);
    // The operands are the every-beat flag, the number of entries and then key and value pairs.
    // The keys are 99 + 1 = 100, 2 * 99 + 3 = 201 and 100 again, so the 400 stored first is
    // replaced by 520 and two entries remain.
    h->program.emit (KVOpcode::CreateTimeline, { 1, 3, 99 + 1, 400, 2 * 99 + 3, 480, 99 + 1, 520 });
    h->program.emit (KVOpcode::Stop);
    // Opcode, flag and count take 12 bytes, each of the 3 pairs takes 8, and Stop takes 4, which
    // makes 40.
    EXPECT_EQ (h->program.here(), 12 + 8 * 3 + 4);
    h->run();

    EXPECT_TRUE (h->owner.isTimelineEveryBeat());
    EXPECT_EQ (h->owner.getTimelineTable(), (std::map<int, int> { { 100, 520 }, { 201, 480 } }));
}

namespace
{
    // Puts a letter for the type before each argument, so that an integer 1 and a text "1" read
    // differently. An argument of another type than these three is left out of the text.
    juce::String describeArguments (const juce::OSCMessage& m)
    {
        juce::StringArray items;

        for (auto& a : m)
        {
            if (a.isInt32())        items.add ("i" + juce::String (a.getInt32()));
            else if (a.isFloat32()) items.add ("f" + juce::String (a.getFloat32()));
            else if (a.isString())  items.add ("s" + a.getString());
        }

        return m.getAddressPattern().toString() + " " + items.joinIntoString (",");
    }

    /** Pushes one message for SendOSCMessages: address, then (tag, value) items. */
    struct OSCMessagePusher
    {
        KVScriptAssembler& a;
        // Starts at 1 because the address counts as an item, which is why address() does not
        // increase it. Call address() once and first, then the arguments, then end().
        int items = 1;

        void address (const char* text)    { a.emitPushString (text); a.emit (KVOpcode::PushInt, { ST_String }); }
        void integer (int v)               { a.emit (KVOpcode::PushInt, { v }); a.emit (KVOpcode::PushInt, { ST_Integer }); ++items; }
        void real (double v)               { a.emitPushDouble (v); a.emit (KVOpcode::PushInt, { ST_Double }); ++items; }
        void text (const char* t)          { a.emitPushString (t); a.emit (KVOpcode::PushInt, { ST_String }); ++items; }
        // The number of bytes selects the helper, Midi2 or Midi3, so addMidiFunctions must have
        // been called and only two or three bytes will do. The message counts as one item, even
        // though the opcode may turn it into several OSC arguments.
        void midi (int tag, std::initializer_list<int> bytes)
        {
            for (auto b : bytes)
                a.emit (KVOpcode::PushInt, { b });
            a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Midi" + juce::String ((int) bytes.size())) });
            a.emit (KVOpcode::PushInt, { tag });
            ++items;
        }
        void sysex (const char* hex)
        {
            a.emitPushString (hex);
            a.emit (KVOpcode::ConvertSysexConstantToSysexObject, { 0 });
            a.emit (KVOpcode::PushInt, { ST_SysexMessage });
            ++items;
        }
        // The count goes on top of the items it describes. A message with an address and three
        // arguments pushes 4.
        void end()                         { a.emit (KVOpcode::PushInt, { items }); }
    };

    // The byte pushed last is on top, so the helpers pop in reverse and then build the message in
    // the original order.
    void addMidiFunctions (ScriptHarness& h)
    {
        h.addSystemFunction ("Midi2", [] (RuntimeEngine& e) { const auto b = e.popInt(); const auto a = e.popInt(); e.pushMidiMessage (juce::MidiMessage (a, b)); });
        h.addSystemFunction ("Midi3", [] (RuntimeEngine& e) { const auto c = e.popInt(); const auto b = e.popInt(); const auto a = e.popInt(); e.pushMidiMessage (juce::MidiMessage (a, b, c)); });
    }

    // Expects the finished messages to be on the stack already, and numMessages must equal the
    // number of them. The synced flag reaches the services as "immediately".
    void sendTo (KVScriptAssembler& a, int numMessages, const char* host, int port, bool synced)
    {
        a.emit (KVOpcode::PushInt, { numMessages });
        a.emitPushString (host);
        a.emit (KVOpcode::PushInt, { port });
        a.emit (KVOpcode::PushInt, { synced ? 1 : 0 });
        a.emit (KVOpcode::SendOSCMessages);
    }
}

TEST (SystemOpcodes, SendingOneOSCMessage)
{
    TestSystemServices services;
    auto h = harnessFor (ScriptOwnerKind::rackspace);
    addMidiFunctions (*h);
    OSCMessagePusher m { h->program };
    m.address ("/mixer/1");
    m.integer (1);
    m.real (2.5);
    // A control change becomes controller, value and channel: 0x07 is 7, 0x64 is 100, and the low
    // half of 0xB2 is 2, counted from one as channel 3.
    m.midi (ST_ControlChange, { 0xB2, 0x07, 0x64 });
    m.end();
    // The empty host and the port -1 must reach the services unchanged, as checked below.
    sendTo (h->program, 1, "", -1, true);
    h->program.emit (KVOpcode::Stop);
    h->run();

    EXPECT_TRUE (h->log.posted.isEmpty()) << h->log.posted.joinIntoString ("\n");
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_FALSE (services.sent[0].bundle);
    EXPECT_EQ (services.sent[0].host, "");
    EXPECT_EQ (services.sent[0].port, -1);
    EXPECT_TRUE (services.sent[0].immediately);
    EXPECT_EQ (describeArguments (services.sent[0].messages[0]), "/mixer/1 i1,f2.5,i7,i100,i3");
    // The opcode has to remove the messages, their items and tags, and its own operands; anything
    // left over would show here.
    EXPECT_EQ (h->engine.getStackPointer(), h->engine.getStackBase());
}

TEST (SystemOpcodes, SendingABundleWithEveryKindOfArgument)
{
    TestSystemServices services;
    auto h = harnessFor (ScriptOwnerKind::rackspace);
    addMidiFunctions (*h);
    OSCMessagePusher first { h->program };
    first.address ("/notes");
    first.midi (ST_Note, { 0x91, 60, 100 });           // note-on: note, velocity, channel
    first.midi (ST_Note, { 0xA1, 60, 100 });           // another status: velocity 0
    // The two data bytes join into one 14-bit value, low byte first: 0x40 * 128 + 0x01 = 8193,
    // followed by channel 1.
    first.midi (ST_PitchBend, { 0xE0, 0x01, 0x40 });
    // The pressure 0x22 is 34, and 0xD3 gives channel 4.
    first.midi (ST_AfterTouch, { 0xD3, 0x22 });
    first.end();
    OSCMessagePusher second { h->program };
    second.address ("/rest");
    // Note 1, pressure 2 and, from 0xA5, channel 6.
    second.midi (ST_PolyTouch, { 0xA5, 1, 2 });
    second.midi (ST_ProgramChange, { 0xC0, 9 });
    second.midi (ST_MidiMessage, { 0x90, 0x3C, 0x40 });  // every byte, last first
    // Sent as one text argument, written in lower case whatever the case of the constant.
    second.sysex ("F0 7E 0A F7");
    second.text ("hello");
    second.end();
    // Two messages make a bundle, where a single one is sent plain.
    sendTo (h->program, 2, "10.0.0.2", 9000, false);
    h->program.emit (KVOpcode::Stop);
    h->run();

    EXPECT_TRUE (h->log.posted.isEmpty()) << h->log.posted.joinIntoString ("\n");
    ASSERT_EQ (services.sent.size(), 1u);
    auto& sent = services.sent[0];
    EXPECT_TRUE (sent.bundle);
    EXPECT_FALSE (sent.immediately);
    EXPECT_EQ (sent.host, "10.0.0.2");
    EXPECT_EQ (sent.port, 9000);
    ASSERT_EQ (sent.messages.size(), 2u);
    // Messages and arguments come out in the order they were pushed, although the last one pushed
    // lies on top of the stack.
    EXPECT_EQ (describeArguments (sent.messages[0]), "/notes i60,i100,i2,i60,i0,i2,i8193,i1,i34,i4");
    EXPECT_EQ (describeArguments (sent.messages[1]), "/rest i1,i2,i6,i9,i1,i64,i60,i144,sf0 7e 0a f7,shello");
}

TEST (SystemOpcodes, AnInvalidOSCAddressIsReportedAndPassedOn)
{
    TestSystemServices services;
    auto h = harnessFor (ScriptOwnerKind::rackspace);
    OSCMessagePusher m { h->program };
    // An OSC address must begin with a slash, so this one cannot become a message. It has no
    // arguments, so its item count is 1.
    m.address ("no slash");
    m.end();
    sendTo (h->program, 1, "", -1, false);
    h->program.emit (KVOpcode::Stop);
    h->run();

    EXPECT_TRUE (services.sent.empty());
    // Two entries, the report and the interpreter's own line, and the script stays enabled; a
    // plugin that is not found logs a line more and disables it.
    ASSERT_EQ (h->log.posted.size(), 2);
    EXPECT_EQ (h->log.posted[0], "Rack 1 (Rackspace) -  Invalid OSC address found.\nNo source information available - check KVScript options");
    EXPECT_EQ (h->log.posted[1], "Uh oh - KV Script runtime error");
    EXPECT_TRUE (h->owner.isScriptingEnabled());      // not a reason to stop the script
}

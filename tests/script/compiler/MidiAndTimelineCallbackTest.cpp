// MIDI event callbacks (sources, constraints, claimed values, rig aliases) and
// timeline callbacks (positions, ordering, the timeline table).
#include "CompilerTestSupport.h"
#include "script/compiler/KVBeat.h"
#include "script/compiler/KVScriptAction.h"
#include "script/compiler/KVTimeline.h"
#include "script/compiler/SourceFileManager.h"

using namespace kvtest;

namespace
{
// The owner kind passed to the compiler decides which event sources a script may name. In the
// tests below a scriptlet names none, a rackspace takes From with a MidiInBlock, and a gig script
// takes From with a MidiInDevice.
constexpr auto R = ScriptOwnerKind::rackspace;
constexpr auto S = ScriptOwnerKind::song;
constexpr auto L = ScriptOwnerKind::scriptlet;
constexpr auto Gig = ScriptOwnerKind::gigScript;

// Keeps the entry names containing "Event", so entries such as the init code drop out. The names
// come back in name order, not source order: the gig script below declares its MidiEvent first,
// yet $dev_AfterTouchEvent heads the list. Expected strings must therefore be written sorted.
juce::StringArray midiEntries (const Compiled& c)
{
    juce::StringArray names;

    for (auto& [name, entry] : c.callbacks)
        if (name.contains ("Event"))
            names.add (name);

    return names;
}

// Compiles with a rig whose control aliases map to stored MIDI messages.
Compiled compileWithRig (const juce::String& source, std::map<juce::String, BSCodeGenerator::RigControlAlias> aliases)
{
    // The host is a rackspace, so sources given to this helper need a declared MidiInBlock and a
    // From clause, or they fail before any alias is looked up.
    CoreScriptHost host (R);
    LogCapture log;
    auto request = host.makeRequest (source);
    // The map is captured by value, so the lookup stays valid whatever happens to the caller's
    // copy.
    request.controlAliases = [aliases] (const juce::String& name)
    {
        auto found = aliases.find (name);
        // An unknown name gives a default-constructed alias rather than an error. The compiler has
        // to turn that into its own message, which the "Nobody" row below relies on.
        return found != aliases.end() ? found->second : BSCodeGenerator::RigControlAlias();
    };

    Compiled c;
    c.result = KVScriptCompiler::compile (request);
    c.document = c.result.document;

    // Without a document the callbacks stay empty, and failure cases are then judged by the result
    // message alone.
    if (c.document != nullptr)
        for (auto* e : c.document->getChildByName ("SystemCallbackFunctionList")->getChildIterator())
            c.callbacks[e->getStringAttribute ("Name")] = { e->getIntAttribute ("Address"), 0 };

    return c;
}
}

TEST (MidiCallbacks, SourcesPerOwner)
{
    auto scriptlet = compileScript (L, "On NoteEvent(m : NoteMessage) End\n");
    ASSERT_TRUE (scriptlet.ok()) << scriptlet.result.message;
    // With no From clause the source part of the entry name is $this, where the other owners get
    // the name of the declared variable.
    EXPECT_EQ (midiEntries (scriptlet).joinIntoString (" "), "$this_NoteEvent");
    EXPECT_TRUE (scriptlet.warnings.isEmpty());

    auto rackspace = compileScript (R, "var kbd : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching [7..10] From kbd End\n"
                                       "On PitchBendEvent(p : PitchBendMessage) From kbd End\n");
    ASSERT_TRUE (rackspace.ok()) << rackspace.result.message;
    // A constraint becomes part of the entry name with its range written out value by value:
    // [7..10] gives %s_7_8_9_10. The unconstrained pitch bend callback has no suffix.
    EXPECT_EQ (midiEntries (rackspace).joinIntoString (" "), "$kbd_ControlChangeEvent%s_7_8_9_10 $kbd_PitchBendEvent");

    auto gig = compileScript (Gig, "var dev : MidiInDevice\nOn MidiEvent(m : MidiMessage) From dev End\nOn SysexEvent(s : SysexMessage) From dev End\n"
                                   "On AfterTouchEvent(a : AfterTouchMessage) From dev End\nOn ProgramChangeEvent(p : ProgramChangeMessage) From dev End\n");
    ASSERT_TRUE (gig.ok()) << gig.result.message;
    EXPECT_EQ (midiEntries (gig).joinIntoString (" "),
               "$dev_AfterTouchEvent $dev_MidiMessageEvent $dev_ProgramChangeEvent $dev_SysexEvent");

    // The last two numbers of a row are the line and column reported. Column 4 is the event name,
    // used when the event or its message type does not suit. Column 36 is the name after From,
    // used when that name is undeclared or is no MIDI source. In "On NoteEvent(m : NoteMessage)
    // From x End" the x is the 36th character.
    expectSemanticErrors ({
        { L, "var kbd : MidiInDevice\nOn NoteEvent(m : NoteMessage) From kbd End", "Not valid in this script entity. An explicit plugin name is not allowed here", 2, 4 },
        { R, "On NoteEvent(m : NoteMessage) End", "Allowed in scriptlet plugin only. You must define a FROM <blockname>", 1, 4 },
        { Gig, "On NoteEvent(m : NoteMessage) From kbd End", "kbd not declared", 1, 36 },
        { Gig, "var dev : MidiInDevice\nOn NoteEvent(m : NoteMessage) From x End", "x not declared", 2, 36 },
        { S, "var dev : MidiInDevice\nOn NoteEvent(m : NoteMessage) From dev End", "Not valid in this script entity. ", 2, 4 },
        { Gig, "var i : Integer\nOn NoteEvent(m : NoteMessage) From i End", "i cannot be used in this context", 2, 36 },
        { R, "function F() End\nvar i : Integer\nOn NoteEvent(m : NoteMessage) From F End", "F cannot be used in this context", 3, 36 },
        { R, "var dev : MidiInDevice\nOn NoteEvent(m : NoteMessage) From dev End", "Not valid in this script entity. ", 2, 4 },
        { L, "On NoteEvent(m : ControlChangeMessage) End", "Actual type: 'ST_ControlChange' doesn't match event definition: NoteEvent", 1, 4 },
        { L, "On PitchBendEvent(m : NoteMessage) End", "Actual type: 'ST_Note' doesn't match event definition: PitchBendEvent", 1, 4 },
    });
}

TEST (MidiCallbacks, ClaimsAndOverlaps)
{
    // A constrained callback first: the unconstrained one takes the rest, with a warning.
    auto rest = compileScript (L, "On ControlChangeEvent(c : ControlChangeMessage) Matching 1, 3..5 End\n"
                                  "On ControlChangeEvent(c : ControlChangeMessage) Matching [3 .. 5] End\n"
                                  "On ControlChangeEvent(c : ControlChangeMessage) End\n");
    // Only the failed status is checked; the message is just printed if the check breaks. The
    // callback under it shows the bracketed form of a range.
    EXPECT_EQ (rest.result.status, CompileStatus::failed) << "3..5 is a range of two items, not a range: " << rest.result.message;

    auto c = compileScript (L, "On ControlChangeEvent(c : ControlChangeMessage) Matching [7..10], 64 End\n"
                               "On ControlChangeEvent(c : ControlChangeMessage) End\n"
                               "On NoteOnEvent(n : NoteMessage) Matching C3, [D3..E3] End\n"
                               "On NoteEvent(n : NoteMessage) Matching C3 End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // Note names turn into numbers: C3 is 60 and [D3..E3] is 62, 63, 64. NoteOnEvent and NoteEvent
    // can both claim 60 because claims are kept apart by event kind.
    EXPECT_EQ (midiEntries (c).joinIntoString (" "),
               "$this_ControlChangeEvent $this_ControlChangeEvent%s_7_8_9_10_64 $this_NoteEvent%s_60 $this_NoteOnEvent%s_60_62_63_64");
    // The single warning belongs to the second callback. The first has claimed 7, 8, 9, 10 and 64,
    // so the unconstrained one receives only the remaining 123 of the 128 controller numbers.
    ASSERT_EQ (c.warnings.size(), 1);
    EXPECT_TRUE (c.warnings[0].endsWith ("Line 2, Col 4: This callback will only be triggered for some events")) << c.warnings[0];

    // Order matters: a constrained callback may come before an unconstrained one, but after it
    // every value is already claimed, so Matching 60 overlaps. An overlap is reported at the item
    // that repeats a value, as in "5, 5", where column 43 is the second 5. A value above 127 is
    // reported at the Matching keyword (column 31) instead, and a second unconstrained callback at
    // the closing parenthesis of its parameter.
    expectSemanticErrors ({
        { L, "On NoteEvent(n : NoteMessage) End\nOn NoteEvent(n : NoteMessage) Matching 60 End",
          "Callback range overlaps a previously defined callback range", 2, 40 },
        { L, "On NoteEvent(n : NoteMessage) Matching 5, 5 End", "Callback range overlaps a previously defined callback range", 1, 43 },
        { L, "On NoteEvent(n : NoteMessage) Matching [1..4], 3 End", "Callback range overlaps a previously defined callback range", 1, 48 },
        { L, "On NoteEvent(n : NoteMessage) End\nOn NoteEvent(n : NoteMessage) End",
          "On MidiEvent callback already defined for this plugin and event kind", 2, 29 },
        { L, "On PitchBendEvent(p : PitchBendMessage) End\nOn PitchBendEvent(p : PitchBendMessage) End",
          "On MidiEvent callback already defined for this plugin and event kind", 2, 39 },
        { R, "var kbd : MidiInBlock\nOn SysexEvent(s : SysexMessage) From kbd End\nOn SysexEvent(s : SysexMessage) From kbd End",
          "On MidiEvent callback already defined for this plugin and event kind", 3, 38 },
        { L, "On PitchBendEvent(p : PitchBendMessage) Matching 3 End", "Constraint not allowed for this event kind", 1, 41 },
        { L, "On NoteEvent(n : NoteMessage) Matching 128 End", "Max value must be between 0 and 127", 1, 31 },
        { L, "On NoteEvent(n : NoteMessage) Matching [120..130] End", "Max value must be between 0 and 127", 1, 31 },
        { L, "On NoteEvent(n : NoteMessage) Matching [10..5] End", "Invalid range - left value must be lower than right value", 1, 41 },
        { L, "On NoteEvent(n : NoteMessage) Matching 1.5 End", "Integer value expected", 1, 40 },
        { L, "On NoteEvent(n : NoteMessage) Matching \"Fader\" End", "Rig Manager alias can only be used with Control Change callbacks", 1, 40 },
    });

    // A second unconstrained callback first warns that it can never run, then fails.
    auto never = compileScript (L, "On NoteEvent(n : NoteMessage) End\nOn NoteEvent(n : NoteMessage) End\n");
    // Warnings are collected even though this compilation fails. The count is asserted first
    // because the next line indexes the list.
    ASSERT_EQ (never.warnings.size(), 1);
    EXPECT_TRUE (never.warnings[0].endsWith ("This callback will never be triggered"));

    // One value left: no warning. Separate rows for note kinds; [5..5] is one value.
    auto oneLeft = compileScript (L, "On NoteEvent(n : NoteMessage) Matching [5..5] End\nOn NoteEvent(n : NoteMessage) End\n"
                                     "On NoteOffEvent(n : NoteMessage) Matching 5 End\n");
    // Here the first callback claims one value and leaves 127, and no warning follows, unlike the
    // five claimed values above. NoteOffEvent may claim 5 again because it is a different event
    // kind from NoteEvent.
    ASSERT_TRUE (oneLeft.ok()) << oneLeft.result.message;
    EXPECT_TRUE (oneLeft.warnings.isEmpty());
    EXPECT_EQ (oneLeft.callbacks.count ("$this_NoteEvent%s_5"), 1u);
}

TEST (MidiCallbacks, RigControlAliases)
{
    using Alias = BSCodeGenerator::RigControlAlias;
    // A stored message packs the status into the low byte, the first data byte above it and the
    // second above that. "Fader" is therefore 0x6407B0: Control Change (0xB0), controller 7, value
    // 100. "Pad" is a note-on (0x90) for note 60. "Unlearned" exists but its message is 0, so it
    // has no Control Change status.
    const std::map<juce::String, Alias> rig {
        { "Fader", { Alias::found, 0xB0 | (7 << 8) | (100 << 16) } },
        { "Pad", { Alias::found, 0x90 | (60 << 8) } },
        { "Broken", { Alias::itemMissing, 0 } },
        { "Unlearned", { Alias::found, 0 } },
    };

    auto c = compileWithRig ("var kbd : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching \"Fader\", 8 From kbd End\n", rig);
    ASSERT_TRUE (c.ok()) << c.result.message;
    // Only the controller number of "Fader" reaches the entry name; its stored value 100 plays no
    // part. Aliases and plain numbers can be mixed in one list.
    EXPECT_EQ (c.callbacks.count ("$kbd_ControlChangeEvent%s_7_8"), 1u);

    // "Pad" and "Unlearned" are both found but fail the Control Change test, so they share a
    // message. In the last row "Fader" resolves to 7, which the plain 7 before it has already
    // claimed, so overlaps are checked on resolved numbers.
    const std::pair<const char*, const char*> failures[] = {
        { "\"Nobody\"", "This alias is not defined as a control in the Rig Manager" },
        { "\"Broken\"", "Internal error - item not found although alias exists - please contact the developers" },
        { "\"Pad\"", "This alias does not represent a Control Change message" },
        { "\"Unlearned\"", "This alias does not represent a Control Change message" },
        { "7, \"Fader\"", "Callback range overlaps a previously defined callback range" },
    };

    for (auto [items, message] : failures)
    {
        auto f = compileWithRig (juce::String ("var kbd : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching ")
                                   + items + " From kbd End\n", rig);
        // Matching the end of the text leaves room for whatever position the compiler puts in
        // front of the message.
        EXPECT_TRUE (f.result.message.endsWith (message)) << items << ": " << f.result.message;
    }
}

//==============================================================================
TEST (TimelineCallbacks, TimelineObjects)
{
    KVTimeline timeline;
    // addEvent returns the index at which the event sits in time order. After 104 and 200, adding
    // 150 gives 1 and moves 200 up to 2. Adding 200 again then returns 2 and the size stays at 3.
    EXPECT_EQ (timeline.addEvent (KVTimeEvent (104)), 0);
    EXPECT_EQ (timeline.addEvent (KVTimeEvent (200)), 1);
    EXPECT_EQ (timeline.addEvent (KVTimeEvent (150)), 1);
    EXPECT_EQ (timeline.addEvent (KVTimeEvent (200)), 2) << "an existing key gives its index";
    EXPECT_EQ (timeline.events.size(), 3);
    EXPECT_EQ (timeline.events[0]->time, 104);
    EXPECT_EQ (timeline.events[2]->time, 200);

    KVScriptAction action;
    action.codeAddress = 12;
    EXPECT_EQ (action.describe(), "Comment: \n   KVScript Address: 12\n");

    // Index 1 holds 150, the event added last but sorted between the other two. The action added
    // to it keeps its default address, which prints as 0.
    auto* event = timeline.events[1];
    event->actions.add (new KVScriptAction());
    EXPECT_EQ (event->describe(), "Underlying time: 150\nComment: \n   KVScript Address: 0\n");
}

TEST (TimelineCallbacks, PositionsAreOrderedByKey)
{
    // The groups are written out of time order, 5:1 before 1:1 and 2:1, so that table order and
    // code order can be told apart.
    auto c = compileScript (R, "var x : Integer\n"
                               "On Timeline\n"
                               "  Prolog x = 1 End\n"
                               "  5:1 x = 5\n"
                               "  1:1, 2:1 x = 12\n"
                               "  Epilog x = 9 End\n"
                               "End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;

    const auto init = c.listing ("$timelineInit");
    ASSERT_EQ (init.size(), 2u);
    const auto words = juce::StringArray::fromTokens (init[0], " ", "");
    // CreateTimeline, no every-beat flag, 3 events: keys 100 and 199 share a group, 496 is the first group.
    ASSERT_EQ (words.size(), 9);
    // The instruction has its name, two counts and then one key and address pair per position: 3 +
    // 3 * 2 = 9 words. The keys here fit bar * 99 + beat: 1:1 gives 100, 2:1 gives 199 and 5:1
    // gives 496. With beats up to 99, 1:99 would be 198, just below 2:1, so positions in
    // neighbouring bars cannot share a key.
    EXPECT_EQ (words.joinIntoString (" ", 0, 3), "CreateTimeline 0 3");
    EXPECT_EQ (words[3], "100");
    EXPECT_EQ (words[5], "199");
    EXPECT_EQ (words[7], "496");
    EXPECT_EQ (words[4], words[6]) << "one group, one address";
    // The table is sorted by key, but the group code is laid out in source order, so the last key
    // has the lowest address.
    EXPECT_LT (words[8].getIntValue(), words[4].getIntValue()) << "the 5:1 group comes first in the code";

    // The body: prolog, dispatch through the machine address, groups, epilog.
    const auto body = c.listing ("$timeline");
    EXPECT_TRUE (containsRun (body, { "PushLocalVariableAddress -24", "DerefIntSizeValue", "PopJumpIfNotMinusOne" })) << join (body);

    auto every = compileScript (R, "On Timeline(bar : Integer, beat : Integer) EveryBeat 1:1 End\n");
    ASSERT_TRUE (every.ok()) << every.result.message;
    // The final word is a code address that depends on the layout, so it is cut off before
    // comparing. What is left is the every-beat flag 1, one event and the key 100 for 1:1.
    EXPECT_EQ (juce::String (every.listing ("$timelineInit")[0]).upToLastOccurrenceOf (" ", false, false), "CreateTimeline 1 1 100");
}

TEST (TimelineCallbacks, Errors)
{
    // A bad bar is reported at the bar (column 13) and a bad beat at the beat (column 15). Beats 0
    // and 100 are both refused, a hexadecimal bar is not accepted, and a repeated position is an
    // error even within a single callback.
    expectSemanticErrors ({
        { R, "On Timeline 1:1 End\nOn Timeline 2:1 End", "On Timeline callback already defined", 2, 13 },
        { R, "On Timeline 1:1 Print(\"a\") 1:1 Print(\"b\") End", "This time already defined", 1, 30 },
        { R, "On Timeline 0:1 End", "Invalid bar number", 1, 13 },
        { R, "On Timeline 1:0 End", "Invalid beat number", 1, 15 },
        { R, "On Timeline 1:100 End", "Invalid beat number", 1, 15 },
        { R, "On Timeline 0x1:1 End", "Invalid bar number", 1, 13 },
        { R, "On Timeline(a : Integer, b : Integer, t : Double) 1:1 End", "Expected ST_Integer type", 1, 39 },
        { R, "On Timeline 1:1 nothing = 1 1:1 End", "Variable not found: nothing", 1, 17 },
    });

    // Beat 99 is the highest accepted, next to the refused 100 above. By the key pattern seen
    // earlier this position would be 99000000, which still fits a 32-bit integer.
    auto largest = compileScript (R, "On Timeline 999999:99 End\n");
    EXPECT_TRUE (largest.ok()) << largest.result.message;
}

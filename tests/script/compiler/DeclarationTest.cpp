// Declarations: built-in types, variables and arrays per owner kind, named constants,
// initial values and where the storage code of each variable goes.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
constexpr auto R = ScriptOwnerKind::rackspace;
constexpr auto G = ScriptOwnerKind::globalRackspace;
constexpr auto S = ScriptOwnerKind::song;
constexpr auto L = ScriptOwnerKind::scriptlet;
constexpr auto Gig = ScriptOwnerKind::gigScript;
}

TEST (Declarations, AcceptedForms)
{
    // An array size of 256 is the largest accepted; 257 is among the errors below. Foo becomes
    // usable as a type only through the Builtin line before it.
    expectCompiles (R, {
        "var a : Integer\nvar b, c : Double\nvar s : String\nvar o : OSCAddress\nvar x : Boolean",
        "var n : NoteMessage\nvar p : PitchBendMessage\nvar cc : ControlChangeMessage\nvar at : AfterTouchMessage\n"
        "var pt : PolyTouchMessage\nvar pc : ProgramChangeMessage\nvar mm : MidiMessage\nvar sx : SysexMessage",
        "var k : MidiInBlock\nvar o : MidiOutBlock\nvar p : PluginBlock\nvar m : AudioMixerBlock\nvar f : StreamingFilePlayerBlock\nvar w : Widget",
        "var d : MidiInDevice\nvar r : Ramp\nvar q : SquareWave\nvar e : ADSR",
        "var a : Integer[256]\nvar b : Integer Array\nvar c : String[3] = [\"a\", \"b\", \"c\"]",
        "var t : NoteTracker\nBuiltin Foo\nvar f : Foo",
        "const A : Integer = 5\nconst B : Integer = A\nconst C : Double = -1.5\nconst S : String = \"x\"\nconst O : OSCAddress = /a/b\nconst T : Boolean = true",
    });
}

TEST (Declarations, Errors)
{
    expectSemanticErrors ({
        { R, "var a, a : Integer", "Identifier already declared: a", 1, 12 },
        { R, "var a : Integer\nvar a : Double", "Identifier 'a' already defined", 2, 5 },
        { R, "var x : Integer[0]", "Array size must be greater than 0", 1, 17 },
        { R, "var x : Integer[257]", "Array too big (current limit is 256", 1, 17 },
        { R, "var x : Integer[2.5]", "Integer value expected", 1, 17 },
        { S, "var p : PluginBlock", "Allowed in rackspace script only. This type is only allowed in rackspace scripts", 1, 9 },
        { Gig, "var w : Widget", "Allowed in rackspace script only. This type is only allowed in rackspace scripts", 1, 9 },
        { G, "var d : MidiInDevice", "Not valid in this script entity. This type is only allowed in songs, scriptlets or the gig script", 1, 9 },
        { R, "On Activate var w : Widget End", "Local declarations of this type are not allowed", 1, 21 },
        { R, "On Activate var r : Ramp End", "Local declarations of this type are not allowed", 1, 21 },
        { L, "On Activate var b : ScriptBlock End", "Local declarations of this type are not allowed", 1, 21 },
        { R, "var g : Generator", "Declarations of this type are not allowed", 1, 9 },
        { R, "var b : Block", "Declarations of this type are not allowed", 1, 9 },
        { S, "var b : Block", "Allowed in rackspace script only. This type is only allowed in rackspace scripts", 1, 9 },
        { R, "var l : LFO", "LFOs are not yet implemented", 1, 9 },
        { R, "var f : Bar", "Type not found: Bar", 1, 9 },
        { R, "Builtin Foo\nvar f : Foo Array", "Arrays of type 'Foo' are not supported", 2, 5 },
        { R, "Builtin Foo\nBuiltin Foo", "Identifier already exists: Foo", 2, 9 },
        { R, "var k : Knob", "Unrecognized type: Knob", 1, 9 },
        { R, "const c : Double = 1", "Initilization type does not match declaration type: c", 1, 11 },
        { R, "const c : Integer = 1\nconst c : Integer = 2", "Identifier already declared: c", 2, 7 },
        { R, "const c : Integer = nothing", "Identifier is not defined", 1, 21 },
        { R, "var v : Integer\nconst c : Integer = v", "Identifier is not a constant", 2, 21 },
        { R, "var a : Integer = 1.5", "Types are not assignment compatible", 1, 19 },
    });
}

TEST (Declarations, NotADeclarationIsASyntaxError)
{
    auto c = compileScript (R, "integer x = 1");
    // The status is checked as well as the text, since the message is matched only by a fragment
    // and no position is compared.
    EXPECT_EQ (c.result.status, CompileStatus::failed);
    EXPECT_TRUE (c.result.message.contains ("Syntax Error")) << c.result.message;
}

TEST (Declarations, StorageOfGlobalsGoesIntoSetUpInDeclarationOrder)
{
    // The order of these declarations fixes the offsets expected below, so a variable added or
    // moved here shifts the offsets of those after it. The plain Integer i takes up space but
    // needs no set-up instruction.
    auto c = compileScript (R,
        "var s : String\nvar i : Integer\nvar n : NoteMessage\nvar x : SysexMessage\nvar a : Double[4]\n"
        "var b : String Array\nvar k : PluginBlock\nvar d : MidiInDevice\nvar w : Widget\nvar r : Ramp\nvar t : NoteTracker\n");
    ASSERT_TRUE (c.ok()) << c.result.message;

    // Names are looked up in the pool so that the expected operands don't depend on where the
    // compiler placed them. The tracker is created from its type name, so NoteTracker is searched
    // for and not t.
    const auto pluginName = c.pool.indexOf ("k"), deviceName = c.pool.indexOf ("d"), widgetName = c.pool.indexOf ("w"),
               rampName = c.pool.indexOf ("r"), typeName = c.pool.indexOf ("NoteTracker");
    // A missing name gives -1, which would otherwise be written into the expected instructions and
    // show up as a confusing listing mismatch.
    ASSERT_TRUE (pluginName >= 0 && deviceName >= 0 && widgetName >= 0 && rampName >= 0 && typeName >= 0);

    // The last two operands of the storage instructions are the scope, 2 for globals, and the
    // offset. The array lines carry the declared size before them: 4 for Double[4], and -2 where
    // no size was given.
    const std::vector<std::string> expected {
        "AllocateString 2 0",
        "ConstructMidiMessage 5 2 12",
        "AllocateSysexMessage 2 36",
        "AllocateDynamicArray 37 0 4 2 44",
        "AllocateDynamicArray 35 0 -2 2 52",
        "AssociatePluginAddress " + std::to_string (pluginName) + " 16 2 60",
        "AllocateMidiInDevice " + std::to_string (deviceName) + " 2 68",
        "AssociateWidgetAddress " + std::to_string (widgetName) + " 21 -1 2 76",
        "CreateAndAssociateGeneratorAddress " + std::to_string (rampName) + " 22 2 84",
        "CreateAndAssociateDynamicObjectAddress " + std::to_string (typeName) + " 2 92",
        "Stop"
    };
    EXPECT_EQ (c.listing ("$sysinit"), expected) << join (c.listing ("$sysinit"));
    // Of these variables only the note message and the tracker have a clean-up instruction. The
    // strings, arrays and sysex message are set up above but have no counterpart here.
    EXPECT_EQ (c.listing ("$sysclean"), (std::vector<std::string> { "DeconstructMidiMessage 5 2 12", "DestroyDynamicObject 2 92", "Stop" }));
    // The total follows from the offsets: 8 for the string, 4 for the integer, 24 for the note
    // message, and 8 for each of the other eight variables, so 8 + 4 + 24 + 64 = 100.
    EXPECT_EQ (c.document->getIntAttribute ("DataSize"), 100);
}

TEST (Declarations, GlobalInitialValueBecomesItsOwnInitializationEntry)
{
    auto c = compileScript (R, "var i : Integer = 5\nvar s : String = \"hi\"\nvar d : Double\n");
    ASSERT_TRUE (c.ok()) << c.result.message;

    // Entries are numbered from 0 in declaration order. The string's own entry must allocate its
    // storage before the store, because $sysinit no longer does it. The Double d has no initial
    // value and adds nothing to $sysinit either.
    EXPECT_EQ (c.listing ("$initialization0"),
               (std::vector<std::string> { "Enter 8192", "PushGlobalVariableAddress 0", "PushInt 5", "StoreIntValue", "Leave 8192", "Stop" }));
    EXPECT_EQ (c.listing ("$initialization1"),
               (std::vector<std::string> { "Enter 8192", "AllocateString 2 4", "PushGlobalVariableAddress 4", "PushString \"hi\"",
                                           "StoreStringValue", "Leave 8192", "Stop" }));
    EXPECT_EQ (c.listing ("$sysinit"), (std::vector<std::string> { "Stop" })) << "initialised globals are skipped";
}

TEST (Declarations, OneInitialValueIsCompiledForEachName)
{
    auto c = compileScript (R, "var a, b : Integer = 7\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // Both names share one entry, but the value is pushed again for the second name instead of
    // being copied from the first. The offsets 0 and 4 show that b directly follows a.
    EXPECT_EQ (c.listing ("$initialization0"),
               (std::vector<std::string> { "Enter 8192", "PushGlobalVariableAddress 0", "PushInt 7", "StoreIntValue",
                                           "PushGlobalVariableAddress 4", "PushInt 7", "StoreIntValue", "Leave 8192", "Stop" }));
}

TEST (Declarations, ExplicitSizeOverriddenByLiteralWarnsAndKeepsTheSize)
{
    auto c = compileScript (R, "var a : Integer[3] = [1, 2, 3, 4]\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // This has to be an assertion, since warnings[0] is read straight after it.
    ASSERT_EQ (c.warnings.size(), 1);
    // Only the end of the warning is compared, so text in front of the position doesn't matter.
    // Column 17 is the size inside the brackets.
    EXPECT_TRUE (c.warnings[0].endsWith ("Line 1, Col 17: Explicit array size declaration (3) overridden by actual number of elements found (4)"))
        << c.warnings[0];

    const auto entry = c.listing ("$initialization0");
    // Index 0 is the Enter instruction, so index 1 is the first one of the body. The storage is
    // allocated with the declared 3, while the literal is built with its own 4 elements and then
    // assigned to the array.
    EXPECT_EQ (entry[1], "AllocateDynamicArray 36 0 3 2 0");
    EXPECT_TRUE (containsRun (entry, { "AllocateAndPushIntegerArray 4" })) << join (entry);
    EXPECT_TRUE (containsRun (entry, { "AssignArray" })) << join (entry);
}

TEST (Declarations, LocalsAreInitialisedAtTheStartOfTheBodyAndReleasedAtItsEnd)
{
    auto c = compileScript (R, "On Activate\n var n : NoteMessage\n var i : Integer = 3\n var s : String\n i = 4\nEnd\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // The initial value of i is stored before n and s are constructed, although n is declared
    // first. The offsets still follow the declarations: n at 0 takes 24 bytes, i is at 24 and s at
    // 28, and 28 + 8 gives the frame size of 36. The message is released before Leave, while its
    // frame still exists. The string has no release instruction of its own.
    EXPECT_EQ (c.listing ("$activate"),
               (std::vector<std::string> { "Enter 36", "PushLocalVariableAddress 24", "PushInt 3", "StoreIntValue",
                                           "ConstructMidiMessage 5 1 0", "AllocateString 1 28",
                                           "PushLocalVariableAddress 24", "PushInt 4", "StoreIntValue",
                                           "DeconstructMidiMessage 5 1 0", "Leave 36", "Stop" }));
}

TEST (Declarations, ConstantsEmitNothingAndAreCopiedWhereUsed)
{
    // The minus in front of A is applied at compile time and gives -5, whereas the minus in front
    // of the string constant S leaves its text as it was.
    auto c = compileScript (R, "const A : Integer = 5\nconst B : Integer = -A\nconst S : String = \"t\"\nconst N : String = -S\n"
                               "var x : Integer\nvar t : String\nOn Activate x = B t = N End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    const auto code = c.listing ("$activate");
    EXPECT_TRUE (containsRun (code, { "PushGlobalVariableAddress 0", "PushInt -5", "StoreIntValue" })) << join (code);
    EXPECT_TRUE (containsRun (code, { "PushString \"t\"", "StoreStringValue" })) << join (code);
    // Only x (4 bytes) and t (8 bytes) take up storage. The four constants add nothing, which is
    // also why x sits at address 0 above.
    EXPECT_EQ (c.document->getIntAttribute ("DataSize"), 12);
}

TEST (Declarations, UninitialisedDoubleWarnsOncePerDeclarationWhenAsked)
{
    // The request is made by hand because the warning is an option that must be switched on before
    // compiling.
    CoreScriptHost host (R);
    auto request = host.makeRequest ("var a, b : Double\nvar c : Double = 1.0\n");
    request.warnDoubleUninitialized = true;
    auto c = compileRequest (request);

    ASSERT_TRUE (c.ok());
    ASSERT_EQ (c.warnings.size(), 1);
    // The warning points at the shared type in column 12, so a and b give one warning between
    // them, and c gives none because it has a value. The text ends after the colon without naming
    // a variable.
    EXPECT_TRUE (c.warnings[0].endsWith ("Line 1, Col 12: Double variable is not initialized: ")) << c.warnings[0];

    // With the option left alone, an uninitialised Double compiles without a warning.
    auto quiet = compileScript (R, "var a : Double\n");
    EXPECT_TRUE (quiet.warnings.isEmpty());
}

// Operator typing and implicit conversions: the instructions chosen for each operand
// type and the errors for the pairs that have none.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
// These declarations come first in every compiled source, so their order and types fix the
// addresses in addressOf. An Integer or Boolean takes 4 bytes, a Double, String, OSCAddress or
// array 8, and a note message 24 (n at 60, cc at 84). Inserting or retyping a variable shifts all
// that follow, and the table must change with it.
const char* const variables =
    "var i, j : Integer\nvar d : Double\nvar s : String\nvar b : Boolean\nvar o, o2 : OSCAddress\n"
    "var ia, ib : Integer Array\nvar n : NoteMessage\nvar cc : ControlChangeMessage\nvar m : MidiMessage\n"
    "var sx : SysexMessage\nvar t : NoteTracker\n";

// Compiles "x = <expression>" for a target of the type and returns the code between the
// target's address and the store, with the variable loads written as "load <name>".
struct Typed
{
    // Filled in for failed compilations too, so the error tests can read the status and message.
    // The code is then empty.
    KVScriptCompiler::Result result;
    std::vector<std::string> code;
};

// The target x is declared after the shared variables and any extra declarations, so neither moves
// the addresses the expectations use.
Typed compileAssignment (const char* targetType, const char* expression, ScriptOwnerKind kind = ScriptOwnerKind::rackspace,
                         const char* extra = "")
{
    auto c = compileScript (kind, juce::String (variables) + extra + "var x : " + targetType + "\nOn Activate x = " + expression + " End\n");
    Typed t { c.result, {} };

    if (! c.ok())
        return t;

    auto code = c.listing ("$activate");
    // Drops Enter and the push of x's address at the front, and the store, Leave and Stop at the
    // end. The listing must therefore hold at least five instructions and have exactly this frame,
    // or parts of the expression are cut off.
    code = std::vector<std::string> (code.begin() + 2, code.end() - 3);

    for (size_t k = 0; k < code.size(); ++k)
    {
        // An address push followed by a Deref instruction or RecallObject is folded into one line:
        // "PushGlobalVariableAddress 4" and "DerefIntSizeValue" become "load 4". The kind of read
        // is lost, so expectations do not check which Deref was chosen. An address push followed
        // by anything else is left as it is.
        if (code[k].rfind ("PushGlobalVariableAddress", 0) == 0 && k + 1 < code.size()
             && (code[k + 1].rfind ("Deref", 0) == 0 || code[k + 1] == "RecallObject"))
        {
            code[k] = "load " + code[k].substr (std::string ("PushGlobalVariableAddress ").size());
            // Removing the second instruction leaves the next one at k + 1, where the loop carries
            // on without skipping any.
            code.erase (code.begin() + (long) k + 1);
        }
    }

    // The comma operator runs the assignment first and then returns t, with its code filled in.
    return t.code = code, t;
}

// The global addresses of the variables above.
const std::map<std::string, std::string> addressOf {
    { "i", "0" }, { "j", "4" }, { "d", "8" }, { "s", "16" }, { "b", "24" }, { "o", "28" }, { "o2", "36" },
    { "ia", "44" }, { "ib", "52" }, { "n", "60" }, { "cc", "84" }, { "m", "108" }, { "sx", "132" }, { "t", "140" }
};

// Gives the folded form, so load ("j") is "load 4". A name missing from the table makes at() throw
// instead of producing a wrong expectation.
std::string load (const std::string& name)     { return "load " + addressOf.at (name); }
}

TEST (OperatorTyping, InstructionsAndConversions)
{
    struct Case { const char* target; const char* expression; std::vector<std::string> code; };
    // Conversions work on the top of the stack. A right operand is converted in place, as in 2.5 +
    // 1. When the left one needs it, as in 1 + 2.5, the right value is parked in a register, the
    // left converted, and the right pushed back. The mixed rows also pin evaluation order: i - j *
    // 2 multiplies before subtracting, while "i and j or 1 xor 2" runs left to right.
    const Case cases[] = {
        { "Double", "1 + 2.5", { "PushInt 1", "PushDouble 2.5", "PopToDoubleRegister1", "IntToDouble", "PushFromDoubleRegister1", "DoublePlus" } },
        { "Double", "2.5 + 1", { "PushDouble 2.5", "PushInt 1", "IntToDouble", "DoublePlus" } },
        { "String", "s + i", { load ("s"), load ("i"), "IntToString", "StringConcat" } },
        { "String", "s + d", { load ("s"), load ("d"), "DoubleToString", "StringConcat" } },
        { "String", "s + b", { load ("s"), load ("b"), "BooleanToString", "StringConcat" } },
        { "String", "s + n", { load ("s"), load ("n"), "MidiMessageToString", "StringConcat" } },
        { "String", "s + sx", { load ("s"), load ("sx"), "DynamicObjectToString", "StringConcat" } },
        { "String", "s + t", { load ("s"), load ("t"), "DynamicObjectToString", "StringConcat" } },
        { "String", "s + o", { load ("s"), load ("o"), "StringConcat" } },
        { "String", "o + o2", { load ("o"), load ("o2"), "StringConcat" } },
        { "Integer", "i - j * 2", { load ("i"), load ("j"), "PushInt 2", "IntMultiply", "IntMinus" } },
        { "Integer", "i / j % 3", { load ("i"), load ("j"), "IntDivide", "PushInt 3", "IntModulo" } },
        { "Integer", "i << 2 >> j", { load ("i"), "PushInt 2", "IntLeftShift", load ("j"), "IntRightShift" } },
        { "Integer", "i and j or 1 xor 2", { load ("i"), load ("j"), "BitAnd", "PushInt 1", "BitOr", "PushInt 2", "BitXor" } },
        { "Boolean", "b and b or b xor b", { load ("b"), load ("b"), "BooleanAnd", load ("b"), "BooleanOr", load ("b"), "BooleanXor" } },
        { "Double", "d * d / d - d", { load ("d"), load ("d"), "DoubleMultiply", load ("d"), "DoubleDivide", load ("d"), "DoubleMinus" } },
        { "Boolean", "b == b", { load ("b"), load ("b"), "CompareEQ_Boolean" } },
        { "Boolean", "i <= j", { load ("i"), load ("j"), "CompareLE_Integer" } },
        { "Boolean", "i > 2.0", { load ("i"), "PushDouble 2", "PopToDoubleRegister1", "IntToDouble", "PushFromDoubleRegister1", "CompareGT_Double" } },
        { "Boolean", "s <> \"a\"", { load ("s"), "PushString \"a\"", "CompareNEQ_String" } },
        { "Boolean", "ia < ib", { load ("ia"), load ("ib"), "CompareLT_Array 36" } },
        { "Boolean", "sx == sx", { load ("sx"), load ("sx"), "CompareEQ_Object" } },
        { "Boolean", "not b", { load ("b"), "UnaryNotBoolean" } },
        { "Integer", "not i", { load ("i"), "UnaryNotInt" } },
        { "Integer", "-i", { load ("i"), "UnaryMinusInt" } },
        { "Double", "-d", { load ("d"), "UnaryMinusDouble" } },
        { "Double", "i", { load ("i"), "IntToDouble" } },
        { "String", "i", { load ("i"), "IntToString" } },
        { "String", "o", { load ("o"), } },
        { "MidiMessage", "n", { load ("n") } },
        { "SysexMessage", "s", { load ("s"), "ConvertPushedStringToSysexObject" } },
    };

    for (auto& c : cases)
    {
        auto t = compileAssignment (c.target, c.expression);
        EXPECT_EQ (t.result.status, CompileStatus::succeeded) << c.expression << ": " << t.result.message;
        // The whole sequence is compared, so an extra or missing conversion fails the case as
        // surely as a wrong operator.
        EXPECT_EQ (t.code, c.code) << c.expression << " gave " << join (t.code);
    }
}

TEST (OperatorTyping, EmptyArrayLiteralClearsTheArray)
{
    auto c = compileScript (ScriptOwnerKind::rackspace, "var a : Integer Array\nOn Activate a = [] End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // No temporary array is built and nothing is stored: the target object itself is recalled and
    // cleared in place.
    EXPECT_EQ (c.listing ("$activate"), (std::vector<std::string> { "Enter 0", "PushGlobalVariableAddress 0", "RecallObject",
                                                                    "ClearDynamicArray", "Leave 0", "Stop" }));
}

TEST (OperatorTyping, Errors)
{
    struct Case { const char* target; const char* expression; const char* message; };
    // Several rows mirror a valid case above. s + i converts the Integer, but i + s does not,
    // because a left operand is not turned into a String. An Integer widens to a Double, but a
    // Double is not assignable to an Integer. Two expected texts end in a newline because the
    // compiler's message does, and endsWith compares it.
    const Case cases[] = {
        { "String", "i + s", "Incompatible types" },
        { "Boolean", "o == o2", "Comparison operator cannot be used with these types" },
        { "Boolean", "n == n", "Comparison operator cannot be used with these types" },
        { "Boolean", "sx < sx", "Comparison operator cannot be used with these types" },
        { "Double", "d % d", "Operator cannot be applied to these types\n" },
        { "Double", "i and d", "Operator cannot be applied to these types\n" },
        { "Boolean", "b + b", "Operator cannot be applied to these types\n" },
        { "Boolean", "-b", "Cannot apply unary operator to this expression" },
        { "Double", "not d", "Cannot apply unary operator to this expression" },
        { "Boolean", "b == i", "Types are not compatible" },
        { "Integer", "d", "Types are not assignment compatible" },
        { "Double", "s", "Incompatible types" },
        { "OSCAddress", "i", "Incompatible types" },
        { "Widget", "i", "Types are not compatible" },
    };

    for (auto& c : cases)
    {
        auto t = compileAssignment (c.target, c.expression);
        EXPECT_EQ (t.result.status, CompileStatus::failed) << c.expression;
        // On failure only the message end is compared, so the position before it is not pinned by
        // these cases.
        EXPECT_TRUE (t.result.message.endsWith (c.message)) << c.expression << ": " << t.result.message;
    }
}

TEST (OperatorTyping, StringIntoOscAddressWarns)
{
    auto c = compileScript (ScriptOwnerKind::rackspace, "var o : OSCAddress\nOn Activate o = \"/a\" End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // The assignment is legal and only draws a warning. The count is asserted before the first
    // entry is read.
    ASSERT_EQ (c.warnings.size(), 1);
    EXPECT_TRUE (c.warnings[0].endsWith ("Mixing String and OSCAddress"));
}

TEST (OperatorTyping, ScriptletParametersReadAsTheirValues)
{
    // These go in as the extra declarations, behind the shared variables. The scriptlet owner is
    // needed because plugin parameters are refused elsewhere.
    const char* parameters = "var p : Parameter = 0.0\nvar r : Subrange Parameter 0..9 = 0\nvar q : Discrete Parameter \"a\", \"b\" = \"a\"\n";

    auto plus = compileAssignment ("Double", "p + 1.0", ScriptOwnerKind::scriptlet, parameters);
    ASSERT_EQ (plus.result.status, CompileStatus::succeeded) << plus.result.message;
    // The parameter is read as a value only after the right operand has been pushed. That operand
    // has to go into a register so that the parameter is on top for its conversion, then returns
    // for the addition.
    EXPECT_TRUE (containsRun (plus.code, { "PushDouble 1", "PopToDoubleRegister1", "ContinuousPluginParameterToDouble",
                                           "PushFromDoubleRegister1", "DoublePlus" })) << join (plus.code);

    auto ranged = compileAssignment ("Integer", "r + 1", ScriptOwnerKind::scriptlet, parameters);
    ASSERT_EQ (ranged.result.status, CompileStatus::succeeded) << ranged.result.message;
    // The same exchange as for the Double, but through the integer register, since a subrange
    // parameter reads as an Integer.
    EXPECT_TRUE (containsRun (ranged.code, { "PushInt 1", "PopToIntRegister1", "IntegerSubrangePluginParameterToInteger",
                                             "PushFromIntRegister1", "IntPlus" })) << join (ranged.code);

    auto text = compileAssignment ("String", "q", ScriptOwnerKind::scriptlet, parameters);
    ASSERT_EQ (text.result.status, CompileStatus::succeeded) << text.result.message;
    EXPECT_EQ (text.code.back(), "DiscretePluginParameterToString");

    // An Integer literal is not widened next to a continuous parameter, although 1 + 2.5 between
    // plain numbers is. The script has to write 1.0.
    auto wrong = compileAssignment ("Double", "p + 1", ScriptOwnerKind::scriptlet, parameters);
    EXPECT_TRUE (wrong.result.message.endsWith ("This parameter requires a floating point expression")) << wrong.result.message;
}

TEST (OperatorTyping, ResultSlotsOfCalls)
{
    // Each function returns a type with a different kind of result slot, which the caller must
    // reserve before the call.
    auto c = compileScript (ScriptOwnerKind::rackspace,
                            "function fi() returns Integer result = 1 End\n"
                            "function fs() returns String result = \"a\" End\n"
                            "function fa() returns Integer Array result = [] End\n"
                            "var i : Integer\nvar s : String\nvar a : Integer Array\n"
                            "On Activate i = fi() s = fs() a = fa() End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    const auto code = c.listing ("$activate");
    // The reserved space equals the size of the type: 4 bytes for an Integer, 8 for a String or an
    // array. The last two also need their object allocated before the stack pointer moves.
    EXPECT_TRUE (containsRun (code, { "IncrementSP 4", "CallInternalFunction 0" })) << join (code);
    EXPECT_TRUE (containsRun (code, { "AllocateString 0 0", "IncrementSP 8" })) << join (code);
    EXPECT_TRUE (containsRun (code, { "AllocateDynamicArray 36 0 -2 0 0", "IncrementSP 8" })) << join (code);

    auto unsupported = compileScript (ScriptOwnerKind::rackspace,
                                      "function fn() returns NoteMessage Array End\nvar x : Integer\nOn Activate x = Size(fn()) End\n");
    EXPECT_TRUE (unsupported.result.message.endsWith ("Line 3, Col 22: (Internal Error) - the return type of this function is not currently supported"))
        << unsupported.result.message;
}

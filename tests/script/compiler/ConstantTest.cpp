// Literals and named constants: the values they give and the code they emit.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
constexpr auto R = ScriptOwnerKind::rackspace;

// The code of "On Activate x = <expression> End" between the address push and the store.
std::vector<std::string> valueCode (const juce::String& declarations, const juce::String& type, const juce::String& expression)
{
    // The source is joined as plain text, so declarations has to end with a newline or be empty. x
    // is declared after them.
    auto c = compileScript (R, declarations + "var x : " + type + "\nOn Activate x = " + expression + " End\n");
    EXPECT_TRUE (c.ok()) << c.result.message << " for " << expression;

    // EXPECT_TRUE only records the failure, so this return keeps a failed compile away from the
    // slice below, which needs a listing of at least five instructions.
    if (! c.ok())
        return {};

    auto code = c.listing ("$activate");
    // Enter, PushGlobalVariableAddress, ..., store, Leave, Stop
    return std::vector<std::string> (code.begin() + 2, code.end() - 3);
}
}

TEST (Constants, LiteralValues)
{
    struct Case { const char* type; const char* expression; std::vector<std::string> code; };
    // Integer literals above the range are held at 2147483647 instead of wrapping to -1. Note
    // names count from C-2 as 0, so an octave o starts at (o + 2) * 12: C3 is 60 and Db4 is 6 * 12
    // + 1 = 73. In a quoted string a doubled backslash becomes one, while text between <<< and >>>
    // keeps its line break, bare quotes and both backslashes.
    const Case cases[] = {
        { "Integer", "0x10", { "PushInt 16" } },
        { "Integer", "0xFFFFFFFF", { "PushInt 2147483647" } },
        { "Integer", "99999999999", { "PushInt 2147483647" } },
        { "Integer", "C-2", { "PushInt 0" } },
        { "Integer", "C3", { "PushInt 60" } },
        { "Integer", "G8", { "PushInt 127" } },
        { "Integer", "Db4", { "PushInt 73" } },
        { "Double", "2.5", { "PushDouble 2.5" } },
        { "Boolean", "True", { "PushInt 1" } },
        { "Boolean", "false", { "PushInt 0" } },
        { "String", "\"a\\\\b\"", { "PushString \"a\\b\"" } },
        { "String", "\"q\\\"t\"", { "PushString \"q\\\"t\"" } },
        { "String", "<<<line\n\"quoted\" \\\\ >>>", { "PushString \"line\n\"quoted\" \\\\ \"" } },
        { "OSCAddress", "/mixer/volume", { "PushString \"/mixer/volume\"" } },
        { "SysexMessage", "# f0 43 10 4c f7", { "PushString \"F043104CF7\"", "ConvertSysexConstantToSysexObject 1" } },
    };

    for (auto& c : cases)
        EXPECT_EQ (valueCode ({}, c.type, c.expression), c.code) << c.expression;
}

TEST (Constants, SysexTextIsTheSameWhateverTheSpacingAndCase)
{
    // Two failed compiles would give equal empty lists, but valueCode has already recorded the
    // failure by then.
    EXPECT_EQ (valueCode ({}, "SysexMessage", "#F043104CF7"), valueCode ({}, "SysexMessage", "# f0 43\t10 4c f7"));
}

TEST (Constants, NamedConstantsArePushedAsCopies)
{
    // The sign is folded into the constant, so the use is a single push with no negation after it.
    EXPECT_EQ (valueCode ("const A : Integer = -5\n", "Integer", "A"), (std::vector<std::string> { "PushInt -5" }));
    EXPECT_EQ (valueCode ("const A : Boolean = true\n", "Boolean", "A"), (std::vector<std::string> { "PushInt 1" }));
    EXPECT_EQ (valueCode ("const A : Double = 0.25\n", "Double", "A"), (std::vector<std::string> { "PushDouble 0.25" }));
    EXPECT_EQ (valueCode ("const A : String = \"s\"\n", "String", "A"), (std::vector<std::string> { "PushString \"s\"" }));
    EXPECT_EQ (valueCode ("const A : OSCAddress = /x/y\n", "OSCAddress", "A"), (std::vector<std::string> { "PushString \"/x/y\"" }));
}

TEST (Constants, EveryUseOfAStringAddsAPoolEntry)
{
    auto c = compileScript (R, "var s : String\nOn Activate s = \"same\" s = \"same\" End\n");
    ASSERT_TRUE (c.ok());
    const auto first = c.pool.indexOf ("same");
    EXPECT_GE (first, 0);
    // The search restarts just past the first hit, so it succeeds only if the pool holds a second
    // entry with the same text.
    EXPECT_GE (c.pool.indexOf ("same", false, first + 1), 0);
}

TEST (Constants, Errors)
{
    // G#8 would be 128 and Cb-2 would be -1, one step outside 0 to 127 at either end. For -Q the
    // reported column is that of the minus sign, not of the name.
    expectSemanticErrors ({
        { R, "var x : Integer\nOn Activate x = G#8 End", "Note is outside the available MIDI range", 2, 17 },
        { R, "var x : Integer\nOn Activate x = Cb-2 End", "Note is outside the available MIDI range", 2, 17 },
        { R, "const N : Integer = G#8", "Note is outside the available MIDI range", 1, 21 },
        { R, "const N : Integer = -Q", "Identifier is not defined", 1, 21 },
        { R, "function f() End\nconst N : Integer = f", "Identifier is not a constant", 2, 21 },
        { R, "var a : Integer[\"x\"]", "Integer value expected", 1, 17 },
        { R, "const A : Double = 1.0\nvar a : Integer[A]", "Integer value expected", 2, 17 },
    });
}

// Functions: values, reference parameters, results, nested and method calls, system
// functions, the refusal of recursion, results dropped by call statements, Write and
// SendOSCMessage, and the errors of declarations and calls.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
constexpr auto R = ScriptOwnerKind::rackspace;
constexpr auto Gig = ScriptOwnerKind::gigScript;
}

TEST (Functions, ValuesParametersAndResults)
{
    const auto functions =
        "function Add(a : Integer, b : Integer) returns Integer\n  result = a + b\nEnd\n"
        "function Half(x : Double) returns Double\n  result = x / 2\nEnd\n"
        "function Greet(name : String) returns String\n  result = \"hi \" + name\nEnd\n"
        "function Three(a : Integer, b : Double, c : String) returns String\n  result = c + a + \"/\" + b\nEnd\n"
        "function Twice(v : Integer) returns Integer\n  var t : Integer\n  t = v * 2\n  result = t\nEnd\n"
        "function Noop()\nEnd\n";

    const std::pair<const char*, const char*> cases[] = {
        { "Print(Add(2, 3))", "5" },
        { "Print(Add(Add(1, 2), Twice(Add(1, 1))))", "7" },
        { "Print(Half(5))", "2.5000000" },
        { "Print(Greet(\"you\"))", "hi you" },
        { "Print(Three(1, 2, \"#\"))", "#1/2.0000000" },
        { "Noop() Print(\"done\")", "done" },
        { "var k : Integer = 4\n Print(k.Twice())", "8" },
    };

    for (auto [body, expected] : cases)
        EXPECT_EQ (printed (body, functions), expected) << body;
}

TEST (Functions, ReferenceParameters)
{
    // Strings and arrays are passed by reference: a change inside is seen outside.
    // Numbers are copies whatever the parameter says.
    const auto functions =
        "function Change(var s : String, var a : Integer Array, var n : Integer)\n"
        "  s = s + \"!\"\n  a[0] = 99\n  n = n + 1\nEnd\n";

    EXPECT_EQ (printed ("var s : String = \"hey\"\n var a : Integer Array = [1]\n var n : Integer = 1\n"
                        " Change(s, a, n) Print(s) Print(a[0]) Print(n)", functions),
               "hey!|99|1");
}

TEST (Functions, SystemFunctionsAreCalledByIndex)
{
    auto c = compileScript (R, "function Extra(x : Integer) returns Integer system\n"
                               "var i : Integer\nOn Activate Print(\"x\") i = Extra(2) End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    ASSERT_EQ (c.functions.count ("Extra"), 1u);
    const auto code = c.listing ("$activate");
    EXPECT_TRUE (containsRun (code, { "PushString \"x\"", "CallExternalFunction " + std::to_string (c.functions["Print"]) })) << join (code);
    EXPECT_TRUE (containsRun (code, { "PushInt 2", "CallExternalFunction " + std::to_string (c.functions["Extra"]), "StoreIntValue" }))
        << join (code);

    // The same external declared again in another scope shares its index, with a warning.
    auto again = compileScript (R, "function Print(s : String) system\n");
    ASSERT_TRUE (again.ok()) << again.result.message;
    ASSERT_EQ (again.warnings.size(), 1);
    EXPECT_TRUE (again.warnings[0].endsWith ("Another script function is also referencing this external: Print"));
    EXPECT_EQ (again.document->getChildByName ("KorvaneFunctionList")->getNumChildElements(), (int) again.functions.size());
}

TEST (Functions, CodeOfAFunctionAndItsCall)
{
    auto c = compileScript (R, "function F(a : Integer, b : String) returns String\n var t : Integer\n result = b\nEnd\n"
                               "var s : String\nOn Activate s = F(1, s) End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;

    EXPECT_EQ (c.listing (0), (std::vector<std::string> {
        "Enter 4", "PushLocalVariableAddress -28", "PushLocalVariableAddress -16", "DerefStringValue", "StoreStringValue",
        "Leave 4", "Return 12" }));

    const auto call = c.listing ("$activate");
    EXPECT_TRUE (containsRun (call, { "AllocateString 0 0", "IncrementSP 8", "PushInt 1", "PushGlobalVariableAddress 0",
                                      "DerefStringValue", "CallInternalFunction 0", "StoreStringValue" })) << join (call);
}

TEST (Functions, RecursionIsRefused)
{
    expectSemanticErrors ({
        { R, "function F(n : Integer) returns Integer\n  result = F(n - 1)\nEnd", "Recursive calls not yet supported", 2, 12 },
        { R, "function F(n : Integer)\n  n.F()\nEnd", "Recursive calls not yet supported", 2, 5 },
        { R, "function F()\n  G()\nEnd\nfunction G() F() End", "Unknown identifier: G", 2, 3 },
    });
}

TEST (Functions, CallStatementsDropTheirResults)
{
    auto c = compileScript (R, "function F() returns Integer result = 1 End\n"
                               "function S() returns String result = \"x\" End\n"
                               "On Activate F() S() Size([1]) End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    const auto code = c.listing ("$activate");
    EXPECT_TRUE (containsRun (code, { "IncrementSP 4", "CallInternalFunction 0", "IncrementSP -4" })) << join (code);
    EXPECT_TRUE (containsRun (code, { "AllocateString 0 0", "IncrementSP 8", "CallInternalFunction 44", "IncrementSP -8" }))
        << join (code);
    EXPECT_TRUE (containsRun (code, { "CallExternalFunction " + std::to_string (c.functions["Size"]), "IncrementSP -4" })) << join (code);

    // A million calls whose results are not used run in a constant stack.
    auto run = runScript (Gig, "function F() returns Integer result = 7 End\n"
                               "function D() returns Double result = 0.5 End\n"
                               "var i : Integer\nInitialization\n"
                               " For i = 0; i < 1000000; i = i + 1 Do F() D() End\n"
                               " Print(\"finished \" + i)\nEnd\n");
    ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
    EXPECT_EQ (run.text(), "finished 1000000");
    EXPECT_TRUE (run.errorLog.isEmpty()) << run.errorLog.joinIntoString ("\n");
}

TEST (Functions, DeprecatedFunctionsWarn)
{
    auto c = compileScript (R, "function Old(a : Integer) Deprecated \"use New\"\nEnd\n"
                               "var k : Integer\nOn Activate Old(1) k.Old() End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    ASSERT_EQ (c.warnings.size(), 2);
    EXPECT_TRUE (c.warnings[0].endsWith ("Line 4, Col 13: (Script: " + prefixOf (R) + ") Function Old is deprecated: use New"))
        << c.warnings[0];
    EXPECT_TRUE (c.warnings[1].endsWith ("Line 4, Col 22: Method Old is deprecated: use New")) << c.warnings[1];
}

TEST (Functions, Errors)
{
    const auto f2 = "function F(a : Integer, b : Integer) End\n";
    expectSemanticErrors ({
        { R, "function F(a : Integer, a : Double) End", "Identifier already exists in formal parameter list", 1, 25 },
        { R, "function F(p : Parameter) End", "Allowed in scriptlet plugin only. ", 1, 16 },
        { ScriptOwnerKind::scriptlet, "function F(p : Parameter Array) End", "Parameter arrays are not allowed", 1, 16 },
        { R, "function F(t : Thing) End", "Unknown type: Thing", 1, 16 },
        { R, "var v : Integer\nfunction F(t : v) End", "Identifier is not a type: v", 2, 16 },
        { R, "function F(k : Knob) End", "Unrecognized type: Knob", 1, 16 },
        { R, "var F : Integer\nfunction F() End", "Identifier already declared", 2, 10 },
        { R, "function F() returns Widget End", "This type cannot be returned", 1, 22 },
        { R, "function F() returns Thing End", "Unknown function return type", 1, 22 },
        { R, "var result : Integer\nfunction F() returns Integer End", "'result' is not allowed as a formal parameter name", 2, 1 },
        { R, "function F(result : Integer) returns Integer End", "'result' is not allowed as a formal parameter name", 1, 1 },
        { R, "function Ext(x : Integer) system\nfunction Ext() system", "Function 'Ext'already declared", 2, 10 },
        { R, "On Activate Nope() End", "Unknown identifier: Nope", 1, 13 },
        { R, "var v : Integer\nOn Activate v() End", "Identifier is not a function: v", 2, 13 },
        { R, "var v : Integer\nOn Activate v.v() End", "Identifier is not a method: v", 2, 15 },
        { R, "function F() End\nOn Activate q.F() End", "Object not defined: q", 2, 13 },
        { R, "function F() End\nvar v : Integer\nOn Activate v.F() End", "Too many actual parameters", 3, 13 },
        { R, juce::String (f2 + juce::String ("On Activate F() End")).toRawUTF8(), "The function 'F' requires 2 argument(s)", 2, 13 },
        { R, juce::String (f2 + juce::String ("On Activate F(1) End")).toRawUTF8(), "Not enough actual arguments", 2, 13 },
        { R, juce::String (f2 + juce::String ("On Activate F(1, 2, 3) End")).toRawUTF8(), "Too many actual parameters", 2, 21 },
        { R, "function F(var d : Double) End\nOn Activate F(1) End", "Types must be identical for call-by-ref", 2, 15 },
        { R, "function F(s : String) End\nOn Activate F(1) End", "Argument type mismatch", 2, 15 },
        { R, "function F(s : Integer) Autotype End\nOn Activate F(\"x\") End", "Incompatible types", 2, 15 },
        { R, "On Activate Write(1) End", "Write: Reserved keyword for future use.", 1, 13 },
        { R, "var i : Integer\nOn Activate i = SendOSCMessage {\"/a\"} End", "SendOSCMessage does not give a value", 2, 17 },
        { R, "On Activate SendOSCMessage {1} End", "The first parameter must be an OSC address or a string", 1, 29 },
        { R, "On Activate SendOSCMessage {\"/a\", true} End", "This type not allowed here", 1, 35 },
        { R, "On Activate SendOSCMessage {\"/a\", /b/c} End", "This type not allowed here", 1, 35 },
        { R, "On Activate SendOSCMessage {\"/a\"} To 5 : 9000 End", "Expected ST_String type", 1, 38 },
        { R, "On Activate SendOSCMessage {\"/a\"} To \"h\" : \"p\" End", "Expected ST_Integer type", 1, 44 },
    });
}

TEST (Functions, SendOscMessageCode)
{
    auto c = compileScript (R, "var d : Double\nOn Activate SendOSCMessage {\"/a\", 1} {/b/c, d} To \"127.0.0.1\" : 9000 End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    const auto code = c.listing ("$activate");
    EXPECT_EQ (std::vector<std::string> (code.begin() + 1, code.end() - 2), (std::vector<std::string> {
        "PushString \"/a\"", "PushInt 2", "PushInt 1", "PushInt 3", "PushInt 2",
        "PushString \"/b/c\"", "PushInt 13", "PushGlobalVariableAddress 0", "DerefDoubleValue", "PushInt 4", "PushInt 2",
        "PushInt 2",
        "PushString \"127.0.0.1\"", "PushInt 9000",
        "PushInt 0", "SendOSCMessages" })) << join (code);

    auto synced = compileScript (R, "On Activate SendOSCMessage {\"/a\"} Synced End\n");
    ASSERT_TRUE (synced.ok()) << synced.result.message;
    const auto s = synced.listing ("$activate");
    EXPECT_TRUE (containsRun (s, { "PushInt 1", "PushString \"\"", "PushInt -1", "PushInt 1", "SendOSCMessages" })) << join (s);
}

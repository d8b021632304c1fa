// Parser: the operator expression with its thirteen precedence levels and
// associativity, the primary values, compile-time constants, every kind of
// call, and type names.
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

using AutoGen::BrisaneScriptParser;

namespace
{
// Gives the parsed expression with its grouping written out, so that precedence can be compared as
// text: `a - b - c` becomes `((a - b) - c)`. On a parse error it returns a string starting with
// ERROR, which equals no expected grouping, so the caller's comparison fails and prints the
// parser's message while the remaining rows still run.
std::string grouping (const std::string& text)
{
    kvtest::ScriptParseHarness h (text);
    auto* e = dynamic_cast<BrisaneScriptParser::ExpressionContext*> (h.parse ("expression"));
    // The tree is used only after this check, because a recovered parse may leave gaps in it.
    if (! h.isClean())
        return "ERROR " + h.firstError();
    return kvtest::ScriptParseHarness::shape (e);
}
} // namespace

// The rows pin down the less usual choices. A prefix operator binds tighter than the postfix `#`,
// so `-p#` is `((- p) #)` and the other reading needs parentheses in the script. The `in` test
// sits between the shifts and the comparisons: `x + 1 in [1 .. 5]` tests the sum, while `a < b in
// [1 .. 5]` compares a with the result of the test. Both `xor` and `^` come last, after `or`.
TEST (GrammarExpressions, PrecedenceAndAssociativity)
{
    struct Case
    {
        const char* text;
        // This shares its name with the helper function, but a member is reached only through an
        // object, so `grouping (c.text)` in the loop still calls the function.
        const char* grouping;
    };
    // Calls and indexed variables appear as joined token text without grouping inside: `x[i + 1]`
    // gives `x[i+1]`. A slash where an operand is expected starts an OSC address, so `/a/b` is one
    // primary; in `/a/b / 2` the last slash divides, as an address part must be an identifier.
    const Case cases[] = {
        // Left-associative binary operators.
        { "a - b - c",                      "((a - b) - c)" },
        { "a << 1 << 2",                    "((a << 1) << 2)" },
        { "a * b / c % d",                  "(((a * b) / c) % d)" },
        { "a / b / c",                      "((a / b) / c)" },
        { "a < b < c",                      "((a < b) < c)" },
        { "a != b <> c",                    "((a != b) <> c)" },
        // Prefix operators bind tightest and take one primary.
        { "-2 * 3",                         "((- 2) * 3)" },
        { "not a and b",                    "((not a) and b)" },
        { "!a",                             "(! a)" },
        { "- not x",                        "(- (not x))" },
        { "not p#",                         "((not p) #)" },
        { "-p#",                            "((- p) #)" },
        { "-(p#)",                          "(- (p #))" },
        { "p# + 1",                         "((p #) + 1)" },
        { "p##",                            "((p #) #)" },
        // Level by level.
        { "a + b * c - d",                  "((a + (b * c)) - d)" },
        { "x + 1 << 2",                     "((x + 1) << 2)" },
        { "x + 1 in [1 .. 5]",              "((x + 1) in [1 .. 5])" },
        { "x << 1 in [0 .. 4] < 3",         "(((x << 1) in [0 .. 4]) < 3)" },
        { "a < b in [1 .. 5]",              "(a < (b in [1 .. 5]))" },
        { "a in [1 .. 2] in [0 .. 1]",      "((a in [1 .. 2]) in [0 .. 1])" },
        { "1 + 2 >= 3 - 4",                 "((1 + 2) >= (3 - 4))" },
        { "a == b < c",                     "(a == (b < c))" },
        { "a < b == c",                     "((a < b) == c)" },
        { "x in [1 .. 5] and y",            "((x in [1 .. 5]) and y)" },
        { "a or b and c",                   "(a or (b and c))" },
        { "a && b || c ^ d",                "(((a && b) || c) ^ d)" },
        // Xor is the loosest, below Or.
        { "a or b xor c",                   "((a or b) xor c)" },
        { "a xor b or c",                   "(a xor (b or c))" },
        // Primaries.
        { "(a + b) * c",                    "((a + b) * c)" },
        { "if c then 1 else 2 end + 3",     "((if c then 1 else 2 end) + 3)" },
        { "f(a, b) * o.m(1) + x[i + 1]",    "((f(a,b) * o.m(1)) + x[i+1])" },
        { "/a/b",                           "/a/b" },
        { "/a/b / 2",                       "(/a/b / 2)" },
        { "-5",                             "(- 5)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (grouping (c.text), c.grouping) << "input: " << c.text;
}

// The start rule changes how the same text is read. Under value, `x` is a variable with an empty
// arrayQualifier; under constantValue it is a constant. A minus sign differs too: in an argument,
// `-1` is a prefix operator around a nested expression, while in a compileTimeConstantValue the
// sign belongs to the constant.
TEST (GrammarExpressions, ValueConstantCallAndTypeTrees)
{
    // `[]` is a constant with its own emptyArray rule, whereas `[1, 2]` is an arrayValue. `Write`
    // and `SendOSCMessage` are keywords with their own rules under builtinFunctionCall; other
    // names go to regularFunctionCall.
    kvtest::expectTrees ({
    { "value",
      "x",
      "(value x arrayQualifier)" },
    { "value",
      "x[1]",
      "(value x (arrayQualifier [ (expression (value (constantValue 1))) ]))" },
    { "value",
      "'x",
      "(value ' x)" },
    { "value",
      "\"s\"",
      "(value (constantValue \"s\"))" },
    { "value",
      "f(1)",
      "(value (functionCall (regularFunctionCall f ( (actualParameterList (actualParameter (expression (value (constantValue 1)))) anotherActualParameter) ))))" },
    { "value",
      "o.m()",
      "(value (methodCall o . m ( )))" },
    { "value",
      "(1)",
      "(value ( (expression (value (constantValue 1))) ))" },
    { "value",
      "[1, 2]",
      "(value (arrayValue [ (expression (value (constantValue 1))) , (expression (value (constantValue 2))) ]))" },
    { "value",
      "[]",
      "(value (constantValue (emptyArray [ ])))" },
    { "value",
      "if c then 1 else 2 end",
      "(value (conditionalExpression if (booleanExpression (expression (value c arrayQualifier))) then (expression (value (constantValue 1))) else (expression (value (constantValue 2))) end))" },
    { "value",
      "AsNoteNames C3..C4",
      "(value AsNoteNames (integerParameterRange (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue C3))) .. (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue C4)))))" },
    { "constantValue",
      "#F0 7F F7",
      "(constantValue #F0 7F F7)" },
    { "constantValue",
      "true",
      "(constantValue true)" },
    { "constantValue",
      "x",
      "(constantValue x)" },
    { "constantValue",
      "/a/b",
      "(constantValue (oscAddressConstant / a / b))" },
    { "constantValue",
      "1.5",
      "(constantValue 1.5)" },
    { "type",
      "Integer",
      "(type Integer)" },
    { "type",
      "MidiInDeviceAlias",
      "(type MidiInDeviceAlias)" },
    { "type",
      "Foo",
      "(type Foo)" },
    { "type",
      "Array",
      "(type Array)" },
    { "compileTimeConstantValue",
      "-1.5",
      "(compileTimeConstantValue - 1.5)" },
    { "compileTimeConstantValue",
      "+7",
      "(compileTimeConstantValue + 7)" },
    { "compileTimeConstantValue",
      "-LIMIT",
      "(compileTimeConstantValue - LIMIT)" },
    { "compileTimeConstantValue",
      "Bb-1",
      "(compileTimeConstantValue Bb-1)" },
    { "compileTimeConstantValue",
      "/osc/addr",
      "(compileTimeConstantValue (oscAddressConstant / osc / addr))" },
    { "compileTimeConstantValue",
      "false",
      "(compileTimeConstantValue false)" },
    { "value",
      "Write()",
      "(value (functionCall (builtinFunctionCall (writeFunctionCall Write ( )))))" },
    { "value",
      "SendOSCMessage {\"/a\"} To \"host\" : 9000",
      "(value (functionCall (builtinFunctionCall (sendOSCMessageFunctionCall SendOSCMessage (oscMessageList (oscMessage { (expression (value (constantValue \"/a\"))) })) (optionalSendOSCTo To (expression (value (constantValue \"host\"))) : (expression (value (constantValue 9000))))))))" },
    { "value",
      "o.m(-1, not b, [])",
      "(value (methodCall o . m ( (actualParameterList (actualParameter (expression - (expression (value (constantValue 1))))) (anotherActualParameter , (actualParameter (expression not (expression (value b arrayQualifier)))) (anotherActualParameter , (actualParameter (expression (value (constantValue (emptyArray [ ]))))) anotherActualParameter))) )))" },

    });
}

// Apart from the two declarations at the end, the inputs wrap the fragment in a complete callback,
// so the fragment is what fails. A plus sign is refused before 5 here although `+7` is a valid
// compile-time constant, and `--1` fails because such a constant takes one sign at most. A To
// clause needs both host and port.
TEST (GrammarExpressions, RejectsMalformedExpressionsAndCalls)
{
    kvtest::expectRejected ({
        "on Activate x = +5 end",                       // no unary plus in expressions
        "on Activate x = f(a,) end",
        "on Activate x = (1 end",
        "on Activate x = [1 .. 2] end",                  // a range only inside an in test
        "on Activate x = [1, ] end",
        "on Activate x = obj.m end",                     // a method call needs its parentheses
        "on Activate a.b().c() end",                     // no chained calls
        "on Activate x = f()[0] end",                    // no indexing of a call's result
        "on Activate x = if c then 1 end end",           // both branches are required
        "on Activate x = if c 1 else 2 end end",
        "on Activate x = a in [1 .. 5 end",
        "on Activate x = a + end",
        "on Activate x = a * * b end",
        "on Activate SendOSCMessage end",
        "on Activate SendOSCMessage {\"/x\", 1 end",
        "on Activate SendOSCMessage {} end",
        "on Activate SendOSCMessage {\"/x\"} To h end",
        "on Activate Write end",
        "var x : 5",
        "const c : Integer = --1",
    });
}

// Code that reads a value finds its kind by looking for the label that is set, so no input may set
// two. The alternatives without a label must be recognised through their child rules instead, such
// as conditionalExpression().
TEST (GrammarExpressions, ValueLabelsTellTheAlternativesApart)
{
    struct Case
    {
        const char* text;
        const char* label; // the one label set, or "" for alternatives 7 to 9
    };
    const Case cases[] = {
        { "o.m(1)",                  "method" },
        { "x",                       "variable" },
        { "x[3]",                    "variable" },
        { "'x",                      "quote" },
        { "42",                      "constant" },
        { "[]",                      "constant" },
        { "#F0 01 F7",               "constant" },
        { "f(1)",                    "call" },
        { "Write(1)",                "call" },
        { "(1 + 2)",                 "nested" },
        { "[1, 2]",                  "" },
        { "if a then 1 else 2 end",  "" },
        { "AsNoteNames C1..C2",      "" },
    };
    for (const auto& c : cases)
    {
        kvtest::ScriptParseHarness h (c.text);
        auto* v = dynamic_cast<BrisaneScriptParser::ValueContext*> (h.parse ("value"));
        // A parse error ends the whole loop here, since the labels of a damaged tree mean nothing.
        // The label comparison below uses EXPECT, so one wrong row does not hide the others.
        ASSERT_TRUE (h.isClean()) << c.text << ": " << h.firstError();

        // All labels that are set are collected, not just the first one found. A value that set
        // both `variable` and `constant` would thus fail, as would one that set the wrong label.
        std::vector<std::string> set;
        if (v->method != nullptr)   set.push_back ("method");
        if (v->variable != nullptr) set.push_back ("variable");
        if (v->quote != nullptr)    set.push_back ("quote");
        if (v->constant != nullptr) set.push_back ("constant");
        if (v->call != nullptr)     set.push_back ("call");
        if (v->nested != nullptr)   set.push_back ("nested");

        const std::string expected = c.label;
        // Rows without a label have to compare with a vector of no elements; wrapping their text
        // would give a vector of one element, which could not match.
        EXPECT_EQ (set, expected.empty() ? std::vector<std::string>() : std::vector<std::string> { expected }) << c.text;
    }

    // The constant is the value's first child, a nested expression its second.
    kvtest::ScriptParseHarness constant ("7");
    auto* v = dynamic_cast<BrisaneScriptParser::ValueContext*> (constant.parse ("value"));
    EXPECT_EQ (v->children.front(), v->constant);
    kvtest::ScriptParseHarness nested ("(7)");
    v = dynamic_cast<BrisaneScriptParser::ValueContext*> (nested.parse ("value"));
    // Child 0 is the opening parenthesis, a token node of its own. Labels point to the node in the
    // child list, so pointer equality holds.
    EXPECT_EQ (v->children[1], v->nested);
}

// One script reaches a conditional, a method call and a function call, and the checks follow the
// tree from the outside in.
TEST (GrammarExpressions, CallAndConditionalLabels)
{
    kvtest::ScriptParseHarness h ("if x > 1 then o.get(1, 2) else f() end");
    auto* v = dynamic_cast<BrisaneScriptParser::ValueContext*> (h.parse ("value"));
    ASSERT_TRUE (h.isClean()) << h.firstError();

    auto* c = v->conditionalExpression();
    ASSERT_NE (c, nullptr);
    // getText joins the tokens without the spaces of the script, so `x > 1` reads `x>1`.
    EXPECT_EQ (c->condition->getText(), "x>1");
    // The condition sits inside a booleanExpression node and is not counted by expression(). Index
    // 0 is therefore the then branch and index 1 the else branch.
    EXPECT_EQ (c->thenValue, c->expression (0));
    EXPECT_EQ (c->elseValue, c->expression (1));

    // value() is set because the branch is a lone primary. For an operator expression such as `-1`
    // the operand is a nested expression and value() would be null.
    auto* method = c->thenValue->value()->method;
    ASSERT_NE (method, nullptr);
    EXPECT_EQ (method->objectName->getText(), "o");
    EXPECT_EQ (method->methodName->getText(), "get");

    // Arguments are right-nested and end with an empty link.
    auto* args = method->actualParameterList();
    ASSERT_NE (args, nullptr);
    EXPECT_EQ (args->actualParameter()->getText(), "1");
    EXPECT_EQ (args->anotherActualParameter()->actualParameter()->getText(), "2");
    EXPECT_TRUE (args->anotherActualParameter()->anotherActualParameter()->children.empty());

    // A call without arguments has no argument list at all.
    auto* call = c->elseValue->value()->call->regularFunctionCall();
    ASSERT_NE (call, nullptr);
    EXPECT_EQ (call->actualParameterList(), nullptr);
}

// Spelling is part of the test: getText must return the word exactly as listed, in its own letter
// case, and the type must consist of that single token.
TEST (GrammarExpressions, EveryTypeKeywordIsAType)
{
    const char* const typeWords[] = {
        "OSCAddress", "NoteOnMessage", "NoteOffMessage", "NoteMessage", "PitchBendMessage",
        "AfterTouchMessage", "PolyTouchMessage", "ControlChangeMessage", "ProgramChangeMessage",
        "MidiMessage", "SysexMessage", "SysexManager", "Int", "integer", "Double", "String", "Boolean",
        "Widget", "Knob", "Slider", "Button", "MidiInBlock", "MidiOutBlock", "AudioMixerBlock",
        "StreamingFilePlayerBlock", "PluginBlock", "ScriptBlock", "Block", "MidiInDevice",
        "MidiInDeviceAlias", "Ramp", "SquareWave", "ADSR", "lfo", "Generator", "Array", "Discrete",
        "Subrange", "Continuous", "NoteTracker",
    };
    for (auto* word : typeWords)
    {
        kvtest::ScriptParseHarness h (word);
        auto* t = h.parse ("type");
        ASSERT_TRUE (h.isClean()) << word << ": " << h.firstError();
        ASSERT_EQ (t->children.size(), 1u);
        EXPECT_EQ (t->getText(), word);
    }

    // `Parameter` and `NoteEvent` are keywords of the language but not types. `Double Array`
    // begins with a valid type, so its rejection shows that the whole input has to match the rule,
    // not just its beginning.
    for (auto* word : { "Parameter", "NoteEvent", "Var", "5", "[", "Double Array" })
    {
        kvtest::ScriptParseHarness h (word);
        h.parse ("type");
        EXPECT_FALSE (h.isClean()) << word;
    }
}

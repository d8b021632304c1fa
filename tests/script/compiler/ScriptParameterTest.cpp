// Scriptlet parameter declarations and the name lists of declarations and callbacks.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
// Most cases compile as a scriptlet, the one owner that may declare plugin parameters. The
// rackspace owner serves for the refusal and for widget lists.
constexpr auto R = ScriptOwnerKind::rackspace;
constexpr auto L = ScriptOwnerKind::scriptlet;

// The parameter creation instruction of a compiled scriptlet, found in a listing.
std::string findCreation (const std::vector<std::string>& listing)
{
    // The first match is returned, so sources here should declare a single parameter. With no
    // match the result is empty and the text checks on it fail.
    for (auto& line : listing)
        if (line.rfind ("CreateScriptletPluginParameter", 0) == 0)
            return line;

    return {};
}
}

TEST (ScriptParameters, ContinuousParameterWithInitialValue)
{
    auto c = compileScript (L, "var Volume : Parameter = 0.5\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    EXPECT_TRUE (c.warnings.isEmpty());

    // A parameter with an initial value gets an entry of its own, which creates it and then stores
    // the value.
    const auto entry = c.listing ("$initialization0");
    // Texts are passed as indexes into the string pool. Looking them up here keeps the expectation
    // independent of what else the pool holds.
    const auto alias = c.pool.indexOf ("Volume"), tooltip = c.pool.indexOf ("");
    ASSERT_GE (alias, 0);

    // number, alias, tooltip, callback address, scope, address, type: 32 bytes in all.
    EXPECT_EQ (entry, (std::vector<std::string> {
        "Enter 8192",
        "CreateScriptletPluginParameter 0 " + std::to_string (alias) + " " + std::to_string (tooltip) + " -1 2 8 27",
        "PushGlobalVariableAddress 8", "PushDouble 0.5", "StoreDoubleValueToPluginParameter", "Leave 8192", "Stop" }))
        << join (entry);
}

TEST (ScriptParameters, RangesChoicesAndNoteNames)
{
    auto range = compileScript (L, "var Steps : Subrange Parameter 1..8 = 4\n");
    ASSERT_TRUE (range.ok()) << range.result.message;
    auto creation = findCreation (range.listing ("$initialization0"));
    // After scope 2, address 8 and type 28 come the bounds of the range, 1 and 8.
    EXPECT_TRUE (juce::String (creation).endsWith (" 2 8 28 1 8")) << creation;

    auto choices = compileScript (L, "var Mode (\"The mode\") : Discrete Parameter \"Low\", \"High\" = \"Low\" Tooltip \"Pick one\"\n");
    ASSERT_TRUE (choices.ok()) << choices.result.message;
    creation = findCreation (choices.listing ("$initialization0"));
    const auto low = choices.pool.indexOf ("Low"), high = choices.pool.indexOf ("High");
    // A discrete parameter has type 29, then the number of choices, then one pool index per choice
    // in declaration order.
    EXPECT_TRUE (juce::String (creation).endsWith (" 29 2 " + juce::String (low) + " " + juce::String (high))) << creation;
    EXPECT_TRUE (choices.pool.contains ("The mode"));
    EXPECT_TRUE (choices.pool.contains ("Pick one"));

    auto notes = compileScript (L, "var Note : Discrete Parameter AsNoteNames 62..64 = \"D3\"\n");
    ASSERT_TRUE (notes.ok()) << notes.result.message;
    creation = findCreation (notes.listing ("$initialization0"));
    const auto d3 = notes.pool.indexOf ("D3"), ds3 = notes.pool.indexOf ("D#3"), e3 = notes.pool.indexOf ("E3");
    // indexOf gives -1 for a missing text, so the names are checked before they are built into the
    // expected ending.
    ASSERT_TRUE (d3 >= 0 && ds3 >= 0 && e3 >= 0);
    // The range 62..64 is expanded into three choices, D3, D#3 and E3, stored like choices written
    // out by hand.
    EXPECT_TRUE (juce::String (creation).endsWith (" 29 3 " + juce::String (d3) + " " + juce::String (ds3) + " " + juce::String (e3)))
        << creation;
}

TEST (ScriptParameters, WithoutInitialValueItIsCreatedInSetUpWithItsCallbackAddress)
{
    auto c = compileScript (L, "var P1 : Parameter\nOn ParameterValueChanged Matching P1\nEnd\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    ASSERT_EQ (c.warnings.size(), 1);
    EXPECT_TRUE (c.warnings[0].endsWith ("Line 1, Col 10: Scriptlet parameter declaration should be initialized.")) << c.warnings[0];

    const auto callback = c.address ("$Param_0_pluginParameterChange");
    const auto creation = findCreation (c.listing ("$sysinit"));
    // Created during set-up, the parameter carries the real address of its change callback where
    // the initialized form has -1.
    EXPECT_TRUE (juce::String (creation).contains (" " + juce::String (callback) + " 2 8 27")) << creation;

    // Created in its own entry before the callback: the address is not known yet.
    auto early = compileScript (L, "var P1 : Parameter = 0.0\nOn ParameterValueChanged Matching P1\nEnd\n");
    ASSERT_TRUE (early.ok());
    EXPECT_TRUE (juce::String (findCreation (early.listing ("$initialization0"))).contains (" -1 2 8 27"));
}

TEST (ScriptParameters, ArrayParametersHaveNoRecord)
{
    auto c = compileScript (L, "var P1 : Parameter Array\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // The array gets only its dynamic storage. No creation instruction appears, so there is no
    // alias, tooltip or range to pass, which fits the errors below for an alias or explicit values
    // on an array.
    EXPECT_EQ (c.listing ("$sysinit"), (std::vector<std::string> { "AssociateScriptletAddress 2 0", "AllocateDynamicArray 60 0 -2 2 8", "Stop" }));
}

TEST (ScriptParameters, Errors)
{
    // A range needs at least two values, so 1..1 is refused, and 8..1 fails separately for its
    // order. Note ranges must also stay within MIDI notes, which end at 127, so 120..130 fails. A
    // name repeated within one declaration and a name already taken by an earlier variable give
    // different messages.
    expectSemanticErrors ({
        { R, "var Volume : Parameter = 0.5", "Allowed in scriptlet plugin only. Plugin parameter declarations", 1, 5 },
        { L, "function f() var P : Parameter End", "Plugin parameters must be declared at global scope", 1, 18 },
        { L, "var Steps : Subrange Parameter 1..1", "This parameter must have at least two values", 1, 32 },
        { L, "var Steps : Subrange Parameter 8..1", "The first parameter value must be smaller than the second parameter value", 1, 32 },
        { L, "var Steps : Parameter 0.0..1.0", "Integer value expected", 1, 23 },
        { L, "var Mode : Discrete Parameter \"One\"", "This parameter must define at least two values", 1, 31 },
        { L, "var Mode : Continuous Parameter \"a\", \"b\"", "Parameter type does not match parameter arguments", 1, 12 },
        { L, "var Mode : Subrange Parameter", "Parameter type does not match parameter arguments", 1, 12 },
        { L, "var N : Parameter AsNoteNames 120..130", "Not a valid note range", 1, 31 },
        { L, "var P1 (\"Alias\") : Parameter Array", "Parameter alias not allowed in array", 1, 30 },
        { L, "var P1 : Parameter 1..4 Array", "You cannot define explicit parameters values in an array declaration", 1, 20 },
        { L, "var P1, P1 : Parameter", "Identifier already declared: P1", 1, 9 },
        { L, "var P1 : Integer\nvar P1 : Parameter", "Parameter 'P1' already defined", 2, 5 },
    });
}

TEST (ScriptParameters, NameLists)
{
    // Duplicates are reported at the second occurrence, column 45 for the repeated k1. A quoted
    // and a bare OSC address count as the same one. An undeclared name and a declared variable
    // that is no parameter are told apart by their messages.
    expectSemanticErrors ({
        { R, "var k1 : Widget\nOn WidgetValueChanged (v : Double) From k1, k1 End", "Duplicate widget handle 'k1", 2, 45 },
        { ScriptOwnerKind::gigScript, "On OSCMessageReceived (m : OSCMessage) Matching \"/a/b\", /a/b End",
          "OSC Address '/a/b' already defined", 1, 57 },
        { L, "On ParameterValueChanged Matching Q End", "Parameter 'Q' not defined", 1, 35 },
        { L, "var q : Integer\nOn ParameterValueChanged Matching q End", "Identifer 'q' is not a parameter", 2, 35 },
    });
}

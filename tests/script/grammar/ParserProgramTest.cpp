// Parser: the program, its top-level blocks, variable, constant and type
// declarations, and script parameter declarations with their values,
// aliases and tooltips.
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

using AutoGen::BrisaneScriptParser;

// Each case names the rule to start from, the script and the expected tree. In the tree text a
// rule with children is written in parentheses, name first, and one that matched nothing as its
// bare name, which is why a plain variable ends in optionalArray without parentheses.
TEST (GrammarProgram, DeclarationTrees)
{
    // Pairs of near-alike scripts mark the borders. A repeated var opens a new block, while a
    // further name after var a : Integer joins the same declarations node. Discrete is an ordinary
    // type until the word Parameter follows it. Strings joined by a comma form a value list, but
    // "lo".."hi" is a range. 3 + 4 * 2 keeps the product as the right operand of the sum. A system
    // function has no end, so the on after it starts the next block.
    kvtest::expectTrees ({
    { "program",
      "var x : Integer",
      "(program (block (globalDeclarations (declarations var (declaration (identifierList x) : (type Integer) optionalArray)))) <EOF>)" },
    { "program",
      "var x : Integer var y : String",
      "(program (block (globalDeclarations (declarations var (declaration (identifierList x) : (type Integer) optionalArray)))) (block (globalDeclarations (declarations var (declaration (identifierList y) : (type String) optionalArray)))) <EOF>)" },
    { "program",
      "Builtin Foo var f : Foo",
      "(program (block (globalDeclarations (typeDeclaration Builtin Foo))) (block (globalDeclarations (declarations var (declaration (identifierList f) : (type Foo) optionalArray)))) <EOF>)" },
    { "program",
      "Builtin Foo; Pragma! \"Start System Scope\"",
      "(program (block (globalDeclarations (typeDeclaration Builtin Foo ;))) (block (pragma Pragma! \"Start System Scope\")) <EOF>)" },
    { "program",
      "initialization x = 1 end",
      "(program (block (initializationCallback initialization (callbackBody (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1)))))) end))) <EOF>)" },
    { "program",
      "function f() system on Activate end",
      "(program (block (functionDeclaration (externalFunctionDeclaration function f (formalParameterList ( )) system))) (block (callbackBlock on (callbackFunction (activateCallback Activate (callbackBody statements end))))) <EOF>)" },
    { "declarations",
      "var a, b, c : Integer = 0;",
      "(declarations var (declaration (identifierList a , b , c) : (type Integer) optionalArray (optionalInitialization (assign =) (expression (value (constantValue 0)))) ;))" },
    { "declarations",
      "var a : Integer b : String",
      "(declarations var (declaration (identifierList a) : (type Integer) optionalArray) (declaration (identifierList b) : (type String) optionalArray))" },
    { "declarations",
      "var a : Integer[16] b : Double Array c : MidiInBlock",
      "(declarations var (declaration (identifierList a) : (type Integer) (optionalArray [ (constantInteger (compileTimeConstantValue 16)) ])) (declaration (identifierList b) : (type Double) (optionalArray Array)) (declaration (identifierList c) : (type MidiInBlock) optionalArray))" },
    { "declarations",
      "var i : Integer := 3 + 4 * 2",
      "(declarations var (declaration (identifierList i) : (type Integer) optionalArray (optionalInitialization (assign :=) (expression (expression (value (constantValue 3))) (add +) (expression (expression (value (constantValue 4))) (mult *) (expression (value (constantValue 2))))))))" },
    { "declarations",
      "const Max : Integer = 10",
      "(declarations const (constDeclaration Max : (type Integer) = (compileTimeConstantValue 10)))" },
    { "declarations",
      "const Max : Integer = -10 Min : Double = +0.5; Name : String = \"x\" Note : Integer = C3 Addr : OSCAddress = /a/b Flag : Boolean = true Other : Integer = -Max",
      "(declarations const (constDeclaration Max : (type Integer) = (compileTimeConstantValue - 10)) (constDeclaration Min : (type Double) = (compileTimeConstantValue + 0.5) ;) (constDeclaration Name : (type String) = (compileTimeConstantValue \"x\")) (constDeclaration Note : (type Integer) = (compileTimeConstantValue C3)) (constDeclaration Addr : (type OSCAddress) = (compileTimeConstantValue (oscAddressConstant / a / b))) (constDeclaration Flag : (type Boolean) = (compileTimeConstantValue true)) (constDeclaration Other : (type Integer) = (compileTimeConstantValue - Max)))" },
    { "declarations",
      "var x : Discrete",
      "(declarations var (declaration (identifierList x) : (type Discrete) optionalArray))" },
    { "declarations",
      "var x : Discrete Parameter \"a\", \"b\"",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier x)) : (parameterType Discrete) Parameter (optionalParameterValues (stringParameterValues \"a\" , \"b\")))))" },
    { "declarations",
      "var x : Parameter 0.0..1.0 = 0.5",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier x)) : Parameter (optionalParameterValues (integerParameterRange (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue 0.0))) .. (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue 1.0))))) (optionalInitialization (assign =) (expression (value (constantValue 0.5)))))))" },
    { "declarations",
      "var x : Subrange Parameter C1..C3",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier x)) : (parameterType Subrange) Parameter (optionalParameterValues (integerParameterRange (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue C1))) .. (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue C3))))))))" },
    { "declarations",
      "var x : Parameter AsNoteNames 36..60",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier x)) : Parameter (optionalParameterValues (stringParameterValues AsNoteNames (integerParameterRange (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue 36))) .. (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue 60)))))))))" },
    { "declarations",
      "var x : Parameter \"lo\"..\"hi\"",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier x)) : Parameter (optionalParameterValues (integerParameterRange (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue \"lo\"))) .. (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue \"hi\"))))))))" },
    { "declarations",
      "var g (\"Gain\"), p : Continuous Parameter 0..127 = 64 Array Tooltip \"Level\"",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier g ( \"Gain\" )) , (parameterIdentifier p)) : (parameterType Continuous) Parameter (optionalParameterValues (integerParameterRange (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue 0))) .. (integerConstantOrMidiNoteName (constantInteger (compileTimeConstantValue 127))))) (optionalInitialization (assign =) (expression (value (constantValue 64)))) Array (tooltip Tooltip \"Level\"))))" },
    { "declarations",
      "var p : Parameter",
      "(declarations var (declaration (pluginParameterDeclaration (parameterIdentifierList (parameterIdentifier p)) : Parameter)))" },

    });
}

// Each entry is a script alone, with no start rule. Several differ from an accepted declaration by
// one detail, so a loosened grammar rule shows up here even when the trees above still match.
TEST (GrammarProgram, RejectsMalformedBlocksAndDeclarations)
{
    kvtest::expectRejected ({
        " ",                                           // a program needs at least one block
        "// only a comment\n/* and another */",
        "x = 1",                                       // a statement is no block
        "On Initialization end",
        "var",
        "const",
        "VAR x : Integer",
        "const Max : Integer := 10",                   // constants take '=' only
        "const Max : Integer = 10 + 1",                // one compile-time constant, no expression
        "const Max = 10",
        "const Max : Integer",
        "var : Integer",
        "var a, : Integer",
        "var x : Parameter 0..10 Tooltip \"t\" = 5",   // parts of a parameter out of order
        "var x : Parameter Array 0..10",
        "var x : Parameter 0..",
        "var x : Parameter \"a\",",
        "var x : Integer[1 + 1]",
        "Builtin",
        "Pragma! x",
    });
}

// Code that reads the tree through labels gets the same nodes as through the rule accessors, which
// is what the pointer comparisons check.
TEST (GrammarProgram, LabelsHoldInitialValueAndRangeBounds)
{
    // The two bounds take different forms, a note name and a signed number, so a swap of low and
    // high can't go unnoticed. The initial value is a full expression, unlike that of a constant.
    kvtest::ScriptParseHarness h ("var p : Subrange Parameter C1..-5 = 2 * 3");
    // The cast gives null for any other context type. The nodes belong to the parser inside h, so
    // they are usable only while h exists.
    auto* decls = dynamic_cast<BrisaneScriptParser::DeclarationsContext*> (h.parse ("declarations"));
    ASSERT_TRUE (h.isClean()) << h.firstError();

    // Null when the declaration took the plain form, as in var x : Integer.
    auto* param = decls->declaration (0)->pluginParameterDeclaration();
    ASSERT_NE (param, nullptr);
    // Null for a list of strings, and also for AsNoteNames 36..60, where the range hangs below
    // stringParameterValues.
    auto* range = param->optionalParameterValues()->integerParameterRange();
    ASSERT_NE (range, nullptr);
    ASSERT_NE (range->low, nullptr);
    ASSERT_NE (range->high, nullptr);
    EXPECT_EQ (range->low->getText(), "C1");
    // getText() joins the tokens below the node: the minus sign and the 5 are separate tokens
    // under compileTimeConstantValue.
    EXPECT_EQ (range->high->getText(), "-5");
    EXPECT_EQ (range->low, range->integerConstantOrMidiNoteName (0));
    EXPECT_EQ (range->high, range->integerConstantOrMidiNoteName (1));

    auto* init = param->optionalInitialization();
    ASSERT_NE (init, nullptr);
    // shape() writes the grouping as text. The label has to cover the whole product; a label on
    // its first operand would show just the 2.
    EXPECT_EQ (kvtest::ScriptParseHarness::shape (init->initialValue), "(2 * 3)");
    EXPECT_EQ (init->initialValue, init->expression());

    // An empty optional array is still there, with no children.
    kvtest::ScriptParseHarness plain ("var x : Integer");
    // This script has its own harness, so its tree and error state are separate from those of h.
    auto* d = dynamic_cast<BrisaneScriptParser::DeclarationsContext*> (plain.parse ("declarations"));
    ASSERT_TRUE (plain.isClean());
    ASSERT_NE (d->declaration (0)->optionalArray(), nullptr);
    EXPECT_TRUE (d->declaration (0)->optionalArray()->children.empty());
    // Unlike the array part, a missing initializer leaves no node at all. Code reading a
    // declaration has to test this pointer for null, but look for children in optionalArray().
    EXPECT_EQ (d->declaration (0)->optionalInitialization(), nullptr);
}

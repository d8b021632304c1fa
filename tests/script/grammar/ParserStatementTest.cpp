// Parser: user function declarations, formal parameters and the statements
// other than calls (assignment, append, if, select, while, for).
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

using AutoGen::BrisaneScriptParser;

// Function cases start at functionDeclaration, the others at statement or statements, which keeps
// the expected text free of the surrounding program and callback. An empty body still gives a bare
// statements node, and an if without else a bare elsePart. The word system in place of a body and
// end makes a declaration external. A method call stands directly under statement, while f() and
// Write(x) go through procedureCall and functionCall, which then splits into regular and builtin
// calls.
TEST (GrammarStatements, FunctionAndStatementTrees)
{
    // Lists of parameters and arguments nest to the right: for f(a, b, c) the list holds a and a
    // link, that link holds b and the next link, and the one after c is empty. With no arguments
    // the list node is missing altogether, whereas formalParameterList remains and holds just the
    // parentheses. An elsif is a direct child of its ifStatement; else if instead puts a second
    // ifStatement, with its own end, into the statements of elsePart. A semicolon between
    // statements is a child of statements and may be left out.
    kvtest::expectTrees ({
    { "functionDeclaration",
      "function f() end",
      "(functionDeclaration (internalFunctionDeclaration function f (formalParameterList ( )) statements end))" },
    { "functionDeclaration",
      "function f(x : integer) system",
      "(functionDeclaration (externalFunctionDeclaration function f (formalParameterList ( (formalParameter x : (type integer)) anotherFormalParameter )) system))" },
    { "functionDeclaration",
      "function f(x : integer) system;",
      "(functionDeclaration (externalFunctionDeclaration function f (formalParameterList ( (formalParameter x : (type integer)) anotherFormalParameter )) system ;))" },
    { "functionDeclaration",
      "function f(var a : integer, b : string array) autotype returns double array deprecated \"use g\" result = [] end",
      "(functionDeclaration (internalFunctionDeclaration function f (formalParameterList ( (formalParameter var a : (type integer)) (anotherFormalParameter , (formalParameter b : (type string) array) anotherFormalParameter) )) autotype returns (type double) array (deprecated deprecated \"use g\") (statements (statement (assignment result arrayQualifier (assign =) (expression (value (constantValue (emptyArray [ ]))))))) end))" },
    { "functionDeclaration",
      "function f() returns integer var r : integer result = 1 end",
      "(functionDeclaration (internalFunctionDeclaration function f (formalParameterList ( )) returns (type integer) (declarations var (declaration (identifierList r) : (type integer) optionalArray)) (statements (statement (assignment result arrayQualifier (assign =) (expression (value (constantValue 1)))))) end))" },
    { "functionDeclaration",
      "function f(p : Parameter, q : Knob, r : Integer) Returns Boolean System",
      "(functionDeclaration (externalFunctionDeclaration function f (formalParameterList ( (formalParameter p : Parameter) (anotherFormalParameter , (formalParameter q : (type Knob)) (anotherFormalParameter , (formalParameter r : (type Integer)) anotherFormalParameter)) )) Returns (type Boolean) System))" },
    { "statement",
      "if a then x = 1 elsif b then x = 2 else x = 3 end",
      "(statement (ifStatement if (booleanExpression (expression (value a arrayQualifier))) (thenPart then (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1))))))) (elsifPart elsif (booleanExpression (expression (value b arrayQualifier))) then (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 2))))))) (elsePart else (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 3))))))) end))" },
    { "statement",
      "if a then x = 1 end",
      "(statement (ifStatement if (booleanExpression (expression (value a arrayQualifier))) (thenPart then (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1))))))) elsePart end))" },
    { "statement",
      "if a then x = 1 else if b then x = 2 end end",
      "(statement (ifStatement if (booleanExpression (expression (value a arrayQualifier))) (thenPart then (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1))))))) (elsePart else (statements (statement (ifStatement if (booleanExpression (expression (value b arrayQualifier))) (thenPart then (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 2))))))) elsePart end)))) end))" },
    { "statement",
      "select a == 1 do x = 1 a == 2 : x = 2 end",
      "(statement (selectStatement select (booleanExpression (expression (expression (value a arrayQualifier)) (equality ==) (expression (value (constantValue 1))))) do (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1)))))) (booleanExpression (expression (expression (value a arrayQualifier)) (equality ==) (expression (value (constantValue 2))))) : (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 2)))))) end))" },
    { "statement",
      "select a == 1 do x = 1; y[2] = 3 a == 2 : f(x) end",
      "(statement (selectStatement select (booleanExpression (expression (expression (value a arrayQualifier)) (equality ==) (expression (value (constantValue 1))))) do (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1))))) ; (statement (assignment y (arrayQualifier [ (expression (value (constantValue 2))) ]) (assign =) (expression (value (constantValue 3)))))) (booleanExpression (expression (expression (value a arrayQualifier)) (equality ==) (expression (value (constantValue 2))))) : (statements (statement (procedureCall (functionCall (regularFunctionCall f ( (actualParameterList (actualParameter (expression (value x arrayQualifier))) anotherActualParameter) )))))) end))" },
    { "statement",
      "for i = 0; i < 10; i = i + 1 do x = x + i end",
      "(statement (cForStatement for (assignment i arrayQualifier (assign =) (expression (value (constantValue 0)))) ; (booleanExpression (expression (expression (value i arrayQualifier)) (comparison <) (expression (value (constantValue 10))))) ; (assignment i arrayQualifier (assign =) (expression (expression (value i arrayQualifier)) (add +) (expression (value (constantValue 1))))) do (statements (statement (assignment x arrayQualifier (assign =) (expression (expression (value x arrayQualifier)) (add +) (expression (value i arrayQualifier)))))) end))" },
    { "statement",
      "for i := 0; i < 10; i := i + 1 do end",
      "(statement (cForStatement for (assignment i arrayQualifier (assign :=) (expression (value (constantValue 0)))) ; (booleanExpression (expression (expression (value i arrayQualifier)) (comparison <) (expression (value (constantValue 10))))) ; (assignment i arrayQualifier (assign :=) (expression (expression (value i arrayQualifier)) (add +) (expression (value (constantValue 1))))) do statements end))" },
    { "statement",
      "while a < 10 do a = a + 1 end",
      "(statement (whileStatement while (booleanExpression (expression (expression (value a arrayQualifier)) (comparison <) (expression (value (constantValue 10))))) do (statements (statement (assignment a arrayQualifier (assign =) (expression (expression (value a arrayQualifier)) (add +) (expression (value (constantValue 1))))))) end))" },
    { "statement",
      "x[2] = 5",
      "(statement (assignment x (arrayQualifier [ (expression (value (constantValue 2))) ]) (assign =) (expression (value (constantValue 5)))))" },
    { "statement",
      "x = 5",
      "(statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 5)))))" },
    { "statement",
      "x <-- 5",
      "(statement (appendment x <-- (expression (value (constantValue 5)))))" },
    { "statement",
      "obj.method(1, \"a\")",
      "(statement (methodCall obj . method ( (actualParameterList (actualParameter (expression (value (constantValue 1)))) (anotherActualParameter , (actualParameter (expression (value (constantValue \"a\")))) anotherActualParameter)) )))" },
    { "statement",
      "f()",
      "(statement (procedureCall (functionCall (regularFunctionCall f ( )))))" },
    { "statement",
      "f(a, b, c)",
      "(statement (procedureCall (functionCall (regularFunctionCall f ( (actualParameterList (actualParameter (expression (value a arrayQualifier))) (anotherActualParameter , (actualParameter (expression (value b arrayQualifier))) (anotherActualParameter , (actualParameter (expression (value c arrayQualifier))) anotherActualParameter))) )))))" },
    { "statement",
      "Write(x)",
      "(statement (procedureCall (functionCall (builtinFunctionCall (writeFunctionCall Write ( (actualParameterList (actualParameter (expression (value x arrayQualifier))) anotherActualParameter) ))))))" },
    { "statement",
      "SendOSCMessage {\"/x\", 1} {\"/y\", 2} To h : 9000 Synced",
      "(statement (procedureCall (functionCall (builtinFunctionCall (sendOSCMessageFunctionCall SendOSCMessage (oscMessageList (oscMessage { (expression (value (constantValue \"/x\"))) , (expression (value (constantValue 1))) }) (oscMessage { (expression (value (constantValue \"/y\"))) , (expression (value (constantValue 2))) })) (optionalSendOSCTo To (expression (value h arrayQualifier)) : (expression (value (constantValue 9000)))) Synced)))))" },
    { "statement",
      "SendOSCMessage {/a/b}",
      "(statement (procedureCall (functionCall (builtinFunctionCall (sendOSCMessageFunctionCall SendOSCMessage (oscMessageList (oscMessage { (expression (value (constantValue (oscAddressConstant / a / b)))) })))))))" },
    { "statements",
      "x = 1; y = 2 f(x) z <-- 3;",
      "(statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1))))) ; (statement (assignment y arrayQualifier (assign =) (expression (value (constantValue 2))))) (statement (procedureCall (functionCall (regularFunctionCall f ( (actualParameterList (actualParameter (expression (value x arrayQualifier))) anotherActualParameter) ))))) (statement (appendment z <-- (expression (value (constantValue 3))))) ;)" },

    });
}

// Where a script is wrapped in on Activate and a final end, the wrapping itself is valid, so the
// rejection comes from the statement inside or from the number of ends.
TEST (GrammarStatements, RejectsMalformedFunctionsAndStatements)
{
    // Counting ends explains several entries: select a do x = 1 end and while a < 10 do a = a + 1
    // end close only themselves and leave the callback open, while function f() system end has an
    // end with nothing to close. Others break a smaller rule: a parameter needs a type; elsif
    // can't follow else; a select needs at least one case; the clauses of a for are parted by
    // semicolons; z alone and x == 1 aren't statements; an append takes a bare name, so x[1] <-- 2
    // fails though x[2] = 5 is accepted.
    kvtest::expectRejected ({
        "function f end",                                                     // parentheses are required
        "function f(a : integer,) end",
        "function f(a) end",
        "function f() returns integer autotype end",                         // head parts in their order only
        "function f() deprecated \"x\" returns integer end",
        "function f() returns integer result = 1 var r : integer end",      // declaration after a statement
        "function f() system end",
        "function f()",
        "on Activate if a x = 1 end end",                                    // no then
        "on Activate if a then x = 1 end",                                   // if's end, but not the body's
        "on Activate if a then x = 1 else if b then x = 2 end end",         // else if needs its own end
        "on Activate if a then x = 1 elsif b x = 2 end end",
        "on Activate if a then x = 1 else x = 2 elsif b then x = 3 end end",
        "on Activate select a do x = 1 end",
        "on Activate select end end",
        "on Activate select a x = 1 end end",
        "on Activate while a < 10 a = a + 1 end end",                        // no do
        "on Activate while a < 10 do a = a + 1 end",
        "on Activate for i = 0; i < 10; f(i) do end end",                    // clauses must be assignments
        "on Activate for i <-- 0; i < 10; i = i + 1 do end end",
        "on Activate for i = 0, i < 10, i = i + 1 do end end",
        "on Activate x = y z end",
        "on Activate x == 1 end",
        "on Activate x[1] <-- 2 end",
    });
}

// Pins the facts that code walking the tree by accessor, label or child index depends on: which
// nodes exist when their text is absent, which labels point where, and how repeated children pair
// up.
TEST (GrammarStatements, TreeShapesTheCompilerReliesOn)
{
    // The order matters to the indexes below: block 0 is the function and block 1 the callback,
    // whose statements 0 to 3 are the assignment, the if, the for and the select.
    kvtest::ScriptParseHarness h (
        "function f(a : integer, b : string array, var c : double) end "
        "on Activate "
        "  x[2] := 5 "
        "  if a then x = 1 end "
        "  for i = 0; i < 10; i = i + 1 do end "
        "  select a == 1 do x = 1 a == 2 : x = 2 y = 3 end "
        "end");
    // The parser in h owns the whole tree; the raw pointers taken from here on are borrowed from
    // it.
    auto* program = dynamic_cast<BrisaneScriptParser::ProgramContext*> (h.parse ("program"));
    ASSERT_TRUE (h.isClean()) << h.firstError();
    // Fatal, because block (1) on a shorter program would give a null pointer to the chain of
    // calls further down.
    ASSERT_EQ (program->block().size(), 2u);

    // Parameters are right-nested and the chain ends with an empty link.
    auto* params = program->block (0)->functionDeclaration()->internalFunctionDeclaration()->formalParameterList();
    std::vector<std::string> names { params->formalParameter()->Identifier()->getText() };
    auto* next = params->anotherFormalParameter();
    // The first link holds b, the second c, and the third holds no parameter and stops the loop.
    // The walk relies on each filled link having a further one, so next does not become null.
    while (next->formalParameter() != nullptr)
    {
        names.push_back (next->formalParameter()->Identifier()->getText());
        next = next->anotherFormalParameter();
    }
    EXPECT_EQ (names, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_TRUE (next->children.empty());

    auto* statements = program->block (1)->callbackBlock()->callbackFunction()->activateCallback()->callbackBody()->statements();
    // The count shows that the statements, written without semicolons, were split where intended:
    // the 5 ends the first and the if starts the second.
    ASSERT_EQ (statements->statement().size(), 4u);

    // An assignment always has four children; the value is the fourth, labelled rhs.
    auto* assignment = statements->statement (0)->assignment();
    // For x[2] := 5 the children are the name, the arrayQualifier, the assign node and the
    // expression. A plain x = 5 keeps the same positions, since its arrayQualifier is present but
    // empty; without that node the value would move to index 2.
    ASSERT_EQ (assignment->children.size(), 4u);
    EXPECT_EQ (assignment->rhs, assignment->children[3]);
    EXPECT_EQ (assignment->arrayQualifier()->expression()->getText(), "2");
    // Assign() is the token for :=, which the lexer keeps apart from =, so this tells the two
    // spellings of an assignment apart.
    EXPECT_NE (assignment->assign()->Assign(), nullptr);

    // The else part is present even when empty.
    auto* ifStatement = statements->statement (1)->ifStatement();
    ASSERT_NE (ifStatement->elsePart(), nullptr);
    EXPECT_TRUE (ifStatement->elsePart()->children.empty());
    // elsif can repeat, so the accessor returns a list and a missing part shows as an empty list,
    // with no placeholder node as there is for else.
    EXPECT_TRUE (ifStatement->elsifPart().empty());

    // Both clauses are assignment nodes, so it takes the labels, or the order 0 then 1, to tell
    // the start value from the step.
    auto* loop = statements->statement (2)->cForStatement();
    ASSERT_NE (loop->init, nullptr);
    ASSERT_NE (loop->step, nullptr);
    // Whitespace isn't part of the tree, so i = 0 in the script reads back as i=0.
    EXPECT_EQ (loop->init->getText(), "i=0");
    EXPECT_EQ (loop->step->getText(), "i=i+1");
    EXPECT_EQ (loop->init, loop->assignment (0));
    EXPECT_EQ (loop->step, loop->assignment (1));

    // The i-th condition and the i-th statement list belong to the same case.
    auto* select = statements->statement (3)->selectStatement();
    // No separator stands between the cases: after x = 1 the name a could open another statement,
    // and it is the == behind it that shows the start of the second condition.
    ASSERT_EQ (select->booleanExpression().size(), 2u);
    ASSERT_EQ (select->statements().size(), 2u);
    EXPECT_EQ (select->booleanExpression (1)->getText(), "a==2");
    EXPECT_EQ (select->statements (0)->statement().size(), 1u);
    // x = 2 and y = 3 both belong to the second case, which runs until the next condition or the
    // closing end.
    EXPECT_EQ (select->statements (1)->statement().size(), 2u);
    // One case opens with do and the other with a colon, so each of these token lists is shorter
    // than the list of conditions, and their indexes can't be used to find a case.
    EXPECT_EQ (select->Do().size(), 1u);
    EXPECT_EQ (select->Colon().size(), 1u);
}

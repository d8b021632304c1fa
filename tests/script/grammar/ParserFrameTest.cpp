// The parser frame: the prediction network and its caches shared by every
// lexer and parser of the process, the generated visitor and listener
// dispatch, and how syntax errors reach the error listeners.
#include "ScriptParseHarness.h"

#include "script/grammar/BrisaneScriptBaseListener.h"
#include "script/grammar/BrisaneScriptBaseVisitor.h"

#include <gtest/gtest.h>

using AutoGen::BrisaneScriptParser;

namespace
{
// A script that touches most of the grammar, repeated with fresh names.
std::string makeScript (int copies)
{
    std::string text = "Pragma! \"Start System Scope\"\nBuiltin NoteTracker\nPragma! \"Start Global Scope\"\n";
    for (int i = 0; i < copies; ++i)
    {
        const auto n = std::to_string (i);
        // The number makes the declared names differ from copy to copy, as in counter0 and
        // counter1, but the kinds of tokens and their order stay the same. Prediction works on
        // token kinds, so later copies mostly run on states that earlier ones created.
        text += "var counter" + n + " : Integer = " + n + "\n"
                "    p" + n + " (\"Alias\") : Subrange Parameter C1..C5 = 0 Tooltip \"t\"\n"
                "const LIMIT" + n + " : Integer = -" + n + "\n"
                "function helper" + n + "(a : Integer, var b : String array) returns Double\n"
                "    var t : Double\n"
                "    t = a * 2.5 + if b[0] == \"x\" then 1 else 0 end\n"
                "    if t > 10 and not (a in [1 .. 5]) then result = t elsif t < 0 then result = -t else result = 0 end\n"
                "end\n"
                "On NoteEvent(m : NoteMessage) Matching [C1 .. B2], 60, \"Fader\" From kbd" + n + "\n"
                "    select m == 1 do counter" + n + " = counter" + n + " + 1 m == 2 : counter" + n + " <-- 3 end\n"
                "    for i = 0; i < 10; i = i + 1 do obj.send(i, m) end\n"
                "    while counter" + n + " > 0 do counter" + n + " := counter" + n + " - 1 end\n"
                "    SendOSCMessage {/a/b, 1, \"two\"} To \"127.0.0.1\" : 9000\n"
                "end\n";
    }
    return text;
}

// Sums the cached states over the DFAs of all decisions. A rise between two calls means that
// prediction had to work out something new.
size_t countDfaStates (const std::vector<antlr4::dfa::DFA>& dfas)
{
    size_t n = 0;
    for (const auto& dfa : dfas)
        n += dfa.states.size();
    return n;
}

// The pointers lead into the process-wide tables and stay valid after the harness that supplied
// them is gone. The tree is kept as text because its nodes die with the parser.
struct ParseRun
{
    std::string tree;
    const antlr4::atn::ATN* lexerAtn = nullptr;
    const antlr4::atn::ATN* parserAtn = nullptr;
    const std::vector<antlr4::dfa::DFA>* lexerDfas = nullptr;
    const std::vector<antlr4::dfa::DFA>* parserDfas = nullptr;
    // A count frozen at the end of the run. Reading it later through parserDfas would include
    // states added by later parses.
    size_t parserStates = 0;
};

ParseRun parseOnce (const std::string& text)
{
    kvtest::ScriptParseHarness h (text);
    auto* program = h.parse ("program");
    // EXPECT rather than ASSERT, since the fatal macros need a function that returns void.
    EXPECT_TRUE (h.isClean()) << h.firstError();

    ParseRun run;
    run.tree = h.treeText (program);
    run.lexerAtn = &h.lexer.getATN();
    run.parserAtn = &h.parser.getATN();
    // In the ANTLR runtime these simulator members are references, so the address taken is that of
    // the shared vector and not of something inside h.
    run.lexerDfas = &h.lexer.getInterpreter<antlr4::atn::LexerATNSimulator>()->_decisionToDFA;
    run.parserDfas = &h.parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->decisionToDFA;
    run.parserStates = countDfaStates (*run.parserDfas);
    return run;
}
} // namespace

TEST (GrammarFrame, ParsesShareOneNetworkAndKeepTheirPredictions)
{
    const auto script = makeScript (40);

    // The counts are compared with one another and not with fixed numbers, because tests run
    // earlier in this process may have filled the same tables.
    const auto first = parseOnce (script);
    const auto second = parseOnce (script);

    // The same tables serve both parses: nothing was rebuilt.
    EXPECT_EQ (first.lexerAtn, second.lexerAtn);
    EXPECT_EQ (first.parserAtn, second.parserAtn);
    EXPECT_EQ (first.lexerDfas, second.lexerDfas);
    EXPECT_EQ (first.parserDfas, second.parserDfas);
    EXPECT_GT (countDfaStates (*first.lexerDfas), 0u);

    // The first parse left its predictions behind; the second needed no new ones.
    EXPECT_GT (first.parserStates, 0u);
    EXPECT_EQ (second.parserStates, first.parserStates);
    EXPECT_EQ (second.tree, first.tree);

    // A parser that has not parsed anything yet already sees those predictions.
    kvtest::ScriptParseHarness fresh ("");
    // Nothing calls parse on this harness, so a matching count can only come from the shared
    // tables.
    EXPECT_EQ (countDfaStates (fresh.parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->decisionToDFA),
               first.parserStates);
}

TEST (GrammarFrame, SyntaxErrorsReachTheListenersWithPositionAndDisplayNames)
{
    struct Case
    {
        const char* script;
        const char* report;
    };
    // Reports read line:column message, with lines counted from 1 and columns from 0. In the first
    // script 'end' starts after 19 characters, hence 1:19; in the second the input stops after the
    // seven characters of its second line, hence 2:7.
    const Case cases[] = {
        // Literal names where a token has one, symbolic names otherwise.
        { "on Activate x = (1 end",         "1:19 missing ')' at 'end'" },
        { "on Activate\n  x = 1",            "2:7 missing End at '<EOF>'" },
        { "const Max : Integer := 10",      "1:20 mismatched input ':=' expecting '='" },
        { "var x : Integer\n\n  y = 2",      "3:2 extraneous input 'y' expecting {<EOF>, Const, Var, Initialization, On, Pragma, Function, Builtin}" },
        { "on Activate x = a in [1 .. 2 end", "1:29 missing ']' at 'end'" },
    };
    for (const auto& c : cases)
    {
        // A new harness for each case keeps reports from piling up across scripts. Only the first
        // report is compared; what error recovery adds after it is left open.
        kvtest::ScriptParseHarness h (c.script);
        h.parse ("program");
        // front() on an empty vector is undefined, so this check has to be fatal; a failure also
        // ends the whole test and leaves the later cases unrun.
        ASSERT_FALSE (h.parserErrors.reports.empty()) << c.script;
        EXPECT_EQ (h.parserErrors.reports.front(), c.report) << c.script;
    }

    // An unclosed block comment falls apart into operators that no block accepts.
    kvtest::ScriptParseHarness h ("on Activate end\n/* never closed");
    h.parse ("program");
    ASSERT_FALSE (h.parserErrors.reports.empty());
    EXPECT_EQ (h.parserErrors.reports.front().substr (0, 4), "2:0 ");
}

TEST (GrammarFrame, GeneratedVisitorVisitsChildrenByDefault)
{
    // Overrides one rule; every other rule's default visit walks its children.
    struct AssignmentCollector : AutoGen::BrisaneScriptBaseVisitor
    {
        std::vector<std::string> targets;

        antlrcpp::Any visitAssignment (BrisaneScriptParser::AssignmentContext* ctx) override
        {
            // Recording the target before going down gives source order. Identifier() is the bare
            // name, so c[1] = 3 yields c without its subscript.
            targets.push_back (ctx->Identifier()->getText());
            return visitChildren (ctx);
        }
    };

    // The assignments sit in a function body, both branches of an if and a timeline callback, so
    // the default visits of all those rules must pass the walk on.
    kvtest::ScriptParseHarness h ("function f() a = 1 end on Activate if x then b = 2 else c[1] = 3 end end "
                                  "on Timeline 1:1 d = 4 end");
    auto* program = h.parse ("program");
    ASSERT_TRUE (h.isClean()) << h.firstError();

    AssignmentCollector collector;
    program->accept (&collector);
    EXPECT_EQ (collector.targets, (std::vector<std::string> { "a", "b", "c", "d" }));
}

TEST (GrammarFrame, ListenerSeesEveryRuleEnteredAndLeft)
{
    struct RuleCounter : AutoGen::BrisaneScriptBaseListener
    {
        std::map<size_t, int> entered, exited;
        void enterEveryRule (antlr4::ParserRuleContext* ctx) override { ++entered[ctx->getRuleIndex()]; }
        void exitEveryRule (antlr4::ParserRuleContext* ctx) override { ++exited[ctx->getRuleIndex()]; }

        int widgetCallbacks = 0;
        void enterWidgetChangeCallback (BrisaneScriptParser::WidgetChangeCallbackContext*) override { ++widgetCallbacks; }
    };

    kvtest::ScriptParseHarness h (makeScript (2) + "On WidgetValueChanged(v : Double) From K1, K2 end");
    auto* program = h.parse ("program");
    ASSERT_TRUE (h.isClean()) << h.firstError();

    RuleCounter counter;
    antlr4::tree::ParseTreeWalker::DEFAULT.walk (&counter, program);
    // This comparison comes before the lookups below, because operator[] on entered would insert a
    // zero entry for a rule that was not met and make the maps differ.
    EXPECT_EQ (counter.entered, counter.exited);
    EXPECT_EQ (counter.entered[BrisaneScriptParser::RuleProgram], 1);
    EXPECT_EQ (counter.widgetCallbacks, 1);
    EXPECT_EQ (counter.entered[BrisaneScriptParser::RuleFunctionDeclaration], 2);
    // The widget list is its own rule; the rule kept only for numbering is never entered.
    EXPECT_EQ (counter.entered[BrisaneScriptParser::RuleWidgetIdentifierList], 1);
    EXPECT_EQ (counter.entered.count (BrisaneScriptParser::RuleWidgetObjectName), 0u);
}

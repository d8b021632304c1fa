// Parser: how the tree is built as rules are entered and left and tokens are matched:
// every context's first and last token, the leaves and error nodes in their parents,
// and the events a parse listener is given, also while the parser recovers from errors.
#include "ScriptParseHarness.h"
#include "script/grammar/ParseTokenStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Counts what a parse listener is told, and checks that every rule left is a child of
// the rule the parser returns to.
struct CountingListener : antlr4::tree::ParseTreeListener
{
    void enterEveryRule (antlr4::ParserRuleContext*) override   { ++entered; }
    void exitEveryRule (antlr4::ParserRuleContext*) override    { ++left; }
    void visitTerminal (antlr4::tree::TerminalNode* node) override
    {
        ++terminals;
        texts += node->getText() + " ";
    }
    void visitErrorNode (antlr4::tree::ErrorNode* node) override
    {
        ++errorNodes;
        texts += "!" + node->getText() + " ";
    }

    int entered = 0, left = 0, terminals = 0, errorNodes = 0;
    std::string texts;
};

// Walks a tree: every rule context starts at its first leaf's token and stops at its last
// one's (an empty one stops just before it starts; a token the parser made up for a
// missing one is no token of the text), every child knows its parent, and the leaves
// are counted: tokens of the text, error nodes of such tokens, and made-up ones.
struct Leaves
{
    int tokens = 0, errors = 0, madeUp = 0;
};

bool madeUp (antlr4::Token* token)
{
    return token->getTokenIndex() == INVALID_INDEX;
}

void checkTree (antlr4::ParserRuleContext* context, Leaves& leaves)
{
    antlr4::Token* first = nullptr;
    antlr4::Token* last = nullptr;

    std::function<void (antlr4::tree::ParseTree*)> findLeaves = [&] (antlr4::tree::ParseTree* tree)
    {
        if (auto* leaf = dynamic_cast<antlr4::tree::TerminalNode*> (tree))
        {
            if (madeUp (leaf->getSymbol()))
                return;
            if (first == nullptr)
                first = leaf->getSymbol();
            last = leaf->getSymbol();
            return;
        }
        for (auto* child : tree->children)
            findLeaves (child);
    };
    findLeaves (context);

    const auto rule = std::to_string (context->getRuleIndex());
    if (first != nullptr)
    {
        EXPECT_EQ (context->getStart(), first) << "rule " << rule;
        EXPECT_EQ (context->getStop(), last) << "rule " << rule;
    }
    else
    {
        EXPECT_EQ (context->getStop()->getTokenIndex() + 1, context->getStart()->getTokenIndex()) << "rule " << rule;
    }

    for (auto* child : context->children)
    {
        EXPECT_EQ (child->parent, context) << "rule " << rule;
        if (auto* sub = dynamic_cast<antlr4::ParserRuleContext*> (child))
            checkTree (sub, leaves);
        else if (madeUp (dynamic_cast<antlr4::tree::TerminalNode*> (child)->getSymbol()))
            ++leaves.madeUp;
        else if (dynamic_cast<antlr4::tree::ErrorNode*> (child) != nullptr)
            ++leaves.errors;
        else
            ++leaves.tokens;
    }
}
}

TEST (GrammarTree, ContextsLeavesAndListenerEventsOfACleanAndARecoveringParse)
{
    struct Case
    {
        const char* script;
        bool clean;
        const char* listenerTokens;   // what the listener is shown, for a clean parse
        int errorNodes, madeUpNodes;
        const char* inTree;
    };
    const Case cases[] {
        { "var x : Integer = 1 + 2 * 3\nfunction f() returns Integer result = -x end",
          true, "var x : Integer = 1 + 2 * 3 function f ( ) returns Integer result = - x end <EOF> ", 0, 0, nullptr },
        // an empty rule (no array qualifier, no statements)
        { "initialization end", true, "initialization end <EOF> ", 0, 0, nullptr },
        // a stray token the parser drops as an error node and then goes on
        { "var x : Integer = 1 )\nvar y : String", false, nullptr, 1, 0, "1)))))))) ) (block" },
        // a missing token the parser makes up
        { "initialization x = (1 + 2 end", false, nullptr, 0, 1, "2)))) <missing ')'>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        kvtest::ScriptParseHarness harness (c.script);
        CountingListener listener;
        harness.parser.addParseListener (&listener);

        auto* program = harness.parse ("program");
        EXPECT_EQ (harness.isClean(), c.clean) << harness.firstError();
        EXPECT_EQ (program->parent, nullptr);
        EXPECT_EQ (program->getStop()->getType(), antlr4::Token::EOF);   // the rule that matched the end

        Leaves leaves;
        checkTree (program, leaves);

        EXPECT_EQ (listener.entered, listener.left);
        EXPECT_GT (listener.entered, 3);
        // The listener is shown every token matched and every one dropped, not the made-up ones.
        EXPECT_EQ (listener.terminals, leaves.tokens);
        EXPECT_EQ (listener.errorNodes, leaves.errors);
        EXPECT_EQ (leaves.errors, c.errorNodes);
        EXPECT_EQ (leaves.madeUp, c.madeUpNodes);
        if (c.listenerTokens != nullptr)
        {
            EXPECT_EQ (listener.texts, c.listenerTokens);
        }
        if (c.inTree != nullptr)
        {
            EXPECT_NE (harness.treeText (program).find (c.inTree), std::string::npos) << harness.treeText (program);
        }
    }
}

// A parser reads its tokens straight from its own kind of token stream; given another
// stream (of either kind) it reads that one from then on, and a tree made before goes
// when the stream is set.
TEST (GrammarTree, AParserGivenAnotherStreamParsesThatOne)
{
    const std::string first = "var a : Integer\n", second = "var b : String\n";
    antlr4::ANTLRInputStream firstInput (first), secondInput (second), thirdInput (first);
    AutoGen::BrisaneScriptLexer firstLexer (&firstInput), secondLexer (&secondInput), thirdLexer (&thirdInput);
    ParseTokenStream firstTokens (&firstLexer), thirdTokens (&thirdLexer);
    antlr4::CommonTokenStream secondTokens (&secondLexer);
    AutoGen::BrisaneScriptParser parser (&firstTokens);
    parser.useWarmPrediction();

    const auto tree = [] (const std::string& name, const std::string& type)
    {
        return "(program (block (globalDeclarations (declarations var (declaration (identifierList " + name + ") : (type " + type
               + ") optionalArray)))) <EOF>)";
    };

    EXPECT_EQ (parser.program()->toStringTree (&parser), tree ("a", "Integer"));
    parser.setTokenStream (&secondTokens);
    EXPECT_EQ (parser.program()->toStringTree (&parser), tree ("b", "String"));
    parser.setTokenStream (&thirdTokens);
    EXPECT_EQ (parser.program()->toStringTree (&parser), tree ("a", "Integer"));
}

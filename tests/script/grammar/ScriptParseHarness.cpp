/*
 * Runs one text through lexer and parser and reduces the outcome to strings and flags that
 * table-driven tests can compare. The constructor routes both recognizers' errors into lists,
 * parse() looks a rule up by name, runs it and notes whether input was left over, and isClean()
 * and firstError() judge the lists and that note together. Trees come out as LISP-style text or,
 * for expressions, as a grouping with explicit parentheses. The expect functions at the end build
 * a new harness for each input, since reports and stream position carry over within one.
 */
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace kvtest
{
using Parser = AutoGen::BrisaneScriptParser;

// The offending token and the exception are dropped; the position is enough to find the error.
// ANTLR counts lines from 1 and columns from 0, so a report on the very first character starts
// with "1:0 ".
void CollectingErrorListener::syntaxError (antlr4::Recognizer*, antlr4::Token*, size_t line, size_t column,
                                           const std::string& message, std::exception_ptr)
{
    reports.push_back (std::to_string (line) + ":" + std::to_string (column) + " " + message);
}

ScriptParseHarness::ScriptParseHarness (const std::string& text)
    : input (text), lexer (&input), tokenStream (&lexer), parser (&tokenStream)
{
    // The runtime installs a console listener by default. Tokens are fetched lazily, so swapping
    // listeners here still comes before the first character is lexed and no report is missed.
    lexer.removeErrorListeners();
    lexer.addErrorListener (&lexerErrors);
    parser.removeErrorListeners();
    parser.addErrorListener (&parserErrors);
}

// The pointers belong to the token stream and are valid only as long as the harness lives.
std::vector<antlr4::Token*> ScriptParseHarness::tokens()
{
    tokenStream.fill();
    std::vector<antlr4::Token*> result;
    for (auto* t : tokenStream.getTokens())
        if (t->getType() != antlr4::Token::EOF)
            result.push_back (t);
    return result;
}

std::string ScriptParseHarness::tokenNames (bool withText)
{
    std::string out;
    for (auto* t : tokens())
    {
        if (! out.empty())
            out += ' ';
        out += lexer.getVocabulary().getSymbolicName (t->getType());
        if (withText)
            out += "=" + t->getText();
    }
    return out;
}

namespace
{
    using RuleFn = std::function<antlr4::ParserRuleContext* (Parser&)>;

    // Each generated rule method returns its own context type, so the lambdas spell out the common
    // base as return type to fit one function signature. The map is built on the first call and is
    // sorted, which makes parseRuleNames() alphabetical.
    const std::map<std::string, RuleFn>& ruleTable()
    {
        static const std::map<std::string, RuleFn> rules {
            { "program",                  [] (Parser& p) -> antlr4::ParserRuleContext* { return p.program(); } },
            { "block",                    [] (Parser& p) -> antlr4::ParserRuleContext* { return p.block(); } },
            { "statements",               [] (Parser& p) -> antlr4::ParserRuleContext* { return p.statements(); } },
            { "statement",                [] (Parser& p) -> antlr4::ParserRuleContext* { return p.statement(); } },
            { "globalDeclarations",       [] (Parser& p) -> antlr4::ParserRuleContext* { return p.globalDeclarations(); } },
            { "declarations",             [] (Parser& p) -> antlr4::ParserRuleContext* { return p.declarations(); } },
            { "declaration",              [] (Parser& p) -> antlr4::ParserRuleContext* { return p.declaration(); } },
            { "callbackBlock",            [] (Parser& p) -> antlr4::ParserRuleContext* { return p.callbackBlock(); } },
            { "callbackBody",             [] (Parser& p) -> antlr4::ParserRuleContext* { return p.callbackBody(); } },
            { "functionDeclaration",      [] (Parser& p) -> antlr4::ParserRuleContext* { return p.functionDeclaration(); } },
            { "expression",               [] (Parser& p) -> antlr4::ParserRuleContext* { return p.expression(); } },
            { "value",                    [] (Parser& p) -> antlr4::ParserRuleContext* { return p.value(); } },
            { "constantValue",            [] (Parser& p) -> antlr4::ParserRuleContext* { return p.constantValue(); } },
            { "compileTimeConstantValue", [] (Parser& p) -> antlr4::ParserRuleContext* { return p.compileTimeConstantValue(); } },
            { "type",                     [] (Parser& p) -> antlr4::ParserRuleContext* { return p.type(); } },
        };
        return rules;
    }
}

std::vector<std::string> ScriptParseHarness::parseRuleNames()
{
    std::vector<std::string> names;
    for (auto& [name, fn] : ruleTable())
        names.push_back (name);
    return names;
}

antlr4::ParserRuleContext* ScriptParseHarness::parse (const std::string& ruleName)
{
    auto it = ruleTable().find (ruleName);
    if (it == ruleTable().end())
        throw std::invalid_argument ("no such rule in the harness: " + ruleName);

    auto* ctx = it->second (parser);
    // A rule other than the whole program may simply stop where it no longer matches, without any
    // report. Looking at the next token is what exposes such leftover input.
    consumedAll = tokenStream.LA (1) == antlr4::Token::EOF;
    return ctx;
}

std::string ScriptParseHarness::parseToTree (const std::string& ruleName)
{
    auto* ctx = parse (ruleName);
    if (! isClean())
        return "ERROR " + firstError();
    return treeText (ctx);
}

bool ScriptParseHarness::isClean() const
{
    return lexerErrors.reports.empty() && parserErrors.reports.empty() && consumedAll;
}

// Lexer reports win over parser reports even when the parser's error stands earlier in the text.
std::string ScriptParseHarness::firstError() const
{
    if (! lexerErrors.reports.empty())
        return lexerErrors.reports.front();
    if (! parserErrors.reports.empty())
        return parserErrors.reports.front();
    return consumedAll ? std::string() : "trailing input";
}

std::string ScriptParseHarness::treeText (antlr4::tree::ParseTree* tree)
{
    return tree->toStringTree (&parser);
}

std::string ScriptParseHarness::shape (Parser::ExpressionContext* e)
{
    if (e == nullptr)
        return "<null>";

    if (auto* v = e->value())
    {
        // A wrapped expression adds nothing of its own, because an operator inside it already
        // brings its parentheses.
        if (v->nested != nullptr)
            return shape (v->nested);

        if (auto* c = v->conditionalExpression())
            return "(if " + shape (c->condition->expression()) + " then " + shape (c->thenValue)
                   + " else " + shape (c->elseValue) + " end)";

        return v->getText();
    }

    // A prefix operator is the first child, so a minus applied to x gives "(- x)".
    if (e->operand != nullptr)
        return "(" + e->children.front()->getText() + " " + shape (e->operand) + ")";

    // This operator follows its operand and has no right side, so it must be handled before the
    // binary fallback, which prints one.
    if (e->Hashsign() != nullptr)
        return "(" + shape (e->left) + " #)";

    // The bounds are the two expressions of the range child: x with 1 and 5 gives "(x in [1 ..
    // 5])".
    if (e->In() != nullptr)
        return "(" + shape (e->left) + " in [" + shape (e->range()->expression (0)) + " .. "
               + shape (e->range()->expression (1)) + "])";

    // A binary operator: the child between the left and the right operand.
    return "(" + shape (e->left) + " " + e->children[1]->getText() + " " + shape (e->right) + ")";
}

void expectTrees (const std::vector<TreeCase>& cases)
{
    for (const auto& c : cases)
    {
        ScriptParseHarness h (c.text);
        // A row that fails to parse yields "ERROR ..." in place of a tree, so the mismatch shows
        // the parser's message, and the remaining rows still run.
        EXPECT_EQ (h.parseToTree (c.rule), c.tree) << "rule " << c.rule << ", input: " << c.text;
    }
}

void expectRejected (const std::vector<const char*>& scripts)
{
    for (auto* script : scripts)
    {
        ScriptParseHarness h (script);
        h.parse ("program");
        EXPECT_FALSE (h.isClean()) << "accepted: " << script;
    }
}

} // namespace kvtest

// Test harness for the generated KVScript lexer and parser: owns one input
// stream, lexer, token stream and parser over a text (the same chain the
// compile entry builds), collects every lexical and syntax error, and renders
// tokens and parse trees as compact text for table-driven tests.
#pragma once

#include "script/grammar/BrisaneScriptLexer.h"
#include "script/grammar/BrisaneScriptParser.h"

#include <functional>
#include <string>
#include <vector>

namespace kvtest
{

/** Collects the reports of a recognizer instead of printing them. */
class CollectingErrorListener : public antlr4::BaseErrorListener
{
public:
    void syntaxError (antlr4::Recognizer*, antlr4::Token*, size_t line, size_t column,
                      const std::string& message, std::exception_ptr) override;

    /** Each report as "line:column message", in order. */
    std::vector<std::string> reports;
};

/** One lex and parse of a text. Use one harness per text; not copyable. */
class ScriptParseHarness
{
public:
    explicit ScriptParseHarness (const std::string& text);

    /** Every token the lexer produces for the whole text, EOF excluded. */
    std::vector<antlr4::Token*> tokens();

    /** The token types as symbolic names separated by blanks ("Var Identifier Colon Int").
        With text, each name is followed by '=' and the token's text. */
    std::string tokenNames (bool withText = false);

    /** Parses the named rule (see parseRuleNames()) and returns its context. */
    antlr4::ParserRuleContext* parse (const std::string& ruleName);

    /** Parses the named rule and returns its tree as LISP-style text, or
        "ERROR " followed by the first report when the text has a lexical or
        syntax error or is not consumed up to its end. */
    std::string parseToTree (const std::string& ruleName);

    /** True when no error was reported and the last parse consumed every token. */
    bool isClean() const;

    /** The first error report, or "trailing input" when the parse stopped early. */
    std::string firstError() const;

    /** LISP-style text of a subtree of this parser's tree. */
    std::string treeText (antlr4::tree::ParseTree* tree);

    /** Shows how an expression is grouped: every operator application is put in
        parentheses, found through the context's labels (left, operand, right). */
    static std::string shape (AutoGen::BrisaneScriptParser::ExpressionContext* e);

    /** The rule names parse() accepts. */
    static std::vector<std::string> parseRuleNames();

    antlr4::ANTLRInputStream input;
    AutoGen::BrisaneScriptLexer lexer;
    antlr4::CommonTokenStream tokenStream;
    AutoGen::BrisaneScriptParser parser;
    CollectingErrorListener lexerErrors, parserErrors;

private:
    bool consumedAll = true;
};

/** One row of a table-driven parser test: the text parsed as the rule gives the tree. */
struct TreeCase
{
    const char* rule;
    const char* text;
    const char* tree;
};

/** Checks every row of a table, reporting the failing input. */
void expectTrees (const std::vector<TreeCase>& cases);

/** Checks that each whole script is rejected with a lexical or syntax error. */
void expectRejected (const std::vector<const char*>& scripts);

} // namespace kvtest

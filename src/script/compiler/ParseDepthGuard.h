#pragma once

#include "script/grammar/BrisaneScriptParser.h"
#include <juce_core/juce_core.h>
#include <vector>

class ParserErrorListener;

/**
    Keeps a compile within the depth and length its stack and its time can take.
    Scripts come from gig, rackspace, song and scriptlet files that performers pass
    around, so any text may arrive: unbounded, 50,000 nested parentheses would recurse
    the parser, its prediction and every pass over the tree until the stack overflows,
    and a function with 10,000 parameters would keep the parser's prediction busy for
    minutes (it looks across the whole list with a context that deepens at every
    parameter).

    Two checks, each ending the compile with a syntax error at the place it names:
    - checkTokens, before the parse, over the lexer's tokens: brackets nested more than
      maxBracketNesting deep, more than maxUnaryChain unary operators in a row
      ("Expression nested too deeply"); If, While, For and Select nested more than
      maxStatementNesting deep ("Statements nested too deeply"); a function declared
      with more than maxParameters parameters ("Too many parameters in one function"),
      or called with more than maxParameters arguments ("Too many arguments in one call":
      no function can take them, and a long call would keep the prediction busy).
    - as a parse listener (and through the parser's hooks for its left-recursive
      operator rule), while parsing: rules nested more than maxNesting deep ("Expression
      nested too deeply"), a list or operator chain longer than maxChain steps ("Too many
      arguments in one call", "Expression too long"). The token check keeps real input
      far below these; they bound what the token check cannot see.

    Real scripts stay far below every limit. The compile thread's stack is sized for
    the parse limits (KVScriptCompiler::compileThreadStackSize).

    One guard per parser, used on the parsing thread.
*/
class ParseDepthGuard : public antlr4::tree::ParseTreeListener
{
public:
    /** Token limits. */
    static constexpr int maxBracketNesting = 200;
    static constexpr int maxUnaryChain = 200;
    static constexpr int maxStatementNesting = 200;
    static constexpr int maxParameters = 500;

    /** Parse tree limits: rule levels nested, and steps of one list or operator chain. */
    static constexpr int maxNesting = 2000;
    static constexpr int maxChain = 20000;

    explicit ParseDepthGuard (const ParserErrorListener& messages);
    ~ParseDepthGuard() override;

    /** Checks the token limits over every token of the stream (which it fills). */
    void checkTokens (antlr4::BufferedTokenStream& tokens);

    void enterEveryRule (antlr4::ParserRuleContext* context) override;
    void exitEveryRule (antlr4::ParserRuleContext* context) override;
    void visitTerminal (antlr4::tree::TerminalNode*) override      {}
    void visitErrorNode (antlr4::tree::ErrorNode*) override        {}

    /** The parser's left-recursive rule: entered, one more operator step, left. */
    void enterOperatorRule();
    void addOperatorStep (antlr4::ParserRuleContext* context);
    void exitOperatorRule();

private:
    [[noreturn]] void report (const antlr4::Token* token, const juce::String& what);

    const ParserErrorListener& messages;
    std::vector<char> open;             // per open rule: 1 for a list step, 0 for nesting
    std::vector<int> operatorSteps;     // per open left-recursive rule: its steps
    int nesting = 0, chain = 0;
    bool abandoned = false;

    JUCE_DECLARE_NON_COPYABLE (ParseDepthGuard)
};

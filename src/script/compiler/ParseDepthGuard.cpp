#include "script/compiler/ParseDepthGuard.h"
#include "script/compiler/KVSyntaxError.h"
#include "script/compiler/ParserErrorListener.h"

namespace
{
    using P = AutoGen::BrisaneScriptParser;
}

ParseDepthGuard::ParseDepthGuard (const ParserErrorListener& m) : messages (m)
{
    open.reserve (256);
}

ParseDepthGuard::~ParseDepthGuard() = default;

//==============================================================================
void ParseDepthGuard::checkTokens (antlr4::BufferedTokenStream& stream)
{
    stream.fill();

    // Per open bracket: what it holds, and the commas seen in it.
    enum class Holds { other, parameters, arguments };
    struct Bracket { Holds holds; int commas; };
    std::vector<Bracket> brackets;
    brackets.reserve (64);

    // If, While, For and Select open a level that an End closes; callbacks and functions
    // do not nest, and their own End comes when no statement is open.
    int statementDepth = 0, unaryRun = 0;
    bool functionName = false, callName = false;

    for (auto* token : stream.getTokens())
    {
        if (token->getChannel() != antlr4::Token::DEFAULT_CHANNEL)
            continue;

        const auto type = token->getType();

        // Runs of unary operators nest: "- - - 1" is three levels.
        unaryRun = (type == P::Minus || type == P::Not) ? unaryRun + 1 : 0;

        if (unaryRun > maxUnaryChain)
            report (token, "Expression nested too deeply");

        if (type == P::LeftParen || type == P::LeftSquare || type == P::LeftBrace)
        {
            auto holds = Holds::other;

            if (type == P::LeftParen && functionName)
                holds = Holds::parameters;
            else if (type == P::LeftParen && callName)
                holds = Holds::arguments;

            brackets.push_back ({ holds, 0 });

            if ((int) brackets.size() > maxBracketNesting)
                report (token, "Expression nested too deeply");
        }
        else if (type == P::RightParen || type == P::RightSquare || type == P::RightBrace)
        {
            if (! brackets.empty())
                brackets.pop_back();
        }
        else if (type == P::Comma)
        {
            // No function takes more than maxParameters, so no call needs more arguments;
            // a longer list is refused here, before the parser's prediction, which looks
            // along the whole rest of a call's list at every argument, can take minutes.
            if (! brackets.empty() && brackets.back().holds != Holds::other && ++brackets.back().commas >= maxParameters)
                report (token, brackets.back().holds == Holds::parameters ? "Too many parameters in one function"
                                                                          : "Too many arguments in one call");
        }
        else if (type == P::If || type == P::While || type == P::For || type == P::Select)
        {
            if (++statementDepth > maxStatementNesting)
                report (token, "Statements nested too deeply");
        }
        else if (type == P::End)
        {
            statementDepth = juce::jmax (0, statementDepth - 1);
        }
        else if (type == P::Function || type == P::Initialization || type == P::On)
        {
            statementDepth = 0;
        }

        // "Function name (" opens a parameter list; any other "name (" a call's arguments.
        const bool declaring = type == P::Function || (functionName && type == P::Identifier);
        callName = ! declaring && (type == P::Identifier || type == P::Write);
        functionName = declaring;
    }
}

//==============================================================================
void ParseDepthGuard::enterEveryRule (antlr4::ParserRuleContext* context)
{
    if (abandoned)
        return;

    const auto rule = context->getRuleIndex();
    const bool isListStep = rule == P::RuleAnotherActualParameter || rule == P::RuleAnotherFormalParameter;

    open.push_back (isListStep ? 1 : 0);

    if (isListStep)
    {
        if (++chain > maxChain)
            report (context->getStart(), rule == P::RuleAnotherActualParameter ? "Too many arguments in one call"
                                                                                : "Too many parameters in one function");
    }
    else if (++nesting > maxNesting)
    {
        report (context->getStart(), "Expression nested too deeply");
    }
}

void ParseDepthGuard::exitEveryRule (antlr4::ParserRuleContext*)
{
    if (abandoned || open.empty())
        return;

    if (open.back() != 0)
        --chain;
    else
        --nesting;

    open.pop_back();
}

void ParseDepthGuard::enterOperatorRule()
{
    if (! abandoned)
        operatorSteps.push_back (0);
}

void ParseDepthGuard::addOperatorStep (antlr4::ParserRuleContext* context)
{
    if (abandoned || operatorSteps.empty())
        return;

    ++operatorSteps.back();

    if (++chain > maxChain)
        report (context->getStart(), "Expression too long");
}

void ParseDepthGuard::exitOperatorRule()
{
    if (abandoned || operatorSteps.empty())
        return;

    chain -= operatorSteps.back();
    operatorSteps.pop_back();
}

void ParseDepthGuard::report (const antlr4::Token* token, const juce::String& what)
{
    // The parse is abandoned: the rules that unwind report their exits to nobody.
    abandoned = true;

    const int line = token != nullptr ? (int) token->getLine() : 0;
    const int column = token != nullptr ? (int) token->getCharPositionInLine() : 0;

    throw KVSyntaxError (messages.makeLimitMessage (line, column, what), messages.toScriptLine (line), column);
}

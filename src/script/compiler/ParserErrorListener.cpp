/*
 * Error texts are built here from ANTLR positions and leave by exception. syntaxError hands its
 * arguments to makeMessage, which starts with the location from makeLocation; makeLimitMessage
 * shares that location. Token lines count from the start of the prelude, so the mapping is right
 * only while preludeLines equals the line ends of the text really put before the script. The three
 * prediction reports just print a line and let the parse go on.
 */
#include "script/compiler/ParserErrorListener.h"
#include "script/compiler/KVSyntaxError.h"
#include "script/compiler/SourceFileManager.h"
#include "script/vm/ScriptRuntimeLog.h"

ParserErrorListener::ParserErrorListener (const juce::String& messagePrefix, const SourceFileManager* files, int preludeLineCount)
    : prefix (messagePrefix), sourceFiles (files), preludeLines (preludeLineCount)
{
}

ParserErrorListener::~ParserErrorListener() = default;

juce::String ParserErrorListener::makeLocation (int tokenLine, int column) const
{
    const int line = tokenLine - preludeLines;

    juce::String sourceName;
    // Without a manager these defaults stand: an empty source name and the plain script line.
    int sourceLine = line - 1;

    if (sourceFiles != nullptr)
        sourceFiles->getLineOrigin (line - 1, sourceName, sourceLine);

    // Origin lines and ANTLR columns both count from 0, hence the + 1 on each.
    return prefix + " - Syntax Error in \"" + sourceName + "\": Line " + juce::String (sourceLine + 1)
         + ", Col " + juce::String (column + 1) + ": ";
}

juce::String ParserErrorListener::makeMessage (int tokenLine, int column, const juce::String& runtimeMessage,
                                               const juce::String& offendingText, bool hasOffendingToken) const
{
    auto text = makeLocation (tokenLine, column) + "Unexpected or unrecognized token: "
              + (hasOffendingToken ? "'" + offendingText + "'" : juce::String()) + "\n";

    if (runtimeMessage.isNotEmpty())
        text << runtimeMessage.substring (0, 1).toUpperCase() << runtimeMessage.substring (1);

    if (tokenLine - preludeLines <= 0)
        text << "\n   Internal compilation issue: Please report this error to Korvane support! ";

    return text;
}

juce::String ParserErrorListener::makeLimitMessage (int tokenLine, int column, const juce::String& description) const
{
    return makeLocation (tokenLine, column) + description;
}

void ParserErrorListener::syntaxError (antlr4::Recognizer*, antlr4::Token* offendingSymbol, size_t line,
                                       size_t charPositionInLine, const std::string& msg, std::exception_ptr)
{
    const int tokenLine = (int) line;
    const int column = (int) charPositionInLine;
    // ANTLR's lexer reports errors without a token, so the symbol may be null here.
    const auto offendingText = offendingSymbol != nullptr ? juce::String::fromUTF8 (offendingSymbol->getText().c_str())
                                                          : juce::String();

    const auto text = makeMessage (tokenLine, column, juce::String::fromUTF8 (msg.c_str()), offendingText, offendingSymbol != nullptr);
    // Counted before the throw, since nothing after it runs.
    ++errorCount;
    // The exception's line is the one in the expanded script and its column is 0-based; only the
    // text carries the line within the include file.
    throw KVSyntaxError (text, tokenLine - preludeLines, column);
}

void ParserErrorListener::reportAmbiguity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, bool,
                                           const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*)
{
    ScriptRuntimeLog::writeToStandardOutput ("reportAmbiguity\n");
}

void ParserErrorListener::reportAttemptingFullContext (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t,
                                                       const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*)
{
    ScriptRuntimeLog::writeToStandardOutput ("reportAttemptingFullContext\n");
}

void ParserErrorListener::reportContextSensitivity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, size_t,
                                                    antlr4::atn::ATNConfigSet*)
{
    ScriptRuntimeLog::writeToStandardOutput ("reportContextSensitivity\n");
}

#pragma once

#include "script/grammar/BrisaneScriptParser.h"
#include <juce_core/juce_core.h>

class SourceFileManager;

/**
    The error listener of a KVScript compile, attached to both the lexer and the parser.
    The first input they cannot accept ends the compile: the listener throws
    KVSyntaxError with the owner's message prefix, the source name, line and column
    (mapped through the owner's source file manager, the prelude's lines not counted),
    the offending token and the recognizer's message.

    One listener per compile, used on the compiling thread.
*/
class ParserErrorListener : public antlr4::ANTLRErrorListener
{
public:
    /** messagePrefix begins every report (the owner's name and kind); sourceFiles maps
        lines to their sources; preludeLineCount is the number of line ends before the
        user's script. */
    ParserErrorListener (const juce::String& messagePrefix, const SourceFileManager* sourceFiles, int preludeLineCount);
    ~ParserErrorListener() override;

    /** Throws KVSyntaxError; never returns. */
    void syntaxError (antlr4::Recognizer* recognizer, antlr4::Token* offendingSymbol, size_t line,
                      size_t charPositionInLine, const std::string& msg, std::exception_ptr e) override;

    void reportAmbiguity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, bool,
                          const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*) override;
    void reportAttemptingFullContext (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t,
                                      const antlrcpp::BitSet&, antlr4::atn::ATNConfigSet*) override;
    void reportContextSensitivity (antlr4::Parser*, const antlr4::dfa::DFA&, size_t, size_t, size_t,
                                   antlr4::atn::ATNConfigSet*) override;

    /** The number of syntax errors reported. */
    int getErrorCount() const noexcept      { return errorCount; }

    /** Builds the text of a syntax error report (also used by the two-stage parse to
        report the error of its second stage). */
    juce::String makeMessage (int tokenLine, int column, const juce::String& runtimeMessage,
                              const juce::String& offendingText, bool hasOffendingToken) const;

    /** The text of a syntax error that is no unexpected token but a limit the input
        passed (nesting depth, list length): the same location as makeMessage, then the
        description. */
    juce::String makeLimitMessage (int tokenLine, int column, const juce::String& description) const;

    /** The line of the user's script that a line of the parsed text is. */
    int toScriptLine (int tokenLine) const noexcept     { return tokenLine - preludeLines; }

private:
    juce::String makeLocation (int tokenLine, int column) const;

    juce::String prefix;
    const SourceFileManager* sourceFiles;
    int preludeLines;
    int errorCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParserErrorListener)
};

#pragma once

#include "script/compiler/KVScriptException.h"
#include <juce_core/juce_core.h>
#include <string>

/**
    A compile error of a KVScript: the finished message shown to the user (owner
    prefix, source name, line and column, and the error's text) with the line and
    column of the offending token. The first error ends a compile; the owner's compile
    routine turns it into the compile result.

    KVSemanticError comes from the code generator, KVSyntaxError from the lexer and
    parser. Both are thrown by value and caught by reference.
*/
class KVScriptLanguageException : public KVScriptException
{
public:
    KVScriptLanguageException (const juce::String& messageText, int lineNumber, int columnNumber)
        : text (messageText.toStdString()), line (lineNumber), column (columnNumber)
    {
    }

    /** The whole message text (UTF-8). */
    const char* what() const noexcept override      { return text.c_str(); }

    /** The line of the offending token, counted from the start of the user's script. */
    int getLine() const noexcept                    { return line; }

    /** The 0-based column of the offending token. */
    int getColumn() const noexcept                  { return column; }

private:
    std::string text;
    int line, column;
};

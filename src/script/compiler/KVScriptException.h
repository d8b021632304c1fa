#pragma once

#include <exception>

/*
    The exceptions of the KVScript compiler that carry no text of their own.

    KVScriptException is the base of every script-language exception (the language
    errors with their text, line and column are KVScriptLanguageException).
    TypesNotCompatibleException is raised by the binary-operator emitter when no
    instruction fits the operand types; the code generator turns it into a semantic
    error at once.
*/
class KVScriptException : public std::exception
{
public:
    const char* what() const noexcept override      { return "Unhandled exception - ooops\n"; }
};

/** A failure while compiling that is not a language error. */
class CompileTimeException : public KVScriptException
{
public:
    const char* what() const noexcept override      { return "Unhandled compile time exception\n"; }
};

/** No instruction of the operator exists for these operand types. */
class TypesNotCompatibleException : public CompileTimeException
{
public:
    const char* what() const noexcept override      { return "Operator cannot be applied to these types\n"; }
};

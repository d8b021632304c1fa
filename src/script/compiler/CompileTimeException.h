#pragma once

#include "script/compiler/KVScriptException.h"

/** A failure while compiling that is not a language error. */
class CompileTimeException : public KVScriptException
{
public:
    const char* what() const noexcept override      { return "Unhandled compile time exception\n"; }
};

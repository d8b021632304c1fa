#pragma once

#include "script/compiler/CompileTimeException.h"

/** No instruction of a binary operator exists for its operand types. The code
    generator turns it into a semantic error at once. */
class TypesNotCompatibleException : public CompileTimeException
{
public:
    const char* what() const noexcept override      { return "Operator cannot be applied to these types\n"; }
};

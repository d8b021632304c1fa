#pragma once

#include "script/compiler/KVScriptLanguageException.h"

/** A name or type error found by the code generator. */
class KVSemanticError : public KVScriptLanguageException
{
public:
    using KVScriptLanguageException::KVScriptLanguageException;
};

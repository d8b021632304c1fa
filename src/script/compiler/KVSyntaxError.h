#pragma once

#include "script/compiler/KVScriptLanguageException.h"

/** Input that the lexer or the parser cannot accept. */
class KVSyntaxError : public KVScriptLanguageException
{
public:
    using KVScriptLanguageException::KVScriptLanguageException;
};

#pragma once

#include <exception>

/**
    The base of the script language's exceptions. The compiler throws only its
    subclasses: the language errors (KVScriptLanguageException) and
    TypesNotCompatibleException.
*/
class KVScriptException : public std::exception
{
public:
    const char* what() const noexcept override      { return "Unhandled exception - ooops\n"; }
};

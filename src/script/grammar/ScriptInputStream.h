#pragma once

#include "antlr4-runtime.h"

#include <string>

/**
    The characters of a script as the lexers read them: the runtime's ANTLRInputStream,
    except that a text of plain ASCII (nearly every script) is widened character by
    character instead of going through the runtime's general UTF-8 decoder; any other
    text is decoded by the runtime as before (byte order mark, errors and all).
*/
class ScriptInputStream : public antlr4::ANTLRInputStream
{
public:
    explicit ScriptInputStream (const std::string& text);

    using antlr4::ANTLRInputStream::load;
    void load (const std::string& text) override;
};

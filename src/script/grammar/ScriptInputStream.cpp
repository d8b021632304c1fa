#include "script/grammar/ScriptInputStream.h"

#include <algorithm>

ScriptInputStream::ScriptInputStream (const std::string& text)
{
    // The base class's constructor loads without calling the override.
    ScriptInputStream::load (text);
}

void ScriptInputStream::load (const std::string& text)
{
    const bool ascii = std::all_of (text.begin(), text.end(), [] (char c) { return (static_cast<unsigned char> (c) & 0x80) == 0; });

    if (! ascii)
    {
        ANTLRInputStream::load (text);
        return;
    }

    _data.assign (text.begin(), text.end());
    p = 0;
}

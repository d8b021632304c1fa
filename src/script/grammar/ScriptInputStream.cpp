#include "script/grammar/ScriptInputStream.h"

#include <cstdint>
#include <cstring>

namespace
{
    // Whether no byte has its top bit set, eight bytes at a time.
    bool isAscii (const std::string& text) noexcept
    {
        const auto* bytes = text.data();
        const auto size = text.size();
        std::uint64_t seen = 0;
        size_t i = 0;

        for (; i + 8 <= size; i += 8)
        {
            std::uint64_t word;
            std::memcpy (&word, bytes + i, sizeof word);
            seen |= word;
        }

        for (; i < size; ++i)
            seen |= (unsigned char) bytes[i];

        return (seen & 0x8080808080808080ull) == 0;
    }
}

ScriptInputStream::ScriptInputStream (const std::string& text)
{
    // The base class's constructor loads without calling the override.
    ScriptInputStream::load (text);
}

void ScriptInputStream::load (const std::string& text)
{
    if (! isAscii (text))
    {
        ANTLRInputStream::load (text);
        return;
    }

    _data.resize (text.size());

    for (size_t i = 0; i < text.size(); ++i)
        _data[i] = (unsigned char) text[i];

    p = 0;
}

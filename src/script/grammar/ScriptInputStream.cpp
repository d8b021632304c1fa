/*
 * Turns a script's bytes into the 32-bit characters the lexers read. A scan of the whole text
 * picks the path: pure ASCII is widened straight into the base class's buffer, while a single byte
 * of 0x80 or above sends the entire text to the runtime's decoder.
 */
#include "script/grammar/ScriptInputStream.h"

#include <cstdint>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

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

        // These bytes land in the low byte of seen, which the mask covers too; an empty text
        // counts as ASCII.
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

    const auto size = text.size();
    const auto* from = reinterpret_cast<const unsigned char*> (text.data());
    _data.resize (size);
    auto* to = _data.data();
    size_t i = 0;

#if defined (__SSE2__)
    // Sixteen characters at a time, each byte widened with zeros.
    const auto zero = _mm_setzero_si128();

    // Each pass makes four stores of four characters, in text order; for 20 bytes it runs once and
    // the loop after it widens the last 4.
    for (; i + 16 <= size; i += 16)
    {
        const auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + i));
        const auto low = _mm_unpacklo_epi8 (bytes, zero);
        const auto high = _mm_unpackhi_epi8 (bytes, zero);
        auto* out = reinterpret_cast<__m128i*> (to + i);
        _mm_storeu_si128 (out, _mm_unpacklo_epi16 (low, zero));
        _mm_storeu_si128 (out + 1, _mm_unpackhi_epi16 (low, zero));
        _mm_storeu_si128 (out + 2, _mm_unpacklo_epi16 (high, zero));
        _mm_storeu_si128 (out + 3, _mm_unpackhi_epi16 (high, zero));
    }
#endif

    for (; i < size; ++i)
        to[i] = from[i];

    // Reading starts at the first character again, also after a second load.
    p = 0;
}

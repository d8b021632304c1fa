#include "base/StrictUtf8.h"

bool StrictUtf8::isValid (const char* bytes, size_t numBytes) noexcept
{
    if (bytes == nullptr)
        return numBytes == 0;

    const auto* s = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;

    while (i < numBytes)
    {
        const unsigned char lead = s[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte gives the length and the range the first continuation byte
        // may take: that range is what rules out overlong forms (E0, F0), surrogates
        // (ED) and code points above U+10FFFF (F4).
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
        else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec)  length = 3;
        else if (lead == 0xed)                  { length = 3; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef)  length = 3;
        else if (lead == 0xf0)                  { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
        else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
        else                                    return false;   // 80..C1 and F5..FF never lead

        if (numBytes - i < length)
            return false;

        if (s[i + 1] < low || s[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

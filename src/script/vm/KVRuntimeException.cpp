#include "script/vm/KVRuntimeException.h"

size_t copyUTF8Truncated (char* dest, size_t maxBytes, const char* utf8) noexcept
{
    if (maxBytes == 0)
        return 0;

    size_t length = utf8 != nullptr ? std::strlen (utf8) : 0;

    if (length > maxBytes - 1)
    {
        length = maxBytes - 1;

        // Step back over continuation bytes to the start of the cut character, and
        // drop that character when its bytes do not all fit.
        size_t start = length;

        while (start > 0 && (static_cast<unsigned char> (utf8[start]) & 0xC0) == 0x80)
            --start;

        length = start;
    }

    std::memcpy (dest, utf8, length);
    dest[length] = 0;
    return length;
}

KVRuntimeException::MessageBuffer::MessageBuffer (const juce::String& message) noexcept
{
    copyUTF8Truncated (text, capacity, message.toRawUTF8());
}

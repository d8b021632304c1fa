#include "osc/OSCPacketDecoder.h"

#include "base/StrictUtf8.h"

#include <cstring>
#include <limits>

namespace
{
constexpr char bundleTag[8] = { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0 };

juce::uint32 readBigEndian32 (const char* p) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | (juce::uint32) b[3];
}

/** Bytes of the element the reader walks through; every read is checked against its end. */
struct Reader
{
    const char* data;
    size_t size;
    size_t pos = 0;

    size_t remaining() const noexcept   { return size - pos; }

    /** An OSC string at the current position: terminated inside the element, padded
        with zeros to a multiple of four, strict UTF-8. */
    bool readString (const char*& text, size_t& length) noexcept
    {
        if (pos >= size)
            return false;

        const auto* start = data + pos;
        const auto* terminator = static_cast<const char*> (std::memchr (start, 0, size - pos));
        if (terminator == nullptr)
            return false;

        length = (size_t) (terminator - start);
        const size_t padded = (length + 4) & ~(size_t) 3;
        if (padded > size - pos)
            return false;

        for (size_t i = length + 1; i < padded; ++i)
            if (start[i] != 0)
                return false;

        if (! StrictUtf8::isValid (start, length))
            return false;

        text = start;
        pos += padded;
        return true;
    }

    bool readWord (juce::uint32& word) noexcept
    {
        if (remaining() < 4)
            return false;
        word = readBigEndian32 (data + pos);
        pos += 4;
        return true;
    }

    /** A blob: its length, the bytes, zeros up to a multiple of four. */
    bool readBlob (const char*& bytes, size_t& length) noexcept
    {
        juce::uint32 word = 0;
        if (! readWord (word) || (juce::int32) word < 0)
            return false;

        length = (size_t) word;
        if (length > remaining())
            return false;
        const size_t padded = (length + 3) & ~(size_t) 3;
        if (padded > remaining())
            return false;

        bytes = data + pos;
        for (size_t i = length; i < padded; ++i)
            if (bytes[i] != 0)
                return false;

        pos += padded;
        return true;
    }
};
} // namespace

int OSCPacketDecoder::decode (const void* data, size_t size, std::vector<juce::OSCMessage>& out)
{
    if (data == nullptr || size == 0)
        return 0;

    // No datagram comes near this; the lengths below are handed to JUCE as int.
    if (size > (size_t) std::numeric_limits<int>::max())
        return 1;

    Walk walk;
    if (! decodeElement (static_cast<const char*> (data), size, walk, 0))
        return walk.dropped + (int) walk.messages.size() + 1;

    for (auto& m : walk.messages)
        out.push_back (std::move (m));
    return walk.dropped;
}

bool OSCPacketDecoder::decodeElement (const char* data, size_t size, Walk& walk, int depth)
{
    if (size >= 16 && std::memcmp (data, bundleTag, sizeof (bundleTag)) == 0)
    {
        if (depth >= maxBundleDepth)
        {
            ++walk.dropped;
            return true;
        }

        size_t pos = 16;   // the tag and the time tag

        while (pos < size)
        {
            if (size - pos < 4)
                return false;

            const auto length = (size_t) readBigEndian32 (data + pos);
            pos += 4;

            if (length == 0 || length > size - pos || length % 4 != 0)
                return false;

            if (! decodeElement (data + pos, length, walk, depth + 1))
                return false;
            pos += length;
        }
        return true;
    }

    return decodeMessage (data, size, walk);
}

bool OSCPacketDecoder::decodeMessage (const char* data, size_t size, Walk& walk)
{
    if (size < 4 || data[0] != '/' || size % 4 != 0)
        return false;

    Reader reader { data, size };
    const char* address = nullptr;
    const char* types = nullptr;
    size_t addressLength = 0, typesLength = 0;

    // A message without its type tags (allowed by the oldest senders) is refused as
    // malformed, as before: every sender this program is used with writes them.
    if (! reader.readString (address, addressLength) || ! reader.readString (types, typesLength)
         || typesLength == 0 || types[0] != ',')
        return false;

    struct Argument
    {
        char type;
        juce::uint32 word;
        const char* bytes;
        size_t length;
    };

    // The arguments are checked first, all of them, before anything is built.
    std::vector<Argument> arguments;
    arguments.reserve (typesLength - 1);
    bool usable = true;

    for (size_t i = 1; i < typesLength && usable; ++i)
    {
        Argument a { types[i], 0, nullptr, 0 };
        switch (a.type)
        {
            case 'i':
            case 'f':
                if (! reader.readWord (a.word))
                    return false;
                break;
            case 's':
                if (! reader.readString (a.bytes, a.length))
                    return false;
                break;
            case 'b':
                if (! reader.readBlob (a.bytes, a.length))
                    return false;
                break;
            default:
                // A kind the commands never read: the message is dropped and the rest
                // of its bytes are not looked at.
                usable = false;
                break;
        }
        arguments.push_back (a);
    }

    if (usable && reader.remaining() != 0)
        return false;

    if (! usable)
    {
        ++walk.dropped;
        return true;
    }

    try
    {
        juce::OSCMessage decoded { juce::OSCAddressPattern (juce::String::fromUTF8 (address, (int) addressLength)) };

        for (const auto& a : arguments)
        {
            switch (a.type)
            {
                case 'i': decoded.addInt32 ((juce::int32) a.word); break;
                case 'f':
                {
                    float value = 0.0f;
                    std::memcpy (&value, &a.word, sizeof (value));
                    decoded.addFloat32 (value);
                    break;
                }
                case 's': decoded.addString (juce::String::fromUTF8 (a.bytes, (int) a.length)); break;
                case 'b': decoded.addBlob (juce::MemoryBlock (a.bytes, a.length)); break;
                default:  break;
            }
        }

        walk.messages.push_back (std::move (decoded));
    }
    catch (const juce::OSCFormatError&)
    {
        // Well-formed, but no address JUCE takes (a space, a '#', a character outside
        // printable ASCII): this message alone is dropped.
        ++walk.dropped;
    }

    return true;
}

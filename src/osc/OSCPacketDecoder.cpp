#include "osc/OSCPacketDecoder.h"

#include <lo/lo.h>

#include <cstring>

namespace
{
constexpr char bundleTag[8] = { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0 };

juce::uint32 readBigEndian32 (const char* p) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | (juce::uint32) b[3];
}
} // namespace

int OSCPacketDecoder::decode (const void* data, size_t size, std::vector<juce::OSCMessage>& out)
{
    if (data == nullptr || size == 0)
        return 0;
    return decodeElement (static_cast<const char*> (data), size, out, 0);
}

int OSCPacketDecoder::decodeElement (const char* data, size_t size, std::vector<juce::OSCMessage>& out, int depth)
{
    if (size >= 16 && std::memcmp (data, bundleTag, sizeof (bundleTag)) == 0)
    {
        if (depth >= maxBundleDepth)
            return 1;

        int dropped = 0;
        size_t pos = 16;   // the tag and the time tag

        while (pos < size)
        {
            if (size - pos < 4)
                return dropped + 1;

            const auto length = (size_t) readBigEndian32 (data + pos);
            pos += 4;

            if (length == 0 || length > size - pos || length % 4 != 0)
                return dropped + 1;

            dropped += decodeElement (data + pos, length, out, depth + 1);
            pos += length;
        }
        return dropped;
    }

    return decodeMessage (data, size, out) ? 0 : 1;
}

bool OSCPacketDecoder::decodeMessage (const char* data, size_t size, std::vector<juce::OSCMessage>& out)
{
    if (size < 4 || data[0] != '/' || size % 4 != 0)
        return false;

    int result = 0;
    lo_message message = lo_message_deserialise (const_cast<char*> (data), size, &result);
    if (message == nullptr)
        return false;

    bool ok = true;
    try
    {
        const char* path = lo_get_path (const_cast<char*> (data), (ssize_t) size);
        if (path == nullptr)
            throw juce::OSCFormatError ("no address");

        juce::OSCMessage decoded { juce::OSCAddressPattern (juce::String::fromUTF8 (path)) };

        const char* types = lo_message_get_types (message);
        lo_arg** argv = lo_message_get_argv (message);
        const int argc = lo_message_get_argc (message);

        // The arguments sit 4-byte aligned in the datagram, but the argument union
        // wants 8: numbers are copied out, never read through the union.
        auto copied = [] (const lo_arg* at, auto value)
        {
            std::memcpy (&value, at, sizeof (value));
            return value;
        };

        for (int i = 0; ok && i < argc; ++i)
        {
            switch (types[i])
            {
                case LO_INT32:   decoded.addInt32 (copied (argv[i], (juce::int32) 0)); break;
                case LO_FLOAT:   decoded.addFloat32 (copied (argv[i], 0.0f)); break;
                case LO_STRING:  decoded.addString (juce::String::fromUTF8 (reinterpret_cast<const char*> (argv[i]))); break;
                case LO_BLOB:
                {
                    const auto blobSize = (size_t) lo_blob_datasize ((lo_blob) argv[i]);
                    juce::MemoryBlock blob (lo_blob_dataptr ((lo_blob) argv[i]), blobSize);
                    decoded.addBlob (std::move (blob));
                    break;
                }
                default:         ok = false; break;
            }
        }

        if (ok)
            out.push_back (std::move (decoded));
    }
    catch (const juce::OSCFormatError&)
    {
        ok = false;
    }

    lo_message_free (message);
    return ok;
}

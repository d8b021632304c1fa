#include "engine/StateCompression.h"

#include <zlib.h>

juce::MemoryBlock deflateState (const juce::MemoryBlock& bytes)
{
    z_stream stream {};

    if (deflateInit2 (&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};

    juce::MemoryBlock out (deflateBound (&stream, (uLong) bytes.getSize()));
    stream.next_in = static_cast<Bytef*> (const_cast<void*> (bytes.getData()));
    stream.avail_in = (uInt) bytes.getSize();
    stream.next_out = static_cast<Bytef*> (out.getData());
    stream.avail_out = (uInt) out.getSize();

    const int status = deflate (&stream, Z_FINISH);
    const auto written = (size_t) stream.total_out;
    deflateEnd (&stream);

    if (status != Z_STREAM_END)
        return {};

    out.setSize (written);
    return out;
}

bool inflateState (const juce::MemoryBlock& compressed, juce::MemoryBlock& result)
{
    result.reset();
    z_stream stream {};

    if (inflateInit2 (&stream, 15) != Z_OK)
        return false;

    stream.next_in = static_cast<Bytef*> (const_cast<void*> (compressed.getData()));
    stream.avail_in = (uInt) compressed.getSize();

    juce::MemoryOutputStream out;
    unsigned char buffer[16384];
    int status = Z_OK;

    while (status == Z_OK)
    {
        stream.next_out = buffer;
        stream.avail_out = sizeof (buffer);
        status = inflate (&stream, Z_NO_FLUSH);

        if (status != Z_OK && status != Z_STREAM_END)
            break;

        out.write (buffer, sizeof (buffer) - stream.avail_out);

        if (out.getDataSize() > maxInflatedStateSize)
        {
            status = Z_MEM_ERROR;
            break;
        }

        // No progress with input left means the stream is cut short.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
        {
            status = Z_BUF_ERROR;
            break;
        }
    }

    inflateEnd (&stream);

    if (status != Z_STREAM_END)
        return false;

    result = out.getMemoryBlock();
    return true;
}

/*
 * Packs plug-in states into zlib streams and unpacks stored ones under a size limit. Reading goes
 * from text through decodeStateText to bytes, and from there through inflateState when the bytes
 * carry the header that deflateState produces. The limit is applied at both stages, first to the
 * size the text claims and then to the output as it grows, so a small stream cannot expand without
 * bound.
 */
#include "engine/StateCompression.h"

#include "base/OptionKeys.h"
#include "base/OptionReads.h"

#include <zlib.h>

juce::MemoryBlock deflateState (const juce::MemoryBlock& bytes)
{
    z_stream stream {};

    // Level 9 with window bits 15 makes the stream begin with 0x78 0xDA, the pair
    // decodeStoredState looks for. Level 6, for example, would begin with 0x78 0x9C and be handed
    // on as if it were not compressed.
    if (deflateInit2 (&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};

    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete;
    // any status but Z_STREAM_END is a failure.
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

size_t maxStateSizeFor (const juce::PropertySet& options)
{
    // At least 1 MB, at most 2 GB, whatever the options file says.
    const int megabytes = juce::jlimit (1, 2047, OptionKeys::readInt (options, OptionKeys::maxPluginStateMB));
    // An option of 0 becomes 1 and gives 1048576 bytes; 5000 becomes 2047 and gives 2146435072.
    return (size_t) megabytes << 20;
}

size_t defaultMaxStateSize()
{
    return maxStateSizeFor (juce::PropertySet());
}

bool inflateState (const juce::MemoryBlock& compressed, juce::MemoryBlock& result, size_t maxBytes)
{
    result.reset();
    z_stream stream {};

    // The size is tested first, as avail_in is only a uInt; on that path no stream has been set
    // up, so none needs ending.
    if (compressed.getSize() > (size_t) std::numeric_limits<uInt>::max() || inflateInit2 (&stream, 15) != Z_OK)
        return false;

    stream.next_in = static_cast<Bytef*> (const_cast<void*> (compressed.getData()));
    stream.avail_in = (uInt) compressed.getSize();

    // Written straight into the result, grown in steps: never more than the limit
    // (and one step) is held, and nothing is copied at the end.
    juce::MemoryBlock out;
    size_t written = 0;
    int status = Z_OK;

    while (status == Z_OK)
    {
        if (written == out.getSize())
        {
            if (written >= maxBytes)
            {
                // Full: the stream may only end here.
                unsigned char probe;
                stream.next_out = &probe;
                stream.avail_out = 1;
                status = inflate (&stream, Z_NO_FLUSH);

                // The data may fill the limit exactly with only the end of the stream unread. If
                // the stream ends and the spare byte is untouched, the size is just maxBytes; a
                // byte written there means it is larger.
                if (status == Z_STREAM_END && stream.avail_out == 1)
                    break;

                status = Z_MEM_ERROR;
                break;
            }

            // With a limit of 100000 the buffer is first 65536 bytes, then 100000 instead of
            // 131072.
            const auto grown = juce::jmin (maxBytes, juce::jmax ((size_t) 65536, out.getSize() * 2));
            out.setSize (grown, false);
        }

        // Worked out anew in each pass, because growing the block may have moved its memory.
        stream.next_out = static_cast<Bytef*> (out.getData()) + written;
        stream.avail_out = (uInt) juce::jmin ((size_t) std::numeric_limits<uInt>::max(), out.getSize() - written);
        const auto before = stream.avail_out;
        status = inflate (&stream, Z_NO_FLUSH);

        if (status != Z_OK && status != Z_STREAM_END)
            break;

        written += (size_t) (before - stream.avail_out);

        // No progress with input left means the stream is cut short.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
        {
            // Only with output space left over: when the output is full, inflate may still hold
            // bytes for the next pass.
            status = Z_BUF_ERROR;
            break;
        }
    }

    inflateEnd (&stream);

    if (status != Z_STREAM_END)
        return false;

    out.setSize (written);
    result.swapWith (out);
    return true;
}

bool decodeStateText (const juce::String& text, juce::MemoryBlock& result, size_t maxBytes)
{
    result.reset();
    const auto dot = text.indexOfChar ('.');

    // Refuses a missing dot, an empty number and more than ten digits, so the conversion below
    // cannot overflow.
    if (dot <= 0 || dot > 10)
        return false;

    const auto digits = text.substring (0, dot);

    if (! digits.containsOnly ("0123456789"))
        return false;

    // With four characters after the dot the bound is 4 * 6 / 8 + 1 = 4: a claimed size of 3
    // passes and 5 is refused. The extra one allows for the division rounding down.
    const auto size = (juce::uint64) digits.getLargeIntValue();
    const auto characters = (juce::uint64) (text.length() - dot - 1);

    // Six bits per character: the text cannot hold more than that.
    if (size > maxBytes || size > characters * 6 / 8 + 1)
        return false;

    return result.fromBase64Encoding (text);
}

bool decodeStoredState (const juce::String& text, bool compressedAllowed, juce::MemoryBlock& result,
                        juce::String& problem, size_t maxBytes)
{
    juce::MemoryBlock bytes;

    if (! decodeStateText (text.trim(), bytes, maxBytes))
    {
        problem = "its stored state is damaged or larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes);
        return false;
    }

    const auto* b = static_cast<const juce::uint8*> (bytes.getData());

    // A state that is not compressed could begin with the same two bytes; with compressedAllowed
    // false it is passed on unchanged.
    if (compressedAllowed && bytes.getSize() >= 2 && b[0] == 0x78 && b[1] == 0xda)
    {
        if (! inflateState (bytes, result, maxBytes))
        {
            problem = "its compressed state is damaged or would be larger than "
                        + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes);
            return false;
        }

        return true;
    }

    result.swapWith (bytes);
    return true;
}

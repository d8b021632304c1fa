/*
 * Turns a track file into a WAV file whose name is derived from a digest of the track's bytes.
 * findOrBuild asks fileFor for that name, and fileFor reads the whole track through digestOf and
 * the local MD5 class, so even a cache hit costs one full read. When no file of that name exists,
 * the track is decoded into a temporary file that is then renamed to the target. Nothing is kept
 * in memory between calls: the folder is the cache.
 */
#include "internalplugins/streamingplayer/AudioCacheFile.h"

#include "base/AudioFileOpener.h"
#include "base/XmlFileReader.h"

#include <array>
#include <cstring>

namespace
{
/** The MD5 digest (RFC 1321) of a stream's bytes, as 32 lower-case hexadecimal digits. */
class Md5
{
public:
    // Takes input in pieces of any size: length % 64 is the write position in block, so an
    // unfinished block waits there for the next call.
    void update (const juce::uint8* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            block[(size_t) (length % 64)] = data[i];
            ++length;

            if (length % 64 == 0)
                transform();
        }
    }

    // Pads the message and so uses the object up; state is not reset for a second digest.
    juce::String finish()
    {
        // Taken before the padding, because update also counts padding bytes in length.
        const juce::uint64 bits = length * 8;
        const juce::uint8 pad = 0x80, zero = 0;
        update (&pad, 1);

        // Leaves eight bytes of the last block for the bit count. After 3 bytes of input the 0x80
        // makes length 4 and 52 zeros follow; after 60 bytes the zeros run on into a second block,
        // up to 120.
        while (length % 64 != 56)
            update (&zero, 1);

        for (int i = 0; i < 8; ++i)
        {
            const auto b = (juce::uint8) (bits >> (8 * i));
            update (&b, 1);
        }

        juce::String hex;

        // Lowest byte of each word first; the padding keeps a byte such as 0x0a at two digits.
        for (auto word : state)
            for (int i = 0; i < 4; ++i)
                hex << juce::String::toHexString ((int) ((word >> (8 * i)) & 0xff)).paddedLeft ('0', 2);

        return hex;
    }

private:
    // Needs c from 1 to 31, as a shift by 32 is undefined; the table below holds 4 to 23.
    static juce::uint32 rotate (juce::uint32 x, int c) noexcept   { return (x << c) | (x >> (32 - c)); }

    void transform()
    {
        static constexpr int shifts[64] = { 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                            5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
                                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21 };
        juce::uint32 m[16];

        // Builds the words from single bytes, lowest first, so the result does not depend on the
        // machine's byte order.
        for (int i = 0; i < 16; ++i)
            m[i] = (juce::uint32) block[(size_t) (i * 4)] | ((juce::uint32) block[(size_t) (i * 4 + 1)] << 8)
                 | ((juce::uint32) block[(size_t) (i * 4 + 2)] << 16) | ((juce::uint32) block[(size_t) (i * 4 + 3)] << 24);

        auto a = state[0], b = state[1], c = state[2], d = state[3];

        for (int i = 0; i < 64; ++i)
        {
            juce::uint32 f;
            int g;

            // g picks the message word for the step; for i = 16 it is 81 % 16 = 1.
            if (i < 16)      { f = (b & c) | (~b & d); g = i; }
            else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
            else if (i < 48) { f = b ^ c ^ d;          g = (3 * i + 5) % 16; }
            else             { f = c ^ (b | ~d);       g = (7 * i) % 16; }

            // The step constant is computed rather than tabulated: i = 0 gives floor (sin (1) *
            // 2^32) = 0xd76aa478.
            const auto k = (juce::uint32) (juce::int64) std::floor (std::abs (std::sin ((double) (i + 1))) * 4294967296.0);
            const auto next = b + rotate (a + f + k + m[g], shifts[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }

        // Adding to the old state, not replacing it, chains the blocks together.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }

    std::array<juce::uint32, 4> state { 0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u };
    std::array<juce::uint8, 64> block {};
    juce::uint64 length = 0;
};
} // namespace

juce::String AudioCacheFile::digestOf (juce::InputStream& in)
{
    Md5 md5;
    juce::HeapBlock<juce::uint8> buffer (65536);

    for (;;)
    {
        const int n = in.read (buffer.get(), 65536);

        if (n <= 0)
            break;

        md5.update (buffer.get(), (size_t) n);
    }

    return md5.finish();
}

juce::File AudioCacheFile::fileFor (const juce::File& trackFile, const juce::File& cacheFolder)
{
    // A pipe would block the digest for good.
    if (! isRegularFile (trackFile))
        return {};

    juce::FileInputStream in (trackFile);

    if (! in.openedOk())
        return {};

    return cacheFolder.getChildFile ("cache_" + digestOf (in) + ".wav");
}

bool AudioCacheFile::isCacheFile (const juce::File& file, const juce::File& cacheFolder)
{
    // Goes by name and direct parent only; whether the file exists is not checked.
    return file.getFileName().startsWith ("cache_") && file.getParentDirectory() == cacheFolder;
}

juce::File AudioCacheFile::findOrBuild (const juce::File& trackFile, const juce::File& cacheFolder, bool& wasBuilt)
{
    wasBuilt = false;
    const auto target = fileFor (trackFile, cacheFolder);

    if (target == juce::File())
        return {};

    // The name follows from the content, so an existing file already belongs to these bytes.
    if (target.existsAsFile())
        return target;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto reader = AudioFileOpener::openReader (formats, trackFile);

    // The reader is opened first, so a track that cannot be decoded does not create the folder.
    if (reader == nullptr || ! cacheFolder.createDirectory())
        return {};

    // Deletes its file when it goes out of scope, which covers the early returns below.
    juce::TemporaryFile temporary (target);

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);

        if (! stream->openedOk())
            return {};

        juce::WavAudioFormat wav;
        const auto layout = juce::AudioChannelSet::canonicalChannelSet ((int) reader->numChannels);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), reader->sampleRate, layout,
                                                                               (int) reader->bitsPerSample, {}, 0));

        if (writer == nullptr)
            return {};

        // The writer owns the stream once it has been created; on failure the unique_ptr still
        // does.
        stream.release();

        if (! writer->writeFromAudioReader (*reader, 0, reader->lengthInSamples))
            return {};
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return {};

    wasBuilt = true;
    return target;
}

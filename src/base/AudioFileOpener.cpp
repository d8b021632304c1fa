#include "base/AudioFileOpener.h"

#include "base/XmlFileReader.h"

#include <algorithm>
#include <cstring>

using HiddenChunk = AudioFileOpener::HiddenChunk;

namespace
{
    constexpr juce::uint32 fourCC (const char* text) noexcept
    {
        // The readers compare a chunk's first four bytes read as one little-endian int.
        return (juce::uint32) (juce::uint8) text[0] | ((juce::uint32) (juce::uint8) text[1] << 8)
                | ((juce::uint32) (juce::uint8) text[2] << 16) | ((juce::uint32) (juce::uint8) text[3] << 24);
    }

    void setProblem (juce::String* problem, const juce::String& text)
    {
        if (problem != nullptr)
            *problem = text;
    }

    /** The format's reader of an opened stream (none for no stream; the reason when the
        format cannot read it). */
    std::unique_ptr<juce::AudioFormatReader> readerOf (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> stream,
                                                       juce::String* problem)
    {
        if (stream == nullptr)
            return {};

        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));

        if (reader == nullptr)
            setProblem (problem, "This is not a " + format.getFormatName() + " the program can read");

        return reader;
    }

    /** Reads exactly n bytes at the position; false at the end of the data. */
    bool readAt (juce::InputStream& in, juce::int64 position, void* dest, int n)
    {
        return in.setPosition (position) && in.read (dest, n) == n;
    }

    juce::String tooManyChunks()
    {
        return "The file holds more than " + juce::String (AudioFileOpener::maxChunks) + " chunks, far more than an audio file has";
    }

    /** Reads a chunk header at the position as the readers do: the kind when its four
        bytes are there, the length when its four are (else 0, as the readers read it). */
    bool readHeaderAt (juce::InputStream& in, juce::int64 position, juce::uint32& kind, juce::uint8 length[4])
    {
        juce::uint8 bytes[8] {};

        if (! in.setPosition (position))
            return false;

        const int got = in.read (bytes, 8);

        if (got < 4)
            return false;

        kind = juce::ByteOrder::littleEndianInt (bytes);

        if (got == 8)
            std::memcpy (length, bytes + 4, 4);
        else
            std::memset (length, 0, 4);

        return true;
    }

    /** The chunk kinds whose bodies the WAV reader parses as metadata. */
    bool isWavMetadata (juce::uint32 kind) noexcept
    {
        for (auto* name : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
            if (kind == fourCC (name))
                return true;

        return false;
    }

    /** The chunk walk of the WAV reader (RIFF and RF64), hiding every chunk but the
        format and the samples. A chunk with a body reads as "JUNK", which the reader
        skips; one without a body as an empty "LIST", which it reads past without taking
        anything from it (an empty chunk of a kind it does not know would end its walk
        there, and lose samples that follow). */
    bool walkWav (juce::InputStream& in, juce::uint32 first, std::vector<HiddenChunk>& hidden, juce::String& problem)
    {
        const auto total = in.getTotalLength();
        juce::uint8 header[8];
        juce::uint64 end = 0;
        juce::int64 dataLength = 0;
        juce::int64 position = 12;
        const bool rf64 = first == fourCC ("RF64");

        if (! readAt (in, 4, header, 8) || juce::ByteOrder::littleEndianInt (header + 4) != fourCC ("WAVE"))
            return true;

        if (rf64)
        {
            // The sizes are in the "ds64" chunk that must come first; without it the reader
            // reads nothing more.
            juce::uint8 ds64[36];

            if (! readAt (in, 12, ds64, 8) || juce::ByteOrder::littleEndianInt (ds64) != fourCC ("ds64"))
                return true;

            const auto length = juce::ByteOrder::littleEndianInt (ds64 + 4);

            if (length < 28 || ! readAt (in, 20, ds64 + 8, 16))
                return true;

            end = (juce::uint64) juce::ByteOrder::littleEndianInt64 (ds64 + 8) + 8;
            dataLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
            position = 20 + (juce::int64) length + (length & 1);
        }
        else
        {
            end = (juce::uint64) juce::ByteOrder::littleEndianInt (header) + 8;
        }

        int chunks = 0;
        juce::uint32 kind = 0;
        juce::uint8 lengthBytes[4];

        while ((juce::uint64) position < end && position < total && readHeaderAt (in, position, kind, lengthBytes))
        {
            if (++chunks > AudioFileOpener::maxChunks)
            {
                problem = tooManyChunks();
                return false;
            }

            const auto length = juce::ByteOrder::littleEndianInt (lengthBytes);
            auto next = position + 8 + (juce::int64) length + (length & 1);

            if (kind == fourCC ("data"))
            {
                if (rf64 && dataLength > 0)
                    next = position + 8 + dataLength + (dataLength & 1);
            }
            else if (kind != fourCC ("fmt "))
            {
                if (length > 0)
                    hidden.push_back ({ position, fourCC ("JUNK") });
                else if (isWavMetadata (kind))
                    hidden.push_back ({ position, fourCC ("LIST") });
                else
                    break;   // where the reader ends its walk
            }

            position = next;
        }

        return true;
    }

    /** The chunk walk of the AIFF reader, hiding every chunk but the version, the
        description of the samples and the samples. */
    bool walkAiff (juce::InputStream& in, std::vector<HiddenChunk>& hidden, juce::String& problem)
    {
        const auto total = in.getTotalLength();
        juce::uint8 header[8];

        if (! readAt (in, 4, header, 8))
            return true;

        const auto kind = juce::ByteOrder::littleEndianInt (header + 4);

        if (kind != fourCC ("AIFF") && kind != fourCC ("AIFC"))
            return true;

        const auto end = (juce::int64) 8 + (juce::int64) (juce::int32) juce::ByteOrder::bigEndianInt (header);
        juce::int64 position = 12;
        int chunks = 0;

        juce::uint32 chunk = 0;
        juce::uint8 lengthBytes[4];

        while (position < end && position < total && readHeaderAt (in, position, chunk, lengthBytes))
        {
            if (++chunks > AudioFileOpener::maxChunks)
            {
                problem = tooManyChunks();
                return false;
            }

            const auto chunkEnd = position + 8 + (juce::int64) juce::ByteOrder::bigEndianInt (lengthBytes);

            // The reader ends its walk at a kind it does not know once it has what it needs.
            if (chunk != fourCC ("FVER") && chunk != fourCC ("COMM") && chunk != fourCC ("SSND"))
                hidden.push_back ({ position, fourCC ("JUNK") });

            position = chunkEnd + (chunkEnd & 1);
        }

        return true;
    }

    /** The data with the hidden chunks' kinds read as their stand-ins. */
    class MetadataFreeStream : public juce::InputStream
    {
    public:
        MetadataFreeStream (std::unique_ptr<juce::InputStream> in, std::vector<HiddenChunk> positions)
            : source (std::move (in)), hidden (std::move (positions))
        {
        }

        juce::int64 getTotalLength() override      { return source->getTotalLength(); }
        bool isExhausted() override                 { return source->isExhausted(); }
        juce::int64 getPosition() override          { return source->getPosition(); }
        bool setPosition (juce::int64 p) override   { return source->setPosition (p); }

        int read (void* dest, int numBytes) override
        {
            const auto start = source->getPosition();
            const int got = source->read (dest, numBytes);

            if (got <= 0 || hidden.empty())
                return got;

            auto* bytes = static_cast<char*> (dest);

            auto at = std::lower_bound (hidden.begin(), hidden.end(), start - 3,
                                        [] (const HiddenChunk& h, juce::int64 p) { return h.position < p; });

            for (; at != hidden.end() && at->position < start + got; ++at)
                for (int k = 0; k < 4; ++k)
                    if (const auto offset = at->position + k - start; offset >= 0 && offset < got)
                        bytes[offset] = (char) (at->standIn >> (8 * k));

            return got;
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        const std::vector<HiddenChunk> hidden;
    };
}

//==============================================================================
bool AudioFileOpener::findHiddenChunks (juce::InputStream& data, std::vector<HiddenChunk>& positions, juce::String& problem)
{
    positions.clear();
    juce::uint8 first[4];

    if (! readAt (data, 0, first, 4))
        return true;

    const auto kind = juce::ByteOrder::littleEndianInt (first);
    bool ok = true;

    if (kind == fourCC ("RIFF") || kind == fourCC ("RF64"))
        ok = walkWav (data, kind, positions, problem);
    else if (kind == fourCC ("FORM"))
        ok = walkAiff (data, positions, problem);

    std::sort (positions.begin(), positions.end(), [] (const HiddenChunk& a, const HiddenChunk& b) { return a.position < b.position; });
    return ok;
}

std::unique_ptr<juce::InputStream> AudioFileOpener::wrapStream (std::unique_ptr<juce::InputStream> data, juce::String* problem)
{
    if (data == nullptr)
    {
        setProblem (problem, "The file could not be opened");
        return {};
    }

    std::vector<HiddenChunk> hidden;
    juce::String reason;
    const auto start = data->getPosition();

    if (! findHiddenChunks (*data, hidden, reason))
    {
        setProblem (problem, reason);
        return {};
    }

    data->setPosition (start);
    return std::make_unique<MetadataFreeStream> (std::move (data), std::move (hidden));
}

std::unique_ptr<juce::InputStream> AudioFileOpener::openStream (const juce::File& file, juce::String* problem)
{
    juce::String reason;

    if (! checkRegularFile (file, reason))
    {
        setProblem (problem, reason);
        return {};
    }

    auto in = std::make_unique<juce::FileInputStream> (file);

    if (in->failedToOpen())
    {
        setProblem (problem, "The file could not be opened: " + in->getStatus().getErrorMessage());
        return {};
    }

    return wrapStream (std::move (in), problem);
}

std::unique_ptr<juce::AudioFormatReader> AudioFileOpener::openReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> data,
                                                                      juce::String* problem)
{
    return readerOf (format, wrapStream (std::move (data), problem), problem);
}

std::unique_ptr<juce::AudioFormatReader> AudioFileOpener::openReader (juce::AudioFormat& format, const juce::File& file, juce::String* problem)
{
    return readerOf (format, openStream (file, problem), problem);
}

std::unique_ptr<juce::AudioFormatReader> AudioFileOpener::openReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                                      juce::String* problem)
{
    juce::String reason;

    if (! checkRegularFile (file, reason))
    {
        setProblem (problem, reason);
        return {};
    }

    bool claimed = false;

    for (auto* format : formats)
    {
        if (! format->canHandleFile (file))
            continue;

        claimed = true;
        auto stream = openStream (file, &reason);

        if (stream == nullptr)
            break;

        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);

        reason = "This is not an audio file the program can read";
    }

    if (! claimed)
        reason = "No audio format the program reads has the extension \"" + file.getFileExtension() + "\"";

    setProblem (problem, reason);
    return {};
}

//==============================================================================
AudioFileOpener::Source::Source (const juce::File& f) : file (f) {}

juce::InputStream* AudioFileOpener::Source::createInputStream()
{
    return openStream (file).release();
}

juce::InputStream* AudioFileOpener::Source::createInputStreamFor (const juce::String& relatedItemPath)
{
    return openStream (file.getSiblingFile (relatedItemPath)).release();
}

juce::int64 AudioFileOpener::Source::hashCode() const
{
    return file.hashCode64();
}

// Audio files from outside reach the audio readers through one opener: only regular
// files, and never the metadata of a WAV or AIFF file, whose parsers trust it. These are
// files with every kind of metadata chunk (their samples read as without it), metadata
// that would crash or exhaust the readers, the edges of the chunk walk, and a bounded,
// deterministic run of damaged files.

#include "base/AudioFileOpener.h"

#include "PipeReleaser.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    using Bytes = std::vector<char>;

    // Copies raw bytes, zeros included, so binary fields and chunk kinds of a fixed length come
    // through here.
    void append (Bytes& b, const void* data, size_t n)   { b.insert (b.end(), static_cast<const char*> (data), static_cast<const char*> (data) + n); }
    // Measures with strlen, so it stops at the first zero byte and leaves the terminator out; data
    // with zeros in it needs the overload with a length.
    void append (Bytes& b, const char* text)             { append (b, text, std::strlen (text)); }
    // Lowest byte first, as RIFF files want: 44100 (0xAC44) becomes 44 AC 00 00.
    void appendLE32 (Bytes& b, juce::uint32 v)           { for (int i = 0; i < 4; ++i) b.push_back ((char) (v >> (8 * i))); }
    void appendLE16 (Bytes& b, juce::uint16 v)           { b.push_back ((char) v); b.push_back ((char) (v >> 8)); }
    // Highest byte first, as AIFF files want: 1000 (0x3E8) becomes 00 00 03 E8.
    void appendBE32 (Bytes& b, juce::uint32 v)           { for (int i = 3; i >= 0; --i) b.push_back ((char) (v >> (8 * i))); }
    void appendBE16 (Bytes& b, juce::uint16 v)           { b.push_back ((char) (v >> 8)); b.push_back ((char) v); }

    // Frames a body as a RIFF chunk: four characters of kind, the size, the body, then a zero byte
    // if the body is odd. The size leaves the pad out, so a 7-byte body states 7 but takes 8 + 7 +
    // 1 = 16 bytes. The kind must have at least four characters, since four are copied whatever
    // its length.
    Bytes riffChunk (const char* kind, const Bytes& body)
    {
        Bytes b;
        append (b, kind, 4);
        appendLE32 (b, (juce::uint32) body.size());
        b.insert (b.end(), body.begin(), body.end());
        if (body.size() % 2 != 0)
            b.push_back (0);
        return b;
    }

    // The text as UTF-8 without a terminator; the length is in bytes, which is more than the
    // number of characters once one is not ASCII.
    Bytes text (const juce::String& s)
    {
        Bytes b;
        append (b, s.toRawUTF8(), s.getNumBytesAsUTF8());
        return b;
    }

    // Shared by the file builders and the expected values, so the two stay in step when it
    // changes.
    constexpr int numFrames = 1000;

    // A sawtooth from -1000 to 999: frame 0 gives -1000, frame 1 gives -963, and frame 55 wraps to
    // 2035 % 2000 - 1000 = -965. As 37 and 2000 share no factor, no value comes twice within the
    // 1000 frames, so samples read from a wrong offset can't match.
    juce::int16 sampleAt (int i)   { return (juce::int16) ((i * 37) % 2000 - 1000); }

    Bytes pcmSamples()
    {
        Bytes b;
        for (int i = 0; i < numFrames; ++i)
            appendLE16 (b, (juce::uint16) sampleAt (i));
        return b;
    }

    /** A mono 16-bit WAV with the chunks between its format and its samples. */
    Bytes wav (const Bytes& chunks)
    {
        Bytes fmt;
        // In order: PCM, one channel, the sample rate, the bytes per second (44100 * 2), the bytes
        // per frame and the bits per sample.
        appendLE16 (fmt, 1); appendLE16 (fmt, 1); appendLE32 (fmt, 44100); appendLE32 (fmt, 88200); appendLE16 (fmt, 2); appendLE16 (fmt, 16);

        Bytes body;
        append (body, "WAVE");
        const auto f = riffChunk ("fmt ", fmt);
        body.insert (body.end(), f.begin(), f.end());
        body.insert (body.end(), chunks.begin(), chunks.end());
        const auto d = riffChunk ("data", pcmSamples());
        body.insert (body.end(), d.begin(), d.end());

        Bytes b;
        append (b, "RIFF");
        // The RIFF size counts from "WAVE" on, without the 8 bytes before it. With no extra chunks
        // it is 4 + 24 + 2008 = 2036 in a file of 2044 bytes.
        appendLE32 (b, (juce::uint32) body.size());
        b.insert (b.end(), body.begin(), body.end());
        return b;
    }

    // A cue chunk with the given number of points, numbered from 0, each at the frame of its own
    // number. The body is a 4-byte count and 24 bytes a point: 3 points make 76 bytes, 500,000
    // make 12,000,004.
    Bytes cueChunk (int points)
    {
        Bytes body;
        appendLE32 (body, (juce::uint32) points);
        for (int i = 0; i < points; ++i)
        {
            appendLE32 (body, (juce::uint32) i); appendLE32 (body, 0); append (body, "data"); appendLE32 (body, 0); appendLE32 (body, 0);
            appendLE32 (body, (juce::uint32) i);
        }
        return riffChunk ("cue ", body);
    }

    // Well-formed XML with one element inside the other and no text: depth 2 with tag "a" gives
    // <a><a></a></a>. Being well-formed, it gives a parser no early error to stop at before the
    // full depth.
    juce::String deep (int depth, const juce::String& tag)
    {
        return juce::String::repeatedString ("<" + tag + ">", depth) + juce::String::repeatedString ("</" + tag + ">", depth);
    }

    /** A mono 16-bit AIFF with the chunks between its description and its samples. */
    Bytes aiff (const Bytes& chunks)
    {
        Bytes comm;
        // Channels, frames and bits per sample, all big-endian; with the 10-byte rate below the
        // body is 18 bytes.
        appendBE16 (comm, 1); appendBE32 (comm, numFrames); appendBE16 (comm, 16);
        // The exponent 0x400E less the bias 16383 is 15, so the top bit of the mantissa is worth
        // 2^15 and its first 16 bits, 0xAC44, read directly as 44100.
        const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };   // 80-bit extended
        append (comm, rate44100, 10);

        Bytes ssnd;
        // Offset and block size, both 0: the samples start right after these 8 bytes.
        appendBE32 (ssnd, 0); appendBE32 (ssnd, 0);
        for (int i = 0; i < numFrames; ++i)
            appendBE16 (ssnd, (juce::uint16) sampleAt (i));

        auto chunk = [] (const char* kind, const Bytes& body)
        {
            Bytes b;
            append (b, kind, 4);
            appendBE32 (b, (juce::uint32) body.size());
            b.insert (b.end(), body.begin(), body.end());
            if (body.size() % 2 != 0)
                b.push_back (0);
            return b;
        };

        Bytes body;
        append (body, "AIFF");
        // The caller's chunks are already framed and padded, so they go in as they are; only the
        // description and the samples are framed here.
        for (auto& c : { chunk ("COMM", comm), chunks, chunk ("SSND", ssnd) })
            body.insert (body.end(), c.begin(), c.end());

        Bytes b;
        append (b, "FORM");
        appendBE32 (b, (juce::uint32) body.size());
        b.insert (b.end(), body.begin(), body.end());
        return b;
    }

    // The big-endian counterpart of riffChunk, with the same rule: the size leaves the pad byte
    // out.
    Bytes aiffChunk (const char* kind, const Bytes& body)
    {
        Bytes b;
        append (b, kind, 4);
        appendBE32 (b, (juce::uint32) body.size());
        b.insert (b.end(), body.begin(), body.end());
        if (body.size() % 2 != 0)
            b.push_back (0);
        return b;
    }

    // Joins bytes with nothing between them. Chunks can be chained this way because each builder
    // has already padded its chunk to an even length.
    Bytes operator+ (Bytes a, const Bytes& b)   { a.insert (a.end(), b.begin(), b.end()); return a; }

    // Replaces what the file held, so loops can reuse one name. JUCE deletes the file when given
    // no bytes, so an empty array leaves a missing file rather than an empty one.
    juce::File write (const kvtest::TempFolder& folder, const juce::String& name, const Bytes& bytes)
    {
        auto file = folder / name;
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // A format manager that already knows JUCE's basic formats, WAV and AIFF among them; without
    // them it could neither make a reader nor match an extension.
    struct Formats
    {
        juce::AudioFormatManager manager;
        Formats()   { manager.registerBasicFormats(); }
    };

    /** The reader's samples as 16-bit values (first channel); empty when it has none. */
    std::vector<int> samplesOf (juce::AudioFormatReader& reader, int limit = numFrames)
    {
        // The length comes from the file and may be absurd in a damaged one, so it is held between
        // 0 and the limit before it sizes the buffer.
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) limit, reader.lengthInSamples);
        juce::AudioBuffer<float> buffer (2, juce::jmax (1, n));   // the first two channels, whatever the file has
        std::vector<int> values;

        // A failed read gives no values, which then differs from the expected list instead of
        // comparing a buffer nobody filled. Scaling by 32768 undoes the reader's conversion to
        // float exactly for 16-bit samples: -1000 is read as -0.030517578125 and comes back as
        // -1000.
        if (n > 0 && reader.read (&buffer, 0, n, 0, true, true))
            for (int i = 0; i < n; ++i)
                values.push_back (juce::roundToInt (buffer.getSample (0, i) * 32768.0f));

        return values;
    }

    std::vector<int> expectedSamples()
    {
        std::vector<int> values;
        for (int i = 0; i < numFrames; ++i)
            values.push_back (sampleAt (i));
        return values;
    }
}

// Each chunk goes through two readers. The library's own must find metadata, which proves the
// chunk is one it parses; only then does an empty list from the opener show that the chunk was
// hidden.
TEST (AudioFileOpener, EveryMetadataChunkIsHiddenAndTheSamplesReadAsWithoutIt)
{
    kvtest::TempFolder folder;
    Formats formats;

    Bytes bext (602, 0);
    std::memcpy (bext.data(), "A description", 13);
    Bytes smpl (60, 0);
    // Byte 28 is the lowest byte of the loop count. The 60 bytes are 36 of fixed fields and 24 for
    // that one loop.
    smpl[28] = 1;   // one loop
    Bytes adtl;
    append (adtl, "adtl");
    {
        Bytes labl;
        appendLE32 (labl, 1);
        // Six bytes for five letters: the literal's terminating zero belongs to the label. With
        // the cue number before it the body is 10 bytes.
        append (labl, "Verse", 6);
        const auto l = riffChunk ("labl", labl);
        adtl.insert (adtl.end(), l.begin(), l.end());
    }
    Bytes info;
    append (info, "INFO");
    {
        const auto name = riffChunk ("INAM", text (juce::String ("Song") + juce::String::charToString (0)));
        info.insert (info.end(), name.begin(), name.end());
    }

    struct Case { const char* what; Bytes chunk; };
    const Case cases[] = {
        { "bext", riffChunk ("bext", bext) },
        { "smpl", riffChunk ("smpl", smpl) },
        { "inst", riffChunk ("inst", Bytes { 60, 0, 0, 0, 127, 0, 127 }) },
        { "cue ", cueChunk (3) },
        { "axml", riffChunk ("axml", text ("<ebucore:ebuCoreMain><ebucore:coreMetadata><ebucore:identifier><dc:identifier>ISRC:AA6Q72000047"
                                           "</dc:identifier></ebucore:identifier></ebucore:coreMetadata></ebucore:ebuCoreMain>")) },
        { "iXML", riffChunk ("iXML", text ("<BWFXML><ASWG><project>Show</project></ASWG></BWFXML>")) },
        { "LIST adtl", riffChunk ("LIST", adtl) },
        { "LIST INFO", riffChunk ("LIST", info) },
        { "acid", riffChunk ("acid", Bytes (24, 1)) },
        { "Trkn", riffChunk ("Trkn", text ("loop")) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same file is rewritten for each case; both readers are local to the loop body, so
        // they are gone before the next write.
        const auto file = write (folder, "meta.wav", wav (c.chunk));

        // The library's reader would have read the chunk.
        std::unique_ptr<juce::AudioFormatReader> direct (formats.manager.createReaderFor (file));
        ASSERT_NE (direct, nullptr);
        EXPECT_GT (direct->metadataValues.size(), 0);

        juce::String problem;
        auto reader = AudioFileOpener::openReader (formats.manager, file, &problem);
        ASSERT_NE (reader, nullptr) << problem;
        EXPECT_EQ (reader->metadataValues.size(), 0) << reader->metadataValues.getDescription();
        EXPECT_EQ (reader->lengthInSamples, numFrames);
        EXPECT_EQ (samplesOf (*reader), expectedSamples());
    }

    // An AIFF's markers, comments, instrument and application chunk.
    Bytes mark;
    // One marker, with id 1, at frame 10. Its name is a length byte and 4 characters, 5 bytes in
    // all, so a zero follows to make it even.
    appendBE16 (mark, 1); appendBE16 (mark, 1); appendBE32 (mark, 10);
    mark.push_back (4); append (mark, "Cue1", 4); mark.push_back (0);
    Bytes comt;
    // One comment: time 0, tied to marker 1, with 4 characters of text.
    appendBE16 (comt, 1); appendBE32 (comt, 0); appendBE16 (comt, 1); appendBE16 (comt, 4); append (comt, "note", 4);
    const auto withMetadata = aiff (aiffChunk ("MARK", mark) + aiffChunk ("COMT", comt) + aiffChunk ("INST", Bytes (20, 0))
                                    + aiffChunk ("APPL", text ("stoc")));
    const auto file = write (folder, "meta.aiff", withMetadata);

    std::unique_ptr<juce::AudioFormatReader> direct (formats.manager.createReaderFor (file));
    ASSERT_NE (direct, nullptr);
    EXPECT_GT (direct->metadataValues.size(), 0);

    auto reader = AudioFileOpener::openReader (formats.manager, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues.size(), 0) << reader->metadataValues.getDescription();
    EXPECT_EQ (samplesOf (*reader), samplesOf (*direct));
    // Equality with the library's reader alone would also hold if both misread the handmade file,
    // so the samples are checked against the known values too.
    EXPECT_EQ (samplesOf (*reader), expectedSamples());
}

// Unlike the test above, the library's reader is never given the raw file here, since it would
// parse the very chunks that must stay unread.
TEST (AudioFileOpener, MetadataThatWouldCrashOrExhaustTheReadersIsNeverParsed)
{
    kvtest::TempFolder folder;
    Formats formats;

    // Nested 100,000 deep (the reader's XML parser recurses once per level), and a cue
    // chunk of 500,000 points (it would keep six texts for each).
    struct Case { const char* what; Bytes chunk; };
    const Case cases[] = {
        { "deep axml", riffChunk ("axml", text (deep (100000, "ebucore"))) },
        { "deep iXML", riffChunk ("iXML", text ("<BWFXML>" + deep (100000, "x") + "</BWFXML>")) },
        { "huge cue", cueChunk (500000) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = write (folder, "hostile.wav", wav (c.chunk));

        juce::String problem;
        auto reader = AudioFileOpener::openReader (formats.manager, file, &problem);
        ASSERT_NE (reader, nullptr) << problem;
        EXPECT_EQ (reader->metadataValues.size(), 0);
        EXPECT_EQ (samplesOf (*reader), expectedSamples());

        // The same through the format the audio file player picks, and through the
        // thumbnails' source.
        auto byFormat = AudioFileOpener::openReader (*formats.manager.findFormatForFileExtension (".wav"), file, &problem);
        ASSERT_NE (byFormat, nullptr) << problem;
        EXPECT_EQ (byFormat->metadataValues.size(), 0);

        // Here the library's ordinary reader is put on the source's stream, so the metadata must
        // already be hidden in the stream itself and not just by openReader.
        AudioFileOpener::Source source (file);
        std::unique_ptr<juce::AudioFormatReader> thumbnailReader (formats.manager.createReaderFor (
            std::unique_ptr<juce::InputStream> (source.createInputStream())));
        ASSERT_NE (thumbnailReader, nullptr);
        EXPECT_EQ (thumbnailReader->metadataValues.size(), 0);
    }
}

// Compares the opener with the library's own reader on files at the edges of the format: both must
// open the file or both refuse it, and lengths and samples must agree.
TEST (AudioFileOpener, TheChunkWalkKeepsToTheReadersWalk)
{
    kvtest::TempFolder folder;
    Formats formats;

    auto readsLikeTheLibrary = [&] (const Bytes& bytes, const char* what)
    {
        SCOPED_TRACE (what);
        const auto file = write (folder, "walk.wav", bytes);
        std::unique_ptr<juce::AudioFormatReader> direct (formats.manager.createReaderFor (file));
        auto reader = AudioFileOpener::openReader (formats.manager, file);
        // Both refusing is a pass. A failure here returns from the lambda alone, so the remaining
        // files are still tried. After it, a reader from the opener implies one from the library,
        // which is why testing one pointer is enough below.
        ASSERT_EQ (direct != nullptr, reader != nullptr);
        if (reader != nullptr)
        {
            EXPECT_EQ (reader->lengthInSamples, direct->lengthInSamples);
            EXPECT_EQ (samplesOf (*reader), samplesOf (*direct));
        }
    };

    // An empty metadata chunk is read past; an empty chunk of a kind the reader does not
    // know ends its walk before the samples, and so it does here.
    readsLikeTheLibrary (wav (riffChunk ("cue ", {})), "an empty cue chunk");
    readsLikeTheLibrary (wav (riffChunk ("abcd", {})), "an empty chunk of an unknown kind");
    // The 7-byte chunk takes 16 bytes with its header and pad. A walk that forgot the pad would
    // look for the next chunk one byte early and miss the "axml" kind.
    readsLikeTheLibrary (wav (riffChunk ("JUNK", Bytes (7, 0)) + riffChunk ("axml", text ("<a/>"))), "an odd-sized chunk and its pad byte");

    // A RIFF size shorter than the file: the walk ends where the reader's does.
    auto shortRiff = wav (riffChunk ("iXML", text ("<BWFXML/>")));
    // Bytes 4 to 7 are the RIFF size. Counted from byte 8, 20 bytes end at byte 28, inside the
    // format chunk that runs from 12 to 36, so the iXML and data chunks lie beyond the stated end.
    shortRiff[4] = 20;
    shortRiff[5] = shortRiff[6] = shortRiff[7] = 0;
    readsLikeTheLibrary (shortRiff, "a RIFF size shorter than the file");

    // RF64: the sizes are in the "ds64" chunk.
    {
        Bytes fmt;
        appendLE16 (fmt, 1); appendLE16 (fmt, 1); appendLE32 (fmt, 44100); appendLE32 (fmt, 88200); appendLE16 (fmt, 2); appendLE16 (fmt, 16);
        const auto samples = pcmSamples();
        const auto axml = riffChunk ("axml", text (deep (100000, "a")));
        const auto f = riffChunk ("fmt ", fmt);

        Bytes ds64;
        // Everything after the first 8 bytes: "WAVE" (4), the ds64 chunk (8 + 28), the format
        // chunk, the axml chunk, the data header (8) and the samples. A new chunk in this file
        // must be added to the sum.
        const juce::uint64 riffSize = 4 + 36 + f.size() + axml.size() + 8 + samples.size();
        for (int i = 0; i < 8; ++i) ds64.push_back ((char) (riffSize >> (8 * i)));
        for (int i = 0; i < 8; ++i) ds64.push_back ((char) ((juce::uint64) samples.size() >> (8 * i)));
        for (int i = 0; i < 8; ++i) ds64.push_back ((char) ((juce::uint64) numFrames >> (8 * i)));
        // The length of the table of further chunk sizes: none follow, which brings the body to 3
        // * 8 + 4 = 28 bytes.
        appendLE32 (ds64, 0);

        Bytes b;
        append (b, "RF64");
        // All ones in a 32-bit size field means that the real size is in the ds64 chunk.
        appendLE32 (b, 0xffffffff);
        append (b, "WAVE");
        b = b + riffChunk ("ds64", ds64) + f + axml;
        // The data header is written by hand because riffChunk would put the true size of 2000
        // here, and the 64-bit size would go untested.
        append (b, "data");
        appendLE32 (b, 0xffffffff);
        b = b + samples;

        const auto file = write (folder, "rf64.wav", b);
        juce::String problem;
        auto reader = AudioFileOpener::openReader (formats.manager, file, &problem);
        ASSERT_NE (reader, nullptr) << problem;
        EXPECT_EQ (reader->metadataValues.size(), 0);
        EXPECT_EQ (samplesOf (*reader), expectedSamples());
    }

    // A chunk list longer than any audio file has is refused before any reader sees it.
    Bytes many;
    // The <= makes one junk chunk more than the limit, before the format and data chunks are
    // counted.
    for (int i = 0; i <= AudioFileOpener::maxChunks; ++i)
        many = many + riffChunk ("JUNK", Bytes (2, 0));
    juce::String problem;
    EXPECT_EQ (AudioFileOpener::openReader (formats.manager, write (folder, "many.wav", wav (many)), &problem), nullptr);
    EXPECT_TRUE (problem.contains ("more than 4096 chunks")) << problem;
}

// Tries a pipe, a folder and a missing file through openReader, openStream and Source. The pipe
// matters most: opening one to read normally waits until something opens it to write, so it has to
// be turned down before it is opened.
TEST (AudioFileOpener, OnlyARegularFileIsOpened)
{
    kvtest::TempFolder folder;
    kvtest::PipeReleaser pipes;
    Formats formats;
    const auto pipe = folder / "pipe.wav";
    ASSERT_TRUE (pipes.make (pipe));

    struct Case { juce::File file; const char* reason; };
    const Case cases[] = {
        { pipe, "This is not a regular file (a pipe, device or socket)" },
        { folder.get(), "This is a folder, not a file" },
        { folder / "missing.wav", "No such file or directory" },
    };

    for (auto& c : cases)
    {
        // A fresh text for each case, so a reason left from the case before can't satisfy the
        // comparison.
        juce::String problem;
        EXPECT_EQ (AudioFileOpener::openReader (formats.manager, c.file, &problem), nullptr);
        EXPECT_EQ (problem, c.reason);
        EXPECT_EQ (AudioFileOpener::openStream (c.file, &problem), nullptr);
        EXPECT_EQ (AudioFileOpener::Source (c.file).createInputStream(), nullptr);
    }

    // Checked after all three ways in have been tried, so it covers each of them.
    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";

    juce::String problem;
    // Two refusals of regular files: a valid WAV under an extension no format claims, then the
    // right extension on content that is no WAV. The messages differ, so the user learns which one
    // it was.
    EXPECT_EQ (AudioFileOpener::openReader (formats.manager, write (folder, "song.txt", wav ({})), &problem), nullptr);
    EXPECT_TRUE (problem.contains ("extension")) << problem;
    EXPECT_EQ (AudioFileOpener::openReader (formats.manager, write (folder, "noise.wav", text ("not audio")), &problem), nullptr);
    EXPECT_EQ (problem, "This is not an audio file the program can read");
}

TEST (AudioFileOpener, DamagedFilesAreReadOrRefusedNeverCrashed)
{
    kvtest::TempFolder folder;
    Formats formats;

    // Valid framing with metadata in it, so that small damage lands on structures a parser would
    // follow. The smpl body of ones already claims 0x01010101 loops in 60 bytes. The WAV is used
    // in even rounds, the AIFF in odd ones.
    const Bytes seeds[] = {
        wav (riffChunk ("bext", Bytes (602, 'b')) + cueChunk (4) + riffChunk ("axml", text ("<a><b/></a>"))
             + riffChunk ("LIST", Bytes { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 8, 0, 0, 0, 1, 0, 0, 0, 'a', 'b', 'c', 0 })
             + riffChunk ("smpl", Bytes (60, 1))),
        aiff (aiffChunk ("MARK", Bytes { 0, 2, 0, 1, 0, 0, 0, 1, 3, 'a', 'b', 'c', 0, 2, 0, 0, 0, 2, 1, 'x' })
              + aiffChunk ("COMT", Bytes { 0, 1, 0, 0, 0, 0, 0, 1, 0, 2, 'h', 'i' })),
    };

    juce::Random random (20260108);   // deterministic: a failure reproduces
    // The time limit changes how many rounds run, not what a given round does, as the damage
    // depends on the seed alone.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int rounds = 0, opened = 0;

    for (; rounds < 3000 && juce::Time::getMillisecondCounter() < deadline; ++rounds)
    {
        // A copy, so damage doesn't build up from round to round.
        auto bytes = seeds[rounds % 2];
        // An index into the bytes as they are now, since earlier damage may have changed their
        // number. There must be at least one byte, which the check after the switch ensures.
        const auto pick = [&] { return (size_t) random.nextInt ((int) bytes.size()); };

        for (int m = 0, n = 1 + random.nextInt (3); m < n; ++m)
        {
            switch (random.nextInt (5))
            {
                case 0:  bytes[pick()] = (char) random.nextInt (256); break;
                // The new size is below the old one, so this always shortens the file, possibly to
                // nothing.
                case 1:  bytes.resize (pick()); break;
                case 2:  // a chunk size that lies
                {
                    // Rounded down to a multiple of 4, for example 22 to 20, where many of the
                    // size fields lie. Near the end of the file fewer than 4 bytes may be left,
                    // hence the second bound in the loop.
                    const auto at = pick() & ~(size_t) 3;
                    for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
                        bytes[at + k] = (char) (random.nextBool() ? 0xff : random.nextInt (256));
                    break;
                }
                case 3:  // a chunk kind the readers parse, in a random place
                {
                    static const char* const kinds[] = { "cue ", "axml", "iXML", "LIST", "bext", "smpl", "MARK", "COMT", "data", "fmt " };
                    const auto at = pick();
                    // The 10 must match the number of kinds above. Within the last 3 bytes just
                    // part of the kind is written, so the copy stays inside the array.
                    std::memcpy (bytes.data() + at, kinds[random.nextInt (10)], juce::jmin ((size_t) 4, bytes.size() - at));
                    break;
                }
                // Puts in 0 to 15 copies of one byte, which shifts all that follows away from
                // where the chunk sizes say it is.
                default: bytes.insert (bytes.begin() + (long) pick(), (size_t) random.nextInt (16), (char) random.nextInt (256)); break;
            }

            // Leaves the damage loop: with no bytes left, pick would have no valid index to give.
            if (bytes.empty())
                break;
        }

        // The extension must go with the seed picked above, as the opener turns down a file by its
        // extension.
        const auto file = write (folder, rounds % 2 == 0 ? "fuzz.wav" : "fuzz.aiff", bytes);

        // No reader is a valid outcome for a damaged file; what counts is that the call returns.
        if (auto reader = AudioFileOpener::openReader (formats.manager, file))
        {
            ++opened;
            EXPECT_EQ (reader->metadataValues.size(), 0) << reader->metadataValues.getDescription() << " round " << rounds;
            // The values are dropped, as there is nothing to compare them with; the point is to
            // run the decoding. The limit keeps a false length from asking for a huge buffer.
            samplesOf (*reader, 100000);
        }
    }

    // These two guard against an empty pass: a machine so slow that hardly any rounds ran, or an
    // opener that refused every file and so never reached the checks in the loop.
    EXPECT_GT (rounds, 100);
    EXPECT_GT (opened, 0);
}

// The MIDI file reader against the library's own reader: the same files accepted, the
// same events at the same ticks and the same note pairs, on hand-made files of every
// part of the format and on a bounded, deterministic run of random and damaged ones;
// and the event budget that bounds what a file may cost.

#include "base/MidiFileReader.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    void put32 (Bytes& b, juce::uint32 v)   { for (int s = 24; s >= 0; s -= 8) b.push_back ((juce::uint8) (v >> s)); }
    void put16 (Bytes& b, juce::uint16 v)   { b.push_back ((juce::uint8) (v >> 8)); b.push_back ((juce::uint8) v); }

    void putVarLen (Bytes& b, juce::uint32 v)
    {
        juce::uint8 groups[5];
        int n = 0;
        do { groups[n++] = (juce::uint8) (v & 0x7f); v >>= 7; } while (v != 0 && n < 5);
        while (n-- > 0)
            b.push_back ((juce::uint8) (groups[n] | (n > 0 ? 0x80 : 0)));
    }

    /** A standard MIDI file of the tracks' event bytes (each given its end event). */
    Bytes smf (const std::vector<Bytes>& tracks, int format = 1, int division = 480)
    {
        Bytes b { 'M', 'T', 'h', 'd' };
        put32 (b, 6);
        put16 (b, (juce::uint16) format);
        put16 (b, (juce::uint16) tracks.size());
        put16 (b, (juce::uint16) division);

        for (auto track : tracks)
        {
            track.insert (track.end(), { 0x00, 0xff, 0x2f, 0x00 });
            b.insert (b.end(), { 'M', 'T', 'r', 'k' });
            put32 (b, (juce::uint32) track.size());
            b.insert (b.end(), track.begin(), track.end());
        }

        return b;
    }

    /** One line per event: its tick, its bytes and the index of the note-off it is paired with. */
    juce::StringArray describe (const juce::MidiMessageSequence& sequence)
    {
        std::map<const void*, int> index;
        for (int i = 0; i < sequence.getNumEvents(); ++i)
            index[sequence.getEventPointer (i)] = i;

        juce::StringArray lines;
        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto* e = sequence.getEventPointer (i);
            const auto off = e->noteOffObject != nullptr ? index.at (e->noteOffObject) : -1;
            lines.add (juce::String (e->message.getTimeStamp()) + " " + juce::String::toHexString (e->message.getRawData(), e->message.getRawDataSize())
                       + " -> " + juce::String (off));
        }
        return lines;
    }

    struct Reading
    {
        bool ok = false;
        short timeFormat = 0;
        std::vector<juce::StringArray> tracks;
    };

    Reading byTheLibrary (const Bytes& bytes)
    {
        Reading r;
        juce::MidiFile file;
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        r.ok = file.readFrom (in, true);

        if (r.ok)
        {
            r.timeFormat = file.getTimeFormat();
            for (int t = 0; t < file.getNumTracks(); ++t)
                r.tracks.push_back (describe (*file.getTrack (t)));
        }
        return r;
    }

    Reading byOurReader (const Bytes& bytes, juce::String* problemOut = nullptr, int maxEvents = MidiFileReader::defaultMaxEvents)
    {
        Reading r;
        MidiFileReader::Contents contents;
        juce::String problem;
        r.ok = MidiFileReader::read (bytes.data(), bytes.size(), contents, problem, maxEvents);

        if (problemOut != nullptr)
            *problemOut = problem;

        if (r.ok)
        {
            r.timeFormat = contents.timeFormat;
            for (auto& track : contents.tracks)
                r.tracks.push_back (describe (*track));
        }
        else
        {
            EXPECT_TRUE (problem.isNotEmpty());
            EXPECT_TRUE (contents.tracks.empty());
        }
        return r;
    }

    /** The two readers agree on the bytes; gives a description of the first difference. */
    ::testing::AssertionResult agree (const Bytes& bytes)
    {
        const auto theirs = byTheLibrary (bytes);
        const auto ours = byOurReader (bytes);

        if (theirs.ok != ours.ok)
            return ::testing::AssertionFailure() << "the library " << (theirs.ok ? "reads" : "refuses") << " it, ours "
                                                 << (ours.ok ? "reads" : "refuses") << " it";
        if (! ours.ok)
            return ::testing::AssertionSuccess();

        if (theirs.timeFormat != ours.timeFormat || theirs.tracks.size() != ours.tracks.size())
            return ::testing::AssertionFailure() << "time format or track count differ";

        for (size_t t = 0; t < ours.tracks.size(); ++t)
            if (theirs.tracks[t] != ours.tracks[t])
                return ::testing::AssertionFailure() << "track " << t << ": the library gives\n"
                                                     << theirs.tracks[t].joinIntoString ("\n") << "\nours\n"
                                                     << ours.tracks[t].joinIntoString ("\n");

        return ::testing::AssertionSuccess();
    }

    Bytes hex (std::initializer_list<int> values)
    {
        Bytes b;
        for (auto v : values)
            b.push_back ((juce::uint8) v);
        return b;
    }

    /** A random track: notes of a few keys on two channels (struck again, released by
        note-off or by a velocity of 0, some never), running status, controllers, system
        exclusive, meta events, odd delays and now and then a stray byte. */
    Bytes randomTrack (juce::Random& random)
    {
        Bytes b;
        const int events = random.nextInt (40);

        for (int i = 0; i < events; ++i)
        {
            const int delayKind = random.nextInt (10);
            if (delayKind < 5)          b.push_back (0);
            else if (delayKind < 8)     putVarLen (b, (juce::uint32) random.nextInt (300));
            else if (delayKind < 9)     putVarLen (b, (juce::uint32) random.nextInt (0x0fffffff));
            else                        b.insert (b.end(), { 0xff, 0xff, 0xff, 0xff, 0x7f });   // five bytes: invalid

            const int channel = random.nextInt (2);
            const auto key = (juce::uint8) (60 + random.nextInt (3));

            switch (random.nextInt (11))
            {
                case 0: case 1: case 2:  b.insert (b.end(), { (juce::uint8) (0x90 | channel), key, (juce::uint8) (1 + random.nextInt (127)) }); break;
                case 3:                  b.insert (b.end(), { (juce::uint8) (0x90 | channel), key, 0 }); break;
                case 4:                  b.insert (b.end(), { (juce::uint8) (0x80 | channel), key, 0x40 }); break;
                case 5:                  b.insert (b.end(), { key, (juce::uint8) random.nextInt (128) }); break;   // running status
                case 6:                  b.insert (b.end(), { (juce::uint8) (0xb0 | channel), key, 1 }); break;
                case 7:                  b.insert (b.end(), { (juce::uint8) (0xc0 | channel), key }); break;
                case 8:
                {
                    const int n = random.nextInt (6);
                    b.push_back (random.nextBool() ? 0xf0 : 0xf7);
                    putVarLen (b, (juce::uint32) (n + 1));
                    for (int k = 0; k < n; ++k) b.push_back ((juce::uint8) random.nextInt (128));
                    b.push_back (0xf7);
                    break;
                }
                case 9:
                {
                    const int n = random.nextInt (5);
                    b.insert (b.end(), { 0xff, (juce::uint8) random.nextInt (0x80) });
                    putVarLen (b, (juce::uint32) n);
                    for (int k = 0; k < n; ++k) b.push_back ((juce::uint8) random.nextInt (256));
                    break;
                }
                default:                 b.push_back ((juce::uint8) random.nextInt (256)); break;
            }
        }

        return b;
    }

    Bytes randomFile (juce::Random& random)
    {
        std::vector<Bytes> tracks;
        for (int t = 0, n = 1 + random.nextInt (3); t < n; ++t)
            tracks.push_back (randomTrack (random));

        const int divisions[] = { 480, 96, 1, 0, -6400, 0x7fff };
        auto b = smf (tracks, random.nextInt (4) == 0 ? 0 : 1, divisions[random.nextInt (6)]);

        // Damage now and then: flipped bytes, a cut, bytes after the end, a wrapper.
        switch (random.nextInt (8))
        {
            case 0:
                for (int i = 0, n = 1 + random.nextInt (4); i < n; ++i)
                    b[(size_t) random.nextInt ((int) b.size())] = (juce::uint8) random.nextInt (256);
                break;
            case 1:  b.resize ((size_t) random.nextInt ((int) b.size())); break;
            case 2:  b.insert (b.end(), { 0x00, 0x01 }); break;
            case 3:
            {
                Bytes riff { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0, 0 };
                b.insert (b.begin(), riff.begin(), riff.end());
                break;
            }
            default: break;
        }

        return b;
    }
}

TEST (MidiFileReader, HandMadeFilesReadAsTheLibraryReadsThem)
{
    struct Case { const char* what; Bytes bytes; };
    const Case cases[] = {
        { "notes, a key struck again while it sounds, running status, release by velocity 0",
          smf ({ hex ({ 0x00, 0x90, 60, 100, 0x10, 62, 90, 0x10, 60, 80, 0x10, 60, 0, 0x10, 0x80, 62, 64 }) }) },
        { "note-off and note-on on one tick: the off sorts first",
          smf ({ hex ({ 0x00, 0x90, 60, 100, 0x60, 0x90, 60, 100, 0x00, 0x80, 60, 0 }) }) },
        { "a note never released", smf ({ hex ({ 0x00, 0x91, 64, 100 }) }) },
        { "system exclusive, an escape, meta events with text",
          smf ({ hex ({ 0x00, 0xf0, 0x03, 0x7e, 0x01, 0xf7, 0x00, 0xf7, 0x02, 0x01, 0x02, 0x00, 0xff, 0x03, 0x02, 'h', 'i',
                        0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08 }) }) },
        { "two tracks on two channels", smf ({ hex ({ 0x00, 0x90, 60, 1 }), hex ({ 0x05, 0x91, 60, 1, 0x05, 0x81, 60, 0 }) }) },
        { "a delay of four bytes", smf ({ hex ({ 0x8f, 0xff, 0xff, 0x7f, 0x90, 60, 100 }) }) },
        { "a delay of five bytes ends the track", smf ({ hex ({ 0x00, 0x90, 60, 100, 0xff, 0xff, 0xff, 0xff, 0x7f, 0x80, 60, 0 }) }) },
        { "running status without a status before", smf ({ hex ({ 0x00, 60, 100 }) }) },
        { "SMPTE division", smf ({ hex ({ 0x00, 0x90, 60, 100 }) }, 0, (juce::uint16) 0xe728) },
        { "division 0", smf ({ hex ({ 0x00, 0x90, 60, 100 }) }, 0, 0) },
        { "format 0 with two tracks", smf ({ hex ({}), hex ({}) }, 0) },
        { "format 3", smf ({ hex ({}) }, 3) },
        { "an empty track", smf ({ hex ({}) }) },
        { "text", hex ({ 'n', 'o', 't', ' ', 'M', 'I', 'D', 'I' }) },
        { "nothing", hex ({}) },
    };

    for (auto& c : cases)
        EXPECT_TRUE (agree (c.bytes)) << c.what;

    // Chunks the header does not describe as the tracks: another kind, a cut one, bytes after.
    auto unknownChunk = smf ({ hex ({ 0x00, 0x90, 60, 1 }), hex ({}) });
    unknownChunk[unknownChunk.size() - 12 + 0] = 'X';   // the second chunk is "XTrk"
    EXPECT_TRUE (agree (unknownChunk)) << "a chunk of another kind";

    auto cut = smf ({ hex ({ 0x00, 0x90, 60, 1, 0x00, 0x80, 60, 0 }) });
    cut.resize (cut.size() - 3);
    EXPECT_TRUE (agree (cut)) << "a track cut short";

    auto after = smf ({ hex ({ 0x00, 0x90, 60, 1 }) });
    after.push_back (0);
    EXPECT_TRUE (agree (after)) << "a byte after the last track";
}

TEST (MidiFileReader, RandomAndDamagedFilesReadAsTheLibraryReadsThem)
{
    juce::Random random (20260107);   // deterministic: a failure reproduces
    int rounds = 0, read = 0;

    for (; rounds < 4000; ++rounds)
    {
        const auto bytes = randomFile (random);
        const auto result = agree (bytes);
        ASSERT_TRUE (result) << "round " << rounds << ": " << juce::String::toHexString (bytes.data(), (int) bytes.size());
        read += byOurReader (bytes).ok ? 1 : 0;
    }

    // The run covers files that are read as well as files that are refused.
    EXPECT_GT (read, rounds / 4);
    EXPECT_LT (read, rounds);
}

TEST (MidiFileReader, ManyNotesOnOneTickAreMatchedInOnePass)
{
    // Struck and released on one tick: every release sorts before every strike, so each
    // strike but the last is ended by a note-off added before the next one.
    for (const int pairs : { 2000, 100000 })
    {
        Bytes track { 0x00, 0x90, 0x3c, 0x64 };
        for (int i = 1; i < pairs; ++i)
            track.insert (track.end(), { 0x00, 0x3c, 0x00, 0x00, 0x3c, 0x64 });
        track.insert (track.end(), { 0x00, 0x3c, 0x00 });
        const auto bytes = smf ({ track }, 0);

        if (pairs <= 2000)
            EXPECT_TRUE (agree (bytes));   // the library's own matching takes long beyond a few thousand

        MidiFileReader::Contents contents;
        juce::String problem;
        ASSERT_TRUE (MidiFileReader::read (bytes.data(), bytes.size(), contents, problem)) << problem;
        ASSERT_EQ (contents.tracks.size(), 1u);
        const auto& events = *contents.tracks[0];
        EXPECT_EQ (events.getNumEvents(), 3 * pairs);   // the releases, the strikes, the added note-offs, the end

        int unmatched = 0;
        for (auto* e : events)
            if (e->message.isNoteOn() && e->noteOffObject == nullptr)
                ++unmatched;
        EXPECT_EQ (unmatched, 1) << pairs;
    }
}

TEST (MidiFileReader, AFileHoldingMoreEventsThanTheBudgetIsRefusedWithTheReason)
{
    // A million note-ons in running status that are never released (3 MB).
    Bytes track { 0x00, 0x90, 0x00, 0x64 };
    for (int i = 1; i < 1000000; ++i)
        track.insert (track.end(), { 0x00, (juce::uint8) (i % 128), 0x64 });
    const auto bytes = smf ({ track }, 0);

    juce::String problem;
    EXPECT_FALSE (byOurReader (bytes, &problem).ok);
    EXPECT_EQ (problem, "The file holds more than 1000000 MIDI events, far more than a song has.");

    // The note-offs added for keys struck again count too: 300,000 strikes of one key
    // hold 600,000 events.
    Bytes struck { 0x00, 0x90, 0x3c, 0x64 };
    for (int i = 1; i < 300000; ++i)
        struck.insert (struck.end(), { 0x00, 0x3c, 0x64 });
    const auto strikes = smf ({ struck }, 0);

    EXPECT_TRUE (byOurReader (strikes, &problem, 600000).ok) << problem;
    EXPECT_FALSE (byOurReader (strikes, &problem, 599999).ok);
    EXPECT_TRUE (problem.startsWith ("The file holds more than 599999 MIDI events")) << problem;
}

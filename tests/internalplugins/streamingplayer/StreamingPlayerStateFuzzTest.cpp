// The Streaming Audio File Player's state as a gig hands it over, hostile and damaged: a
// fixed corpus (nesting 100,000 deep, tracks that are pipes, folders or audio files whose
// metadata would crash the readers, lying headers) and a bounded, deterministic run of
// mutations of a real state with markers and actions. Each is read without a crash or a
// hang, and leaves a player that saves and plays.

#include "StreamingPlayerFixture.h"

#include "PipeReleaser.h"
#include "base/DialogService.h"

#include <gtest/gtest.h>

using P = StreamingAudioFilePlayerProcessor;

namespace
{
    // Builds a state block by hand: a tag word, the length, the text and a closing zero. The
    // length includes that zero, so three bytes of text give a length of 4 and a block of 12
    // bytes. JUCE's copyXmlToBinary takes a parsed element and so could not carry the broken text
    // these tests need.
    juce::MemoryBlock blockOfBytes (const std::string& bytes)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.size() + 1);
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock blockOf (const juce::String& xml)   { return blockOfBytes (xml.toStdString()); }

    // Paths and inner markup go in as they are, without escaping, so a path must hold no quote or
    // ampersand if the XML is meant to be well formed. Each track gets the same inner markup.
    juce::String trackList (const juce::StringArray& paths, const juce::String& inside = {})
    {
        juce::String s ("<KVStreamingFilePlayer><TrackList selectedTrack=\"0\">");
        for (auto& p : paths)
            s << "<Track pathToTrack=\"" << p << "\" volume=\"1\"><Markers>" << inside << "</Markers></Track>";
        return s + "</TrackList></KVStreamingFilePlayer>";
    }

    // Takes one state through loading, saving and two blocks of playing. It checks no values: a
    // crash or a hang is the failure. The rig is shared between calls, so each state is also read
    // over whatever the last one left behind.
    void readSaveAndPlay (kvtest::StreamRig& rig, const juce::MemoryBlock& state)
    {
        rig.player.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        rig.player.getStateInformation (saved);
        rig.play();
        rig.render (512);
        rig.stop();
    }

    /** A WAV of a few samples with one extra chunk before them. */
    void writeWavWith (const juce::File& file, const char* kind, const juce::String& body)
    {
        // The size field gives the body without padding, and an odd body gets one zero after it,
        // because RIFF chunks start at even offsets. The kind must supply four characters.
        juce::MemoryOutputStream chunk;
        chunk.write (kind, 4);
        chunk.writeInt ((int) body.getNumBytesAsUTF8());
        chunk.write (body.toRawUTF8(), body.getNumBytesAsUTF8());
        if (body.getNumBytesAsUTF8() % 2 != 0)
            chunk.writeByte (0);

        juce::MemoryOutputStream wav;
        const juce::uint8 fmt[] = { 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0xbb, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0 };
        const int samples = 4800;
        wav.write ("RIFF", 4);
        // Counts all that follows this field: 4 for "WAVE", the format chunk, the extra chunk, 8
        // for the data header and 9600 bytes of samples. With the 700,000 byte body used below
        // that is 4 + 24 + 700,008 + 8 + 9600 = 709,644.
        wav.writeInt ((int) (4 + sizeof (fmt) + chunk.getDataSize() + 8 + samples * 2));
        wav.write ("WAVE", 4);
        wav.write (fmt, sizeof (fmt));
        wav.write (chunk.getData(), chunk.getDataSize());
        wav.write ("data", 4);
        wav.writeInt (samples * 2);
        for (int i = 0; i < samples; ++i)
            wav.writeShort ((short) (i % 200 - 100));
        file.replaceWithData (wav.getData(), wav.getDataSize());
    }

    // Damages the text in one of several ways drawn from the given generator, so the same seed
    // gives the same sequence. The text may come in empty from an earlier cut, and each branch has
    // to cope with that.
    std::string mutate (std::string s, juce::Random& random)
    {
        static const char* const values[] = { "-1", "0", "1e308", "nan", "2147483647", "-2147483648", "", "zz", "/dev/zero",
                                              "/nonexistent/a.wav", "ffffffffffff" };
        // An index inside the text, or 0 when it is empty, because nextInt needs a range of at
        // least one.
        const auto pick = [&] { return (size_t) random.nextInt ((int) juce::jmax ((size_t) 1, s.size())); };

        switch (random.nextInt (6))
        {
            // The new length is below the old one, so text that is not empty loses at least its
            // last byte.
            case 0:  s.resize (pick()); break;
            case 1:  for (int i = 0, n = 1 + random.nextInt (8); i < n && ! s.empty(); ++i) s[pick()] = (char) random.nextInt (256); break;
            case 2:
            case 3:
            {
                // Takes the next attribute after a random spot and swaps its value, leaving the
                // quotes. In volume="1" the match is at the equals sign, so the value starts two
                // further on and is end - quote - 2 = 1 character long. Two of the six draws lead
                // here, which makes this the likeliest damage.
                const auto quote = s.find ("=\"", pick());
                if (quote == std::string::npos) break;
                const auto end = s.find ('"', quote + 2);
                if (end == std::string::npos) break;
                s.replace (quote + 2, end - quote - 2, values[random.nextInt (juce::numElementsInArray (values))]);
                break;
            }
            case 4:  // an element twice
            {
                // The space after the name keeps the enclosing "<Markers>" from matching. The 9
                // added to the end is the length of "</Marker>", so the whole element is copied in
                // front of itself, with the same number and time.
                const auto start = s.find ("<Marker ", pick());
                if (start == std::string::npos) break;
                const auto end = s.find ("</Marker>", start);
                if (end == std::string::npos) break;
                s.insert (start, s.substr (start, end + 9 - start));
                break;
            }
            default:
            {
                // Opens and closes 1 to 400 elements in balance and puts them right after a tag's
                // end, so the XML can stay well formed and the nesting gets past the parser. If no
                // tag ends after the chosen spot, they go at the end of the text.
                const int depth = 1 + random.nextInt (400);
                std::string open, close;
                for (int i = 0; i < depth; ++i) { open += "<n>"; close += "</n>"; }
                const auto at = s.find ('>', pick());
                s.insert (at == std::string::npos ? s.size() : at + 1, open + close);
                break;
            }
        }

        return s;
    }
}

TEST (StreamingPlayerStateFuzz, HostileStatesAreReadWithoutACrashOrAHang)
{
    kvtest::StreamRig rig;
    kvtest::PipeReleaser pipes;
    DialogService::ScopedHandler boxes (0);

    const auto pipe = rig.cacheFolder / "pipe.wav";
    ASSERT_TRUE (pipes.make (pipe));
    const auto deepAxml = rig.cacheFolder / "deep-axml.wav";
    // The body is 300,000 + 400,000 bytes. It sits in the file's metadata, so the nesting is met
    // by whatever reads the audio file, not by the parser of the state.
    writeWavWith (deepAxml, "axml", juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000));
    const auto wav = rig.cacheFolder / "plain.wav";
    ASSERT_TRUE (kvtest::writeWavFile (wav, 48000.0, 2, 4800, kvtest::constant ({ 0.1f, 0.2f })));

    const auto deep = juce::String::repeatedString ("<P>", 100000) + juce::String::repeatedString ("</P>", 100000);
    struct Case { const char* what; juce::MemoryBlock state; };
    std::vector<Case> cases = {
        { "nested 100,000 deep", blockOf (deep) },
        { "nested inside a marker", blockOf (trackList ({ wav.getFullPathName() }, "<Marker markerNumber=\"0\">" + deep + "</Marker>")) },
        { "a track that is a pipe", blockOf (trackList ({ pipe.getFullPathName() })) },
        { "a track that is a folder or a device", blockOf (trackList ({ rig.cacheFolder.get().getFullPathName(), "/dev/zero" })) },
        { "a track whose metadata nests 100,000 deep", blockOf (trackList ({ deepAxml.getFullPathName() })) },
        { "markers at every odd time", blockOf (trackList ({ wav.getFullPathName() },
              "<Marker markerNumber=\"2147483647\" markerTime=\"1e308\" markerType=\"-7\" isActiveLoop=\"1\"/>"
              "<Marker markerNumber=\"-1\" markerTime=\"nan\" markerType=\"1\" isActiveLoop=\"1\"/>")) },
    };

    auto lying = blockOf (trackList ({ wav.getFullPathName() }));
    // Byte 5 belongs to the length field at bytes 4 to 7, least significant first. Setting it to
    // 0x7f makes the length at least 32,512, far more than this short block holds.
    static_cast<juce::uint8*> (lying.getData())[5] = 0x7f;
    cases.push_back ({ "a length past the block", lying });
    // Just the size of the tag and length fields, with no text behind them.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (8, true) });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        readSaveAndPlay (rig, c.state);
    }

    // The track whose metadata nests deep plays: its samples are there.
    rig.player.setStateInformation (cases[4].state.getData(), (int) cases[4].state.getSize());
    // The index 4 is the track with the deeply nested metadata in the list above, so a case
    // inserted before it would point these checks at another state.
    EXPECT_EQ (rig.player.getTrackList().getNumTracks(), 1);
    EXPECT_FALSE (rig.player.getTrackList().getTrack (0)->isMissing);

    // A real state, mutated: a bounded run from a fixed seed.
    auto& list = rig.player.getTrackList();
    // The real state starts from an empty list, so the seed text holds only this one track and its
    // three markers. The second loop start closes the region that the first one opened.
    list.clear();
    ASSERT_TRUE (list.addTrack (wav.getFullPathName()));
    auto* marker = list.getTrack (0)->addMarker (0.01f, Marker::cueMarker, 0xff00ff00, "Cue");
    ASSERT_NE (marker, nullptr);
    marker->actions.addAction ("Display Message", { { "actionEnabled", true }, { "Display", "Hello" } });
    list.getTrack (0)->addMarker (0.02f, Marker::loopStart, 0xffff0000, "Loop 1");
    list.getTrack (0)->addMarker (0.05f, Marker::loopStart, 0xffff0000, "Loop 2");
    juce::MemoryBlock real;
    rig.player.getStateInformation (real);
    // Drops the 8 bytes of header and the closing zero, 9 in all, leaving the bare XML.
    // blockOfBytes puts both back with a length that fits the mutated text.
    const auto seed = juce::String::fromUTF8 (static_cast<const char*> (real.getData()) + 8, (int) real.getSize() - 9).toStdString();

    juce::Random random (20260110);   // deterministic: a failure reproduces
    // The run ends after 300 rounds or 20 seconds, whichever comes first, so a slow machine does
    // fewer rounds of the same sequence.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int rounds = 0;

    for (; rounds < 300 && juce::Time::getMillisecondCounter() < deadline; ++rounds)
    {
        // Each round begins again from the intact seed and stacks one to three mutations, so
        // damage does not pile up over the run.
        auto text = seed;
        for (int i = 0, n = 1 + random.nextInt (3); i < n; ++i)
            text = mutate (text, random);

        readSaveAndPlay (rig, blockOfBytes (text));
    }

    // Shows that the time limit did not cut the run down to almost nothing.
    EXPECT_GT (rounds, 30);
    EXPECT_EQ (pipes.getReleases(), 0) << "a pipe was opened";
    // Runs pending messages while the rig and the dialog handler still exist.
    kvtest::pump (50);
}

// The MIDI File Player's state as a gig hands it over, hostile and damaged: a fixed
// corpus (nesting 100,000 deep, lying headers, songs whose stored files are refused)
// and a bounded, deterministic run of mutations of a real state. Each is read without a
// crash, leaves a player that saves and plays, and takes no longer than its bytes allow.

#include "MidiFilePlayerFixture.h"

#include <gtest/gtest.h>

using P = MidiFilePlayerAudioProcessor;

namespace
{
    /** The form juce::AudioProcessor::copyXmlToBinary writes: magic, length, text, zero
        (the text's bytes as they are, valid UTF-8 or not). */
    juce::MemoryBlock blockOfBytes (const std::string& bytes)
    {
        // The header is eight bytes, a little-endian magic number and then the length, which
        // counts the closing zero. The text therefore starts at offset 8 and the block is nine
        // bytes longer than the text; the mutation run below relies on both numbers to cut the
        // text out again.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.size() + 1);
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock blockOf (const juce::String& xml)   { return blockOfBytes (xml.toStdString()); }

    juce::String song (int slot, const juce::String& path, const juce::MemoryBlock& smf)
    {
        // The path goes into the attribute unescaped, so a caller must not pass quotes, ampersands
        // or angle brackets. The stored bytes are in JUCE's own base64 form, a decimal byte count
        // and a dot before the data, which needs no escaping.
        return "<SONG MidiFileName=\"" + path + "\" AbsSongNumber=\"" + juce::String (slot) + "\"><SMFBinary>"
               + smf.toBase64Encoding() + "</SMFBinary></SONG>";
    }

    /** Reads the state into a fresh player, saves it and renders a few blocks. */
    void readSaveAndPlay (const juce::MemoryBlock& state)
    {
        kvtest::PlayerBench b;
        // Set before the state is read: refused songs then report to this empty callback instead
        // of asking for a message box. Nothing here is asserted; a state passes when reading,
        // saving and four blocks of playing all return.
        b.player.onWarning = [] (const juce::String&) {};
        b.player.setStateInformation (state.getData(), (int) state.getSize());

        juce::MemoryBlock saved;
        b.player.getStateInformation (saved);
        b.player.setParameter (P::playParameter, 1.0f);
        for (int i = 0; i < 4; ++i)
            b.block (10.0);
    }

    // Applies one random change and returns the result. All choices come from the passed
    // generator, so the same seed repeats the same texts. A change that finds no match after its
    // picked position leaves the text as it was.
    std::string mutate (std::string s, juce::Random& random)
    {
        static const char* const values[] = { "-1", "0", "127", "128", "2147483647", "-2147483648", "1e308", "nan", "", "x",
                                              "/dev/zero", "/nonexistent/a.mid" };
        // A position from 0 to size - 1. nextInt needs a bound above zero, hence the 1 for an
        // empty text, for which pick gives 0.
        const auto pick = [&] { return (size_t) random.nextInt ((int) juce::jmax ((size_t) 1, s.size())); };

        switch (random.nextInt (7))
        {
            case 0:  s.resize (pick()); break;
            // Overwrites one to eight bytes with any value, zero and invalid UTF-8 included,
            // without changing the length.
            case 1:  for (int i = 0, n = 1 + random.nextInt (8); i < n && ! s.empty(); ++i) s[pick()] = (char) random.nextInt (256); break;
            case 2:
            case 3:
            {
                // Takes the next attribute after the position and swaps what is between its
                // quotes: AbsSongNumber="5" may become AbsSongNumber="128". The 2 skips the equals
                // sign and the opening quote.
                const auto quote = s.find ("=\"", pick());
                if (quote == std::string::npos) break;
                const auto end = s.find ('"', quote + 2);
                if (end == std::string::npos) break;
                s.replace (quote + 2, end - quote - 2, values[random.nextInt (juce::numElementsInArray (values))]);
                break;
            }
            case 4:  // a song twice, or one more in another slot
            {
                const auto start = s.find ("<SONG", pick());
                if (start == std::string::npos) break;
                // The 7 is the length of the closing tag, so the whole element is copied in front
                // of itself and two songs claim one slot. A later change of the same round may
                // give one of them another number.
                const auto end = s.find ("</SONG>", start);
                if (end == std::string::npos) break;
                s.insert (start, s.substr (start, end + 7 - start));
                break;
            }
            case 5:  // damaged stored bytes
            {
                const auto at = s.find ("<SMFBinary>", pick());
                if (at == std::string::npos) break;
                // The 11 skips the tag itself. The cut starts within the first 40 characters, so
                // it can damage the leading byte count as well as the data, and removes up to 29
                // characters.
                const auto from = at + 11 + (size_t) random.nextInt (40);
                if (from < s.size()) s.erase (from, (size_t) random.nextInt (30));
                break;
            }
            default: // nesting somewhere
            {
                const int depth = 1 + random.nextInt (400);
                std::string open, close;
                for (int i = 0; i < depth; ++i) { open += "<n>"; close += "</n>"; }
                s.insert (s.find ('>', pick()) == std::string::npos ? s.size() : s.find ('>', pick()) + 1, open + close);
                break;
            }
        }

        return s;
    }
}

TEST (MidiFilePlayerStateFuzz, HostileStatesAreReadWithoutACrash)
{
    const auto note = kvtest::smfBytes (480, kvtest::oneBar());
    juce::MemoryBlock neverReleased;
    {
        // A format 0 file written by hand. The first event carries the note-on status and the rest
        // use running status, three bytes each: delta 0, note, velocity 100. That makes 1,000,000
        // notes at tick 0 without a single note-off.
        juce::MemoryOutputStream track;
        track.write ("\x00\x90\x00\x64", 4);
        for (int i = 1; i < 1000000; ++i)
        {
            const char event[] = { 0, (char) (i % 128), 0x64 };
            track.write (event, 3);
        }
        track.write ("\x00\xff\x2f\x00", 4);
        juce::MemoryOutputStream out;
        out.write ("MThd", 4); out.writeIntBigEndian (6); out.writeShortBigEndian (0); out.writeShortBigEndian (1);
        out.writeShortBigEndian (480); out.write ("MTrk", 4); out.writeIntBigEndian ((int) track.getDataSize());
        out.write (track.getData(), track.getDataSize());
        neverReleased = out.getMemoryBlock();
    }

    const juce::String deep = juce::String::repeatedString ("<P>", 100000) + juce::String::repeatedString ("</P>", 100000);
    struct Case { const char* what; juce::MemoryBlock state; };
    std::vector<Case> cases = {
        { "nested 100,000 deep", blockOf (deep) },
        { "nested inside a song", blockOf ("<MIDIFILEPLUGINSTATE>" + song (0, "/a.mid", note).replace ("</SONG>", deep + "</SONG>") + "</MIDIFILEPLUGINSTATE>") },
        { "a million notes never released", blockOf ("<MIDIFILEPLUGINSTATE>" + song (0, "/nowhere/x.mid", neverReleased) + "</MIDIFILEPLUGINSTATE>") },
        { "slots far outside", blockOf ("<MIDIFILEPLUGINSTATE SelectedSongIndex=\"2147483647\" SelectedBankIndex=\"-9\">"
                                        + song (-5, "/x.mid", note) + song (2147483647, "/y.mid", note) + "</MIDIFILEPLUGINSTATE>") },
        { "the file is /dev/zero", blockOf ("<MIDIFILEPLUGINSTATE><SONG MidiFileName=\"/dev/zero\" AbsSongNumber=\"1\"/></MIDIFILEPLUGINSTATE>") },
    };

    // Headers that lie about the text's length, or are not the wrapper's.
    auto lying = blockOf ("<MIDIFILEPLUGINSTATE/>");
    // Byte 4 is the low byte of the length. The text has 22 characters, so the length was 23; now
    // it claims 255 in a block of 31 bytes.
    static_cast<juce::uint8*> (lying.getData())[4] = 0xff;
    cases.push_back ({ "a length past the block", lying });
    auto wrongMagic = blockOf ("<MIDIFILEPLUGINSTATE/>");
    static_cast<juce::uint8*> (wrongMagic.getData())[0] ^= 1;
    cases.push_back ({ "another magic number", wrongMagic });
    cases.push_back ({ "eight bytes", juce::MemoryBlock (8, true) });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        readSaveAndPlay (c.state);
    }

    // A real state, mutated: a bounded run from a fixed seed.
    kvtest::PlayerBench a;
    ASSERT_EQ (a.load (kvtest::oneBar(), 0, "zero"), 0);
    ASSERT_EQ (a.load (kvtest::oneBar (90.0), 5, "five"), 5);
    a.player.setParameter (P::loopParameter, 1.0f);
    juce::MemoryBlock real;
    a.player.getStateInformation (real);
    // Cuts off the eight header bytes and the closing zero, so the changes work on the text and
    // blockOfBytes gives each result a length that fits it again.
    const auto seed = juce::String::fromUTF8 (static_cast<const char*> (real.getData()) + 8, (int) real.getSize() - 9).toStdString();

    juce::Random random (20260109);   // deterministic: a failure reproduces
    // Bounds the run on a slow machine. The clock is read between rounds, so a round that has
    // begun is finished; the check after the loop fails if 50 rounds or fewer were done.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int rounds = 0;

    for (; rounds < 400 && juce::Time::getMillisecondCounter() < deadline; ++rounds)
    {
        // Each round starts from the unchanged text, so damage does not pile up beyond the one to
        // three changes made here.
        auto text = seed;
        for (int i = 0, n = 1 + random.nextInt (3); i < n; ++i)
            text = mutate (text, random);

        auto state = blockOfBytes (text);
        // In about one round of ten, one of the four length bytes is damaged too. This has to
        // follow blockOfBytes, which writes a correct length.
        if (random.nextInt (10) == 0)
            static_cast<juce::uint8*> (state.getData())[4 + random.nextInt (4)] = (juce::uint8) random.nextInt (256);

        readSaveAndPlay (state);
    }

    EXPECT_GT (rounds, 50);
}

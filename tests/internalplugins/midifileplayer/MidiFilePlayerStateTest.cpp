// The MIDI File Player's saved state: songs with their bytes and settings in their
// slots, saving while playing, missing files, and states that are not the player's.
#include "MidiFilePlayerFixture.h"
#include "internalplugins/midifileplayer/MidiFilePlayerSongItem.h"
#include "base/DialogService.h"

#include "MessagePump.h"
#include "PipeReleaser.h"

#include <gtest/gtest.h>

using P = MidiFilePlayerAudioProcessor;

namespace
{
    // Two tracks without a tempo event: a note on channel 1 held to tick 1000, and note 36 on
    // channel 10 released at tick 100. The different lengths let a test stop between the two
    // releases.
    std::vector<std::vector<kvtest::SmfEvent>> twoTracks (int note)
    {
        return { { { 0, juce::MidiMessage::textMetaEvent (3, "Lead") }, { 0, kvtest::on (1, note) }, { 1000, kvtest::off (1, note) } },
                 { { 0, kvtest::on (10, 36) }, { 100, kvtest::off (10, 36) } } };
    }

    juce::MemoryBlock stateOf (P& p)
    {
        juce::MemoryBlock m;
        p.getStateInformation (m);
        return m;
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
    {
        // Null when the block lacks the wrapper's magic number or its text does not parse, so a
        // caller that expects damage must check.
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }

    juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock m;
        juce::AudioProcessor::copyXmlToBinary (xml, m);
        return m;
    }
}

// Gives one of three songs settings of its own, saves, restores into a second player and compares
// both the bytes and the fields.
TEST (MidiFilePlayerState, SongsReturnToTheirSlotsWithTheirSettingsAndTheSameBytes)
{
    kvtest::PlayerBench a;
    ASSERT_EQ (a.load (twoTracks (60), 0, "zero"), 0);
    ASSERT_EQ (a.load (twoTracks (62), 3, "three"), 3);
    // A load makes its song the current one, so the settings from here on go to slot 3.
    a.player.setParameter (P::loopParameter, 1.0f);
    // Parameters are normalised to 0..1. Step 2 of 0 to 5 is the eighth note, read back below as
    // quantDivisions 8.
    a.player.setParameter (P::quantizationParameter, 2.0f / 5.0f);                   // 1/8
    // Each track takes four consecutive parameters, so adding 4 reaches the second track, which is
    // tracks[1] below.
    a.player.setParameter (P::firstTrackParameter + 4 + P::trackEnable, 0.0f);       // track 2 off
    a.player.setParameter (P::firstTrackParameter + P::mappingEnable, 1.0f);         // track 1 on channel 7
    // The sixteen channels lie on steps 0 to 15, so step 6 is channel 7.
    a.player.setParameter (P::firstTrackParameter + P::mapChannelNumber, 6.0f / 15.0f);
    a.player.getCurrentSong()->manager.setStartPosition (1, 2);
    a.player.setParameter (P::loopStartParameter, 1.0f);
    // Slot 17 becomes current with none of the settings made for slot 3. The selection then goes
    // back to 3, so the saved index differs from the song loaded last.
    ASSERT_EQ (a.load (twoTracks (64), 17, "seventeen"), 17);
    a.player.selectSong (3);
    a.player.setParameter (P::startStopSyncParameter, 1.0f);

    const auto saved = stateOf (a.player);
    const auto xml = xmlOf (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MIDIFILEPLUGINSTATE");
    EXPECT_EQ (xml->getIntAttribute ("SelectedSongIndex"), 3);
    EXPECT_EQ (xml->getNumChildElements(), 3);
    // Songs are stored without the empty slots between them: child 1 is slot 3, the second of 0, 3
    // and 17.
    EXPECT_EQ (xml->getChildElement (1)->getIntAttribute ("AbsSongNumber"), 3);
    EXPECT_NE (xml->getChildElement (1)->getChildByName ("SMFBinary"), nullptr);

    kvtest::PlayerBench b;
    b.player.setStateInformation (saved.getData(), (int) saved.getSize());
    // Compares the whole state, and so also covers attributes that the checks below do not name.
    // It comes before anything else is done with the second player.
    EXPECT_EQ (stateOf (b.player), saved) << "a restored state saves the same bytes";

    EXPECT_EQ (b.player.getSelectedSongIndex(), 3);
    EXPECT_TRUE (b.player.isStartStopSync());

    for (int slot = 0; slot < P::numSlots; ++slot)
        EXPECT_EQ (b.player.getSlot (slot)->isLoaded(), slot == 0 || slot == 3 || slot == 17) << slot;

    auto& three = b.player.getCurrentSong()->manager;
    EXPECT_TRUE (three.loop);
    EXPECT_TRUE (three.useStart);
    EXPECT_EQ (three.startBeat, 2);
    EXPECT_EQ (three.quantDivisions, 8);
    EXPECT_TRUE (three.tracks[0]->enabled);
    EXPECT_FALSE (three.tracks[1]->enabled);
    EXPECT_TRUE (three.tracks[0]->mappingEnabled);
    EXPECT_EQ (three.tracks[0]->mapChannel, 7);
    // Loop and channel mapping belong to a song, not to the player: the neighbours must not have
    // picked up what was set for slot 3.
    EXPECT_FALSE (b.player.getSlot (0)->manager.loop);
    EXPECT_FALSE (b.player.getSlot (17)->manager.tracks[0]->mappingEnabled);
}

TEST (MidiFilePlayerState, SavingWhilePlayingNeitherStopsNorMovesThePlayer)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load (twoTracks (60), 0, "zero"), 0);
    ASSERT_EQ (b.load (twoTracks (62), 5, "five"), 5);
    b.player.setParameter (P::playParameter, 1.0f);
    EXPECT_EQ (b.block(), "on36/10 on62/1");      // each track's second message at sample 1
    EXPECT_EQ (b.block (150.0), "");          // 144 ticks; the step clock plays up to tick 1
    // Read while notes 36 and 62 are both sounding. The clock has passed tick 100, but the release
    // of 36 has not gone out, so the block after the save has something to continue with.
    const double position = b.player.getPosition();

    const auto saved = stateOf (b.player);
    EXPECT_EQ (xmlOf (saved)->getNumChildElements(), 2);
    EXPECT_EQ (b.player.getPlayState(), P::PlayState::Playing);
    EXPECT_EQ (b.player.getSelectedSongIndex(), 5);
    // Exact equality is meant: no block is rendered between the two readings, so the position has
    // no reason to change.
    EXPECT_EQ (b.player.getPosition(), position);

    // The next block goes on playing: no panic, no jump back to the start.
    EXPECT_EQ (b.block (10.0), "off36/10");
    EXPECT_GT (b.player.getPosition(), position);
}

TEST (MidiFilePlayerState, AMissingFilePlaysFromItsStoredBytesAndOnlyAMissingCopyIsReported)
{
    kvtest::PlayerBench a;
    ASSERT_EQ (a.load (twoTracks (60), 2, "gone"), 2);
    ASSERT_EQ (a.load (twoTracks (62), 4, "kept"), 4);
    const auto gonePath = (a.folder / "gone.mid").getFullPathName();
    // The state is taken before the file is deleted, so it holds the bytes of "gone" and the path
    // where the file used to be.
    auto xml = xmlOf (stateOf (a.player));
    ASSERT_TRUE ((a.folder / "gone.mid").deleteFile());

    // A third song whose file is missing and whose bytes were never stored.
    auto* lost = xml->createNewChildElement ("SONG");
    // Appended behind "kept" and given the same slot. Songs are read in document order, so this
    // failed load comes last and decides what slot 4 holds.
    lost->setAttribute ("MidiFileName", "C:\\x.mid");
    lost->setAttribute ("AbsSongNumber", 4);
    auto* noSlot = xml->createNewChildElement ("SONG");
    // The file exists, so the slot number alone is at fault: 200 lies beyond the 128 slots.
    noSlot->setAttribute ("MidiFileName", (a.folder / "kept.mid").getFullPathName());
    noSlot->setAttribute ("AbsSongNumber", 200);

    kvtest::PlayerBench b;
    juce::StringArray warnings;
    b.player.onWarning = [&] (const juce::String& m) { warnings.add (m); };
    const auto state = binaryOf (*xml);
    b.player.setStateInformation (state.getData(), (int) state.getSize());

    // One warning for the lost song and one for slot 200. "gone" adds none, since its stored bytes
    // stand in for the file.
    ASSERT_EQ (warnings.size(), 2);
    EXPECT_EQ (warnings[0], "The MIDI songfile 'C:\\x.mid' to be loaded as song number 4 was not found. ");
    EXPECT_TRUE (warnings[1].contains ("song number 200"));

    // The missing song keeps its slot and its path; its row shows it as missing.
    ASSERT_TRUE (b.player.getSlot (2)->isLoaded());
    EXPECT_EQ (b.player.getSlot (2)->manager.path, gonePath);
    // The name depends on whether the path exists on disk at the time of the call, not on any
    // loaded song. A path of blanks gives an empty name rather than a missing one.
    EXPECT_EQ (MidiFilePlayerSongItem::nameForPath (gonePath), "(Missing) gone");
    EXPECT_EQ (MidiFilePlayerSongItem::nameForPath ((a.folder / "kept.mid").getFullPathName()), "kept");
    EXPECT_EQ (MidiFilePlayerSongItem::nameForPath ("  "), "");

    // The failed load of slot 4 (the lost song) left slot 4 empty: it came after "kept".
    EXPECT_FALSE (b.player.getSlot (4)->isLoaded());

    // It still plays.
    b.player.selectSong (2);
    // The same opening notes as a song read from disk would give, 60 being the note "gone" was
    // written with.
    b.player.setParameter (P::playParameter, 1.0f);
    EXPECT_EQ (b.block(), "on36/10 on60/1");
}

TEST (MidiFilePlayerState, StatesThatAreNotThePlayersChangeNothing)
{
    kvtest::PlayerBench b;
    ASSERT_EQ (b.load (twoTracks (60), 1, "one"), 1);
    const auto before = stateOf (b.player);

    // The first four bytes spell the right magic number, so the refusal has to come from what
    // follows: a length of 16 with nine bytes left, and text that is not XML.
    const char garbage[] = "VC2!\x10\0\0\0<not xml";
    b.player.setStateInformation (garbage, (int) sizeof (garbage));
    // Properly wrapped and well-formed, so this one gets as far as the tag name. It even holds a
    // song, which must not be loaded.
    juce::XmlElement other ("SOMETHINGELSE");
    other.createNewChildElement ("SONG")->setAttribute ("MidiFileName", "x");
    const auto otherState = binaryOf (other);
    b.player.setStateInformation (otherState.getData(), (int) otherState.getSize());
    b.player.setStateInformation (nullptr, 0);

    EXPECT_EQ (stateOf (b.player), before);

    // A state without songs empties every slot and selects its song number.
    juce::XmlElement empty ("MIDIFILEPLUGINSTATE");
    // This state is the player's own, so unlike the three above it replaces what was there. Slot 7
    // can be selected although it is empty.
    empty.setAttribute ("SelectedSongIndex", 7);
    const auto emptyState = binaryOf (empty);
    b.player.setStateInformation (emptyState.getData(), (int) emptyState.getSize());
    EXPECT_FALSE (b.player.getSlot (1)->isLoaded());
    EXPECT_EQ (b.player.getSelectedSongIndex(), 7);
}

TEST (MidiFilePlayerState, ASongRefusedForWhatItIsSaysWhyNotThatItWasNotFound)
{
    kvtest::PlayerBench a;
    kvtest::PipeReleaser pipes;
    const auto text = a.folder / "notes.mid";
    ASSERT_TRUE (text.replaceWithText ("not a MIDI file"));
    const auto pipe = a.folder / "pipe.mid";
    ASSERT_TRUE (pipes.make (pipe));

    // Writes the division as given, which a MIDI writer would not do for the values wanted here.
    // The track length includes the four bytes of the end-of-track event added after the events.
    auto smfWith = [] (int division, const juce::MemoryBlock& track)
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4); out.writeIntBigEndian (6); out.writeShortBigEndian (0); out.writeShortBigEndian (1);
        out.writeShortBigEndian ((short) division);
        out.write ("MTrk", 4); out.writeIntBigEndian ((int) track.getSize() + 4); out.write (track.getData(), track.getSize());
        out.write ("\x00\xff\x2f\x00", 4);
        return out.getMemoryBlock();
    };

    juce::MemoryBlock note;
    note.append ("\x00\x90\x3c\x64", 4);
    juce::MemoryBlock neverReleased;
    neverReleased.append ("\x00\x90\x00\x64", 4);
    // Running status again, 1,100,000 notes in all, which is clearly past the limit of 1,000,000
    // named in the expected reason.
    for (int i = 1; i < 1100000; ++i)
    {
        const char event[] = { 0, (char) (i % 128), 0x64 };
        neverReleased.append (event, 3);
    }

    struct Case { juce::String path; juce::MemoryBlock stored; const char* reason; };
    // The first two cases have a file and no stored bytes, the others stored bytes and a path that
    // leads nowhere. In 0xe728 the set top bit marks SMPTE timing: the high byte is -25, for 25
    // frames a second, and the low byte 40 ticks a frame.
    const Case cases[] = {
        { text.getFullPathName(), {}, "This is not a standard MIDI file." },
        { pipe.getFullPathName(), {}, "This is not a regular file (a pipe, device or socket)" },
        { "/nowhere/smpte.mid", smfWith ((short) 0xe728, note), "The file is timed in SMPTE frames" },
        { "/nowhere/zero.mid", smfWith (0, note), "The file's time division is 0 ticks per quarter note" },
        { "/nowhere/never-released.mid", smfWith (480, neverReleased), "The file holds more than 1000000 MIDI events" },
    };

    juce::XmlElement state ("MIDIFILEPLUGINSTATE");
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto* song = state.createNewChildElement ("SONG");
        song->setAttribute ("MidiFileName", cases[i].path);
        // The case's index serves as its slot, so warning i, slot i and case i belong together in
        // the checks below.
        song->setAttribute ("AbsSongNumber", i);
        if (! cases[i].stored.isEmpty())
            song->createNewChildElement ("SMFBinary")->addTextElement (cases[i].stored.toBase64Encoding());
    }
    const auto binary = binaryOf (state);

    juce::StringArray warnings;
    a.player.onWarning = [&] (const juce::String& m) { warnings.add (m); };
    a.player.setStateInformation (binary.getData(), (int) binary.getSize());

    ASSERT_EQ (warnings.size(), (int) std::size (cases));
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        // Compares the beginning only, so a warning may go on after the reason.
        EXPECT_TRUE (warnings[i].startsWith ("The MIDI songfile '" + cases[i].path + "' to be loaded as song number " + juce::String (i)
                                             + " could not be loaded: " + cases[i].reason)) << warnings[i];
        EXPECT_FALSE (warnings[i].contains ("not found")) << warnings[i];
        EXPECT_FALSE (a.player.getSlot (i)->isLoaded());
    }
    // Opening a pipe to read waits until a writer appears, so the player has to refuse it by its
    // kind, before opening it.
    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";

    // The box's title says the same.
    a.player.onWarning = nullptr;
    // Has to exist before the state is read again. With no onWarning set, each refusal asks for a
    // box, and the messages are pumped until all five requests have arrived.
    DialogService::ScopedHandler boxes (0);
    a.player.setStateInformation (binary.getData(), (int) binary.getSize());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return boxes.getRequests().size() == std::size (cases); }));
    for (auto& box : boxes.getRequests())
        EXPECT_EQ (box.title, P::songNotLoadedTitle);
}

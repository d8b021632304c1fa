// The MIDI recorder on a manual clock: its file read back as a player would read it.

#include "midi/MidiRecorder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Feeds a MidiRecorder named sources, messages and tempo changes while the test moves the time on
// by hand, then checks the ticks and bytes that reach the file. The fixture owns the time value,
// the clock that reads it and the folder path, so a recorder has to be gone before its fixture.
// Where a file is read back, the recorder lives in an inner scope, and the file is opened once
// that scope has ended. readBack turns the file into plain names, ticks and text, which the tests
// compare with lists written out in full.
struct Track
{
    juce::String name;
    std::vector<std::pair<int, juce::String>> events;   // tick, "tempo 500000" or the message's bytes
};

// Uses EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
// function that returns one. After a failed read it therefore goes on and returns whatever tracks
// were parsed.
std::vector<Track> readBack (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    EXPECT_TRUE (in.openedOk() && midi.readFrom (in)) << file.getFullPathName();
    EXPECT_EQ (midi.getTimeFormat(), MidiRecorder::ticksPerQuarterNote);

    std::vector<Track> tracks;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        auto& track = tracks.emplace_back();
        for (auto* e : *midi.getTrack (t))
        {
            const auto& m = e->message;
            // JUCE leaves time stamps in ticks after readFrom, as doubles, until they are
            // converted to seconds; rounding gives the whole tick to compare.
            const int tick = juce::roundToInt (m.getTimeStamp());
            // The name goes into its own field and the end-of-track event is left out, so events
            // holds just tempos and messages. A tempo of 0.5 seconds per quarter note becomes
            // "tempo 500000".
            if (m.isTrackNameEvent())
                track.name = m.getTextFromTextMetaEvent();
            else if (m.isTempoMetaEvent())
                track.events.push_back ({ tick, "tempo " + juce::String (juce::roundToInt (m.getTempoSecondsPerQuarterNote() * 1.0e6)) });
            else if (! m.isEndOfTrackMetaEvent())
                track.events.push_back ({ tick, juce::String::toHexString (m.getRawData(), m.getRawDataSize()) });
        }
    }
    return tracks;
}

struct MidiRecorderTest : public ::testing::Test
{
    kvtest::TempFolder temp;
    // Just a path at this point: neither "Show" nor the folder inside it exists yet.
    juce::File folder = temp.get().getChildFile ("Show").getChildFile ("2026-12-15 at 012345");
    double now = 5000.0;
    // Captures the fixture and reads now at each call, so adding to now moves the recorder's time
    // without any waiting.
    MidiRecorder::Clock clock = [this] { return now; };
    MIDIControlListener listener;   // records for a listener of its own, attached to no gig
};
} // namespace

TEST_F (MidiRecorderTest, SourcesGetTracksInNameOrderAndTempoChangesKeepTheTicksOfTheRealTimes)
{
    {
        // Tick 0 is the moment of construction, not clock time 0: the clock stands at 5000 here,
        // and the message 500 ms later is expected at tick 480, one quarter note at 120 BPM.
        MidiRecorder recorder (listener, folder, 120.0, clock);
        now += 500.0;
        recorder.recordMessage ("Pads", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));   // 480
        now += 500.0;
        // Returns the tempo that was in force before the call, hence 120 here and 60 on the next
        // line.
        EXPECT_EQ (recorder.setTempo (60.0), 120.0);                                             // at 960
        EXPECT_EQ (recorder.setTempo (60.0), 60.0) << "the same tempo adds no event";
        now += 1000.0;
        // The 1000 ms since the change are one quarter note at 60 BPM, so 960 + 480 = 1440.
        // Converting the whole 2000 ms at 60 BPM would give 960 instead.
        recorder.recordMessage ("Keys", juce::MidiMessage::controllerEvent (2, 64, 127));         // 960 + 480
        recorder.drain();   // as the timer would, midway
        now += 250.0;
        const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
        // 250 ms at 60 BPM are a quarter of 480 ticks, which gives 1440 + 120 = 1560. This source
        // now has messages from before and after the drain, and they must end up in one track.
        recorder.recordMessage ("Pads", juce::MidiMessage (sysex, 6, 0.0));                       // + 120
    }

    // The leading number counts the sources, here Keys and Pads, and leaves out the tempo track; a
    // recording without messages starts with 0.
    const auto file = folder.getChildFile ("2_MIDI_Tracks.mid");
    ASSERT_TRUE (file.existsAsFile());
    const auto tracks = readBack (file);
    ASSERT_EQ (tracks.size(), 3u);

    EXPECT_EQ (tracks[0].name, "Tempo");
    const std::vector<std::pair<int, juce::String>> tempo { { 0, "tempo 500000" }, { 960, "tempo 1000000" } };
    EXPECT_EQ (tracks[0].events, tempo);

    EXPECT_EQ (tracks[1].name, "Keys");
    const std::vector<std::pair<int, juce::String>> keys { { 1440, "b1 40 7f" } };
    EXPECT_EQ (tracks[1].events, keys);

    EXPECT_EQ (tracks[2].name, "Pads");
    const std::vector<std::pair<int, juce::String>> pads { { 480, "90 3c 64" }, { 1560, "f0 7e 7f 06 01 f7" } };
    EXPECT_EQ (tracks[2].events, pads);
}

TEST_F (MidiRecorderTest, ARecordingWithoutMidiHasTheTempoTrackAndAnEarlierFileIsNeverReplaced)
{
    folder.createDirectory();
    const auto earlier = folder.getChildFile ("0_MIDI_Tracks.mid");
    // Takes the very name a recording without sources would get, so the recorder is forced to
    // choose another.
    ASSERT_TRUE (earlier.replaceWithText ("an earlier recording"));

    {
        MidiRecorder recorder (listener, folder, 90.0, clock);
        EXPECT_NE (recorder.getFileToWrite(), earlier);
    }

    EXPECT_EQ (earlier.loadFileAsString(), "an earlier recording");
    const auto written = folder.findChildFiles (juce::File::findFiles, false, "0_MIDI_Tracks*.mid");
    ASSERT_EQ (written.size(), 2);
    // The order in which findChildFiles returns files is not fixed, so the new file is found by
    // ruling out the earlier one.
    const auto tracks = readBack (written[0] == earlier ? written[1] : written[0]);
    ASSERT_EQ (tracks.size(), 1u);
    EXPECT_EQ (tracks[0].name, "Tempo");
    EXPECT_EQ (tracks[0].events.size(), 1u);
}

TEST_F (MidiRecorderTest, WhatDoesNotFitIsCountedAndAFolderThatCannotBeWrittenIsReported)
{
    // A plain file where the recording's folder should be.
    const auto blocker = temp.get().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    // The last argument leaves room for some of the 100 messages below but not for all, as nothing
    // drains in between. The checks therefore bound the count from both sides and fix no exact
    // number.
    MidiRecorder recorder (listener, blocker.getChildFile ("Take"), 120.0, clock, 1024);
    for (int i = 0; i < 100; ++i)
        recorder.recordMessage ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_GT (recorder.getNumDropped(), 0);
    EXPECT_LT (recorder.getNumDropped(), 100);

    recorder.drain();
    // Taken after the drain, so the comparison below shows the effect of the one new message
    // alone.
    const auto dropped = recorder.getNumDropped();
    recorder.recordMessage ("Keys", juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (recorder.getNumDropped(), dropped) << "a drained ring has room again";

    EXPECT_TRUE (recorder.writeFile (recorder.getFileToWrite()).failed());
}

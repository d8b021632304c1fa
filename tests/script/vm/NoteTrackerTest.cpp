// The note trackers of scripts: counts and releases, the range they keep, the
// per-channel tracker's message handling, channel range and channel checks.
#include "script/vm/MultiChannelNoteTracker.h"
#include "script/vm/NoteTracker.h"
#include "ScriptSystemDoubles.h"

#include <gtest/gtest.h>

using kvtest::TestScriptlet;

namespace
{
    juce::MidiMessage on (int note, int velocity = 100, int channel = 1)   { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
    juce::MidiMessage off (int note, int channel = 1)                      { return juce::MidiMessage::noteOff (channel, note); }

    // A group size of 0 leaves no spaces between the bytes, so a note-on for note 60 with velocity
    // 0 on channel 1 reads 903c00: 0x90 plus the channel less one, then 0x3c, then 0.
    juce::String hex (const juce::MidiMessage& m)   { return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0); }

    // Collects what releaseAll sends in the order it is sent, so a comparison checks order and
    // repeats as well as the notes.
    juce::StringArray released (NoteTracker& t, int channel)
    {
        juce::StringArray out;
        t.releaseAll (channel, [&] (const juce::MidiMessage& m) { out.add (hex (m)); });
        return out;
    }
}

TEST (NoteTracker, CountsEachNoteOnAndReleasesOncePerHeldCount)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> played;
        int heldNotes;
        juce::StringArray noteOffs;
    };

    // A release goes out as a note-on of velocity 0 (status 0x90), not with a note-off status,
    // once for each held count: two presses of 60 give 903c00 twice. In the fourth case the early
    // release of 61 must not take the count below 0, or the press after it would not be held.
    const Case cases[] =
    {
        { "60 twice, released once",    { on (60), on (60), off (60) },     1, { "903c00" } },
        { "60 twice",                   { on (60), on (60) },               1, { "903c00", "903c00" } },
        { "velocity 0 is a release",    { on (60, 0) },                     0, {} },
        { "a release never started",    { off (61), on (61) },              1, { "903d00" } },
        { "ascending order",            { on (67), on (60), on (64) },      3, { "903c00", "904000", "904300" } },
    };

    for (auto& c : cases)
    {
        NoteTracker t;

        for (auto& m : c.played)
            t.update (m);

        // This counts notes, not presses: 60 played twice is one held note, though it needs two
        // releases.
        EXPECT_EQ (t.notes.getNumHeldNotes(), c.heldNotes) << c.what;
        EXPECT_EQ (released (t, 1), c.noteOffs) << c.what;
        EXPECT_EQ (released (t, 1), juce::StringArray()) << c.what << ": a second release sends nothing";
    }
}

TEST (NoteTracker, RangeChannelAndDescription)
{
    NoteTracker t;
    EXPECT_EQ (t.describe(), "NoteTracker: NotesPendingCount = 0");

    t.update (on (40));
    t.update (on (70));
    EXPECT_EQ (t.notes.getLowest(), 40);
    EXPECT_EQ (t.notes.getHighest(), 70);
    EXPECT_EQ (t.describe(), "NoteTracker: NotesPendingCount = 2");

    // A message's release forgets the range once nothing is held; the plain note-off
    // of the script functions keeps it.
    t.update (off (40));
    t.update (off (70));
    EXPECT_EQ (t.notes.getLowest(), 128);
    EXPECT_EQ (t.notes.getHighest(), 0);

    t.notes.noteOn (50);
    t.notes.noteOff (50);
    // One note-off more than there were presses, to check that the count stays at 0.
    t.notes.noteOff (50);
    EXPECT_EQ (t.notes.getCount (50), 0);
    EXPECT_EQ (t.notes.getLowest(), 50);

    // Notes outside 0..127 count nothing; channels outside 1..16 are clamped.
    t.notes.noteOn (128);
    t.notes.noteOn (-1);
    EXPECT_EQ (t.notes.getNumHeldNotes(), 0);
    t.update (on (60));
    t.update (on (61));
    // Channel 0 is clamped to 1 (status 0x90) and channel 99 below to 16 (status 0x9f). The
    // release empties the tracker, so the second list holds just the 60 played after it.
    EXPECT_EQ (released (t, 0), (juce::StringArray { "903c00", "903d00" }));
    t.update (on (60));
    EXPECT_EQ (released (t, 99), (juce::StringArray { "9f3c00" }));
}

TEST (NoteTracker, ReleasesIntoTheScriptletsOutput)
{
    TestScriptlet scriptlet;
    NoteTracker t;
    t.update (on (62));
    t.update (on (62));

    t.sendNoteOffsViaScriptlet (nullptr, 1);       // nowhere to send: it keeps its notes
    EXPECT_EQ (t.notes.getCount (62), 2);

    t.sendNoteOffsViaScriptlet (&scriptlet, 3);
    // Note 62 is 0x3e and channel 3 gives status 0x92; both held counts go out in one call.
    EXPECT_EQ (scriptlet.scheduled, (juce::StringArray { "923e00", "923e00" }));
    EXPECT_EQ (t.notes.getNumHeldNotes(), 0);
}

TEST (MultiChannelNoteTracker, CountsPerChannelAndReleasesChannelByChannel)
{
    MultiChannelNoteTracker t;
    EXPECT_EQ (t.getLowestChannel(), 17);
    EXPECT_EQ (t.getHighestChannel(), 0);

    t.handleMessage (on (60, 100, 2));
    t.handleMessage (on (64, 100, 2));
    t.handleMessage (on (60, 100, 10));
    t.handleMessage (on (60, 0, 10));                           // velocity 0: released
    t.handleMessage (on (48, 100, 5));
    t.handleMessage (juce::MidiMessage::controllerEvent (5, 64, 127));
    t.handleMessage (juce::MidiMessage::controllerEvent (5, 7, 127));   // not the pedal: nothing

    EXPECT_EQ (t.getPendingNoteCount (2), 2);
    EXPECT_EQ (t.getPendingNoteCount (10), 0);
    EXPECT_EQ (t.getChannel (5)->getSustainCount(), 1);
    EXPECT_EQ (t.getLowestChannel(), 2);
    // Channel 10 holds nothing any more, yet it still bounds the range: the release of its last
    // note does not narrow it.
    EXPECT_EQ (t.getHighestChannel(), 10);

    // Channels outside 0..16 change and count nothing.
    for (int channel : { -1, 17, 1000 })
    {
        t.noteOn (70, channel);
        t.noteOff (60, channel);
        EXPECT_EQ (t.getPendingNoteCount (channel), 0);
        EXPECT_EQ (t.getChannel (channel), nullptr);
        t.clearChannel (channel);
    }

    EXPECT_EQ (t.getPendingNoteCount (2), 2);

    juce::StringArray out;
    t.releaseAll ([&] (const juce::MidiMessage& m) { out.add (hex (m)); });
    // Channels go out in ascending order, with the notes ascending within each: channel 2 with 60
    // and 64, then channel 5 with 48. The pedal held on channel 5 sends nothing through this
    // callback, though its count is 0 afterwards.
    EXPECT_EQ (out, (juce::StringArray { "913c00", "914000", "943000" }));
    EXPECT_EQ (t.getLowestChannel(), 17);
    EXPECT_EQ (t.getChannel (5)->getSustainCount(), 0);
}

TEST (MultiChannelNoteTracker, ClearingAChannelAtEitherEndNarrowsTheRange)
{
    MultiChannelNoteTracker t;

    for (int channel : { 3, 7, 12 })
        t.noteOn (60, channel);

    t.clearChannel (3);
    // The bound moves by one channel, to 4, and not on to 7, the next channel that holds a note;
    // the upper bound likewise goes from 12 to 11.
    EXPECT_EQ (t.getLowestChannel(), 4);
    t.clearChannel (12);
    EXPECT_EQ (t.getHighestChannel(), 11);
    EXPECT_EQ (t.getPendingNoteCount (7), 1);

    t.update (on (61, 100, 7));
    t.update (off (60, 7));
    t.update (off (61, 7));
    EXPECT_EQ (t.getPendingNoteCount (7), 0);
    EXPECT_TRUE (t.describe().startsWith ("MultiChannelNoteTracker: NotesPendingCount\n  Channel 1: 0\n"));
    EXPECT_TRUE (t.describe().endsWith ("  Channel 16: 0"));
}

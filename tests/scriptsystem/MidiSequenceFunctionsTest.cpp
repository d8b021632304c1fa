// The MIDI sequence functions run in scripts over standard MIDI files this test
// writes: loading and its errors, stepping on a grid, the events of a step, the end of
// the song and its reset, and the finger tap's argument checks.
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "MessagePump.h"
#include "engine/GigManager.h"

using namespace kvtest;

namespace
{
    /** One track at 480 ticks per quarter note: notes 60 at 0, 61 at 50, 62 at 130,
        63 at 1900, in 4/4. */
    class SequenceFile
    {
    public:
        // Writes the file at once, so a script can load it as soon as the object exists.
        SequenceFile()
        {
            juce::MidiFile smf;
            smf.setTicksPerQuarterNote (480);
            juce::MidiMessageSequence track;

            // The first element names std::pair and thereby sets the type of the list, which lets
            // the others be plain braces. The cast of the velocity picks the overload that takes 0
            // to 127 rather than a float from 0 to 1. No note-offs are added, so the steps printed
            // by the tests hold just these notes.
            for (auto [tick, note] : { std::pair { 0, 60 }, { 50, 61 }, { 130, 62 }, { 1900, 63 } })
                track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), tick);

            smf.addTrack (track);
            // The stream is local to the constructor, so its data is flushed and the file closed
            // before a script opens it.
            juce::FileOutputStream out (temp.getFile());
            smf.writeTo (out, 1);
        }

        juce::String path() const   { return temp.getFile().getFullPathName(); }

    private:
        // The file is deleted together with this object, so a test must keep its SequenceFile
        // alive until the script has loaded it.
        juce::TemporaryFile temp { ".mid" };
    };

    // Variables shared by the scripts below. The scripts that print steps use i and s as scratch,
    // so they must not keep other values there across a print.
    const char* const objects = "var seq : MidiSequence\nvar events : MidiMessage Array\nvar a : Integer Array\nvar i : Integer\nvar s : String\n";

    /** Prints the notes of track 0's last step, blank-separated. */
    const char* const printStep =
        "events = MidiSequence_GetCurrentEvents(seq, 0) s = \"\"\n"
        "For i := 0; i < Size(events); i := i + 1 Do s = s + IntToString(GetByte(events[i], 1)) + \" \" End Print(s)\n";

    // Makes a script string literal without escaping anything, so the text must not contain a
    // quote mark.
    juce::String quoted (const juce::String& text)   { return "\"" + text + "\""; }
}

TEST (MidiSequenceFunctions, StepsOnAGridAndReadsTheSteps)
{
    SequenceFile file;
    // Quantize with 4 divides the quarter note of 480 ticks into steps of 120. Note 61 at tick 50
    // therefore comes with the step at 0, and note 62 at 130 with the step at 120. Two steps and
    // thirteen more reach 14 * 120 = 1680, where the song has not ended; the sixteenth reaches
    // 1800, and the next one would be at 1920, past the last event at 1900.
    const auto out = printedBy (juce::String (
        "a = MidiSequence_GetSongLength(seq) Print(IntToString(a[0]) + \" \" + IntToString(a[1]) + \" \" + IntToString(a[2]))\n"
        "Print(IntToString(MidiSequence_LoadMidiFile(seq, ") + quoted (file.path()) + ")))\n"
        "Print(IntToString(MidiSequence_GetTrackCount(seq)) + \" \" + IntToString(MidiSequence_GetResolution(seq)))\n"
        "a = MidiSequence_GetSongLength(seq) Print(IntToString(a[0]) + \" \" + IntToString(a[1]) + \" \" + IntToString(a[2]))\n"
        "MidiSequence_Quantize(seq, 4) MidiSequence_ResetToStart(seq)\n"
        "MidiSequence_CollectEventsNow(seq)\n" + printStep +
        "MidiSequence_CollectEventsNow(seq)\n" + printStep +
        "Print(IntToString(MidiSequence_GetCurrentTick(seq)) + \" \" + IntToString(MidiSequence_GetCurrentBar(seq)) + \" \" + IntToString(MidiSequence_GetCurrentBeat(seq)))\n"
        // The song ends once the next step is due past the last event, although that
        // step still plays the last note (it lies within its lookahead).
        "For i := 0; i < 13; i := i + 1 Do MidiSequence_CollectEventsNow(seq) End\n"
        "Print(BoolToString(MidiSequence_EndOfSong(seq)))\n"
        "MidiSequence_CollectEventsNow(seq) Print(BoolToString(MidiSequence_EndOfSong(seq)))\n"
        "MidiSequence_CollectEventsNow(seq)\n" + printStep +
        "MidiSequence_ResetToStart(seq) MidiSequence_CollectEventsNow(seq)\n" + printStep +
        // A grid finer than a tick still steps a tick at a time.
        "MidiSequence_Quantize(seq, 1000) MidiSequence_ResetToStart(seq) MidiSequence_CollectEventsNow(seq) MidiSequence_CollectEventsNow(seq)\n"
        "Print(IntToString(MidiSequence_GetCurrentTick(seq)))\n"
        "MidiSequence_MapOutputChannel(seq, 5, 3) MidiSequence_FollowGlobalTranspose(seq, -1, false) Print(\"ignored\")\n",
        objects);

    // Before loading, the song length is "0 0 0". Afterwards it is bar 1, beat 4 and tick 1900,
    // since 1900 lies in the fourth quarter (1440 to 1919). Bars and beats count from 1, so tick
    // 120 is still "1 1". The final "ignored" shows that the track numbers 5 and -1, which this
    // file does not have, do not stop the script.
    EXPECT_EQ (out, "0 0 0|1|1 480|1 4 1900|60 61 |62 |120 1 1|false|true|63 |60 61 |1|ignored");
}

TEST (MidiSequenceFunctions, FilesAndTracksThatAreNotThere)
{
    juce::TemporaryFile text (".txt");
    ASSERT_TRUE (text.getFile().replaceWithText ("not a MIDI file"));

    // The flag stops tells whether the error ends the script, which shows in whether the Print
    // added after the body still runs.
    struct Case { juce::String body; const char* expected; bool stops; };
    // A file that exists but is no MIDI file leaves the sequence with 0 tracks, and stepping it is
    // no error. Asking for the events of a track then does stop the script, and so does a path
    // that does not exist.
    const Case cases[] =
    {
        { "MidiSequence_LoadStandardMidiFile(seq, " + quoted (text.getFile().getFullPathName()) + ") MidiSequence_CollectEventsNow(seq)"
          " Print(IntToString(MidiSequence_GetTrackCount(seq)))", "0", false },
        { "MidiSequence_LoadStandardMidiFile(seq, " + quoted (text.getFile().getFullPathName()) + ") events = MidiSequence_GetCurrentEvents(seq, 0)",
          "MidiSequence_GetCurrentEvents. No tracks available.", true },
        { "MidiSequence_LoadStandardMidiFile(seq, \"/no/such/file.mid\")", "MidiSequence_LoadMidiFile. File not found: /no/such/file.mid", true },
    };

    for (auto& c : cases)
    {
        const auto printed = printedBy (c.body + "\nPrint(\"went on\")", objects);
        EXPECT_TRUE (printed.contains (c.expected)) << c.body << "\n" << printed;
        EXPECT_EQ (printed.contains ("went on"), ! c.stops) << c.body;
    }

    // A real file is loaded here because a sequence without tracks reports "No tracks available"
    // instead of the invalid number.
    SequenceFile file;
    const auto printed = printedBy ("MidiSequence_LoadStandardMidiFile(seq, " + quoted (file.path()) + ") events = MidiSequence_GetCurrentEvents(seq, -1)", objects);
    EXPECT_TRUE (printed.contains ("MidiSequence_GetCurrentEvents. Invalid track number: -1")) << printed;
}

TEST (MidiSequenceFunctions, FingerTapChecksItsArraysBeforeStepping)
{
    EngineTestEnvironment env;
    SequenceFile file;
    // The capture must exist before the script is compiled, because Initialization prints the line
    // that is checked.
    ScriptLogCapture capture;
    TestScriptOwner owner (ScriptOwnerKind::rackspace);
    // The array targets is declared but never filled, so two tracks meet zero targets.
    const auto result = owner.compileSource (juce::String (objects) + "var targets : MidiInBlock Array\n"
        "Initialization\n"
        "MidiSequence_LoadStandardMidiFile(seq, " + quoted (file.path()) + ") MidiSequence_Quantize(seq, 4)\n"
        "MidiSequence_FingerTap(seq, [0, 1], targets, false) Print(IntToString(MidiSequence_GetCurrentTick(seq)) + \" \" + BoolToString(MidiSequence_EndOfSong(seq)))\n"
        "End\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // Lets the script's callbacks finish and runs the message loop briefly before the log is read.
    drainScriptCallbacks();
    pump (20);

    // No targets: nothing at all, the sequence did not step.
    const auto lines = capture.getLines().joinIntoString ("|");
    // Although 2 and 0 differ, an empty target list is not reported as a mismatch. The sequence
    // stays at tick 0 and is not at its end.
    EXPECT_FALSE (lines.contains ("Track count must match target count")) << lines;
    EXPECT_TRUE (lines.contains ("0 false")) << lines;
}

TEST (MidiSequenceFunctions, ScriptletFingerTapNeedsMatchingArrays)
{
    SequenceFile file;
    // The first call passes the empty array a with two targets, the second two tracks with one
    // target. The two calls together print a single message, and neither steps the sequence, so
    // the tick is still 0.
    const auto out = printedBy ("MidiSequence_LoadStandardMidiFile(seq, " + quoted (file.path()) + ") MidiSequence_Quantize(seq, 4)\n"
                                "MidiSequence_ScriptletFingerTap(seq, a, [1, 2], false)\n"
                                "MidiSequence_ScriptletFingerTap(seq, [0, 0], [1], false)\n"
                                "Print(IntToString(MidiSequence_GetCurrentTick(seq)))", objects);

    EXPECT_EQ (out, "Track count must match target count|0");
}

// A script maps a track to a channel (0 ends the mapping) and exempts it from the gig's
// transpose: both change what the track plays.
TEST (MidiSequenceFunctions, MappingAndTransposeAreHeardInTheSteps)
{
    SequenceFile file;
    const char* const printStatusAndNote =
        "events = MidiSequence_GetCurrentEvents(seq, 0) s = \"\"\n"
        "For i := 0; i < Size(events); i := i + 1 Do s = s + IntToString(GetByte(events[i], 0)) + \":\" + IntToString(GetByte(events[i], 1)) + \" \" End Print(s)\n";

    // This value is static and shared by the whole process, so it is set just for the script run
    // and put back to 0 before the result is checked.
    GigManager::effectiveTranspose = 12;
    // The sequence is reset after each change and its first step collected again, so both prints
    // show the same two notes under different settings.
    const auto out = printedBy (juce::String (
        "i = MidiSequence_LoadMidiFile(seq, ") + quoted (file.path()) + ")\n"
        "MidiSequence_Quantize(seq, 4) MidiSequence_MapOutputChannel(seq, 0, 7) MidiSequence_ResetToStart(seq) MidiSequence_CollectEventsNow(seq)\n"
        + printStatusAndNote +
        "MidiSequence_MapOutputChannel(seq, 0, 0) MidiSequence_FollowGlobalTranspose(seq, 0, false)\n"
        "MidiSequence_ResetToStart(seq) MidiSequence_CollectEventsNow(seq)\n" + printStatusAndNote,
        objects);
    GigManager::effectiveTranspose = 0;

    // The status 150 is 0x96, a note-on on channel 7, and 60 and 61 are raised by 12 to 72 and 73.
    // With the mapping ended and the transpose no longer followed, the file's own values return:
    // 144 is 0x90, channel 1.
    EXPECT_EQ (out, "150:72 150:73 |144:60 144:61 ");
}

// The note-tracking functions run in scripts: trackers, the note mapper with its
// errors, the chord recognizer, and what an auto sustainer keeps with nowhere to play.
#include "ScriptOwnerHarness.h"

using namespace kvtest;

namespace
{
    // Does not declare s, which the text from joined() needs, so tests that use joined() add "var
    // s : String" themselves.
    const char* const objects = "var nt : NoteTracker\nvar mt : MultiChannelNoteTracker\nvar nm : NoteMapper\n"
                                "var cr : ChordRecognizer\nvar a : Integer Array\nvar i : Integer\n";

    // Script text that prints the integers of the named array in one line, with a blank after each
    // number. It overwrites the script's variables s and i.
    juce::String joined (const char* array)
    {
        return juce::String ("s = \"\" For i := 0; i < Size(") + array + "); i := i + 1 Do s = s + IntToString(" + array + "[i]) + \" \" End Print(s)\n";
    }
}

TEST (NoteTrackingFunctions, TrackersCountAndClear)
{
    // Note 60 is started twice, once by a message and once by number, and 64 is started and then
    // ended by a note-on with velocity 0. In the second half the channels 17, -1 and 99 are
    // outside 1 to 16.
    const auto out = printedBy (juce::String (
        "NoteTracker_GotNote(nt, MakeNoteMessage(60, 100)) NoteTracker_GotNoteOn(nt, 60) NoteTracker_GotNoteOn(nt, 64)\n"
        "NoteTracker_GotNote(nt, MakeNoteMessage(64, 0))\n"
        "Print(IntToString(NoteTracker_NoteOnCount(nt)) + \" \" + IntToString(NoteTracker_GetSpecificNoteOnCount(nt, 60))"
        " + \" \" + BoolToString(NoteTracker_IsNoteOffPending(nt, 64)) + \" \" + IntToString(NoteTracker_GetSpecificNoteOnCount(nt, 200)))\n"
        "NoteTracker_GotNoteOn(nt, 48) a = NoteTracker_GetHeldNotes(nt)\n") + joined ("a") +
        "NoteTracker_Clear(nt) Print(IntToString(NoteTracker_NoteOnCount(nt)))\n"
        "MultiChannelNoteTracker_GotNoteOn(mt, 60, 2) MultiChannelNoteTracker_GotNoteOn(mt, 62, 2) MultiChannelNoteTracker_GotNoteOn(mt, 60, 17)\n"
        "MultiChannelNoteTracker_GotNoteOff(mt, 62, 2) MultiChannelNoteTracker_GotNoteOff(mt, 60, -1)\n"
        "Print(IntToString(MultiChannelNoteTracker_NoteOnCount(mt, 2)) + \" \" + IntToString(MultiChannelNoteTracker_NoteOnCount(mt, 17))"
        " + \" \" + BoolToString(MultiChannelNoteTracker_IsNoteOffPending(mt, 60, 2)) + \" \" + BoolToString(MultiChannelNoteTracker_IsNoteOffPending(mt, 60, 99)))\n"
        "a = MultiChannelNoteTracker_GetHeldNotes(mt, 2)\n" + joined ("a") +
        "MultiChannelNoteTracker_Clear(mt, 2) Print(IntToString(MultiChannelNoteTracker_NoteOnCount(mt, 2)))\n",
        juce::String (objects) + "var s : String\n");

    // The total counts 60 once although its own count is 2, and note 200 reads as 0. The held
    // notes come in ascending order, 48 before 60, although 48 was played last. Notes on a channel
    // that does not exist are dropped without an error, so channel 2 still holds 60.
    EXPECT_EQ (out, "1 2 false 0|48 60 |0|1 0 true false|60 |0");
}

TEST (NoteTrackingFunctions, MapperChordsAndTheirErrors)
{
    // The steps build on one another: the mapper keeps its state until NoteMapper_Reset, and the
    // tracker gathers 55, 60, 62 and 67 for the chord names. The second RemoveChordInterval finds
    // nothing left to remove and must not stop the script.
    const auto out = printedBy (juce::String (
        "NoteMapper_CreateScale(nm, 0, [0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11]) a = NoteMapper_GetMappedNotes(nm, 61)\n") + joined ("a") +
        "NoteMapper_MapNoteToChord(nm, 60, [60, 64, 67]) a = NoteMapper_GetMappedNotes(nm, 188)\n" + joined ("a") +
        "NoteMapper_MapNotes(nm, [1, 2], [13, 200]) a = NoteMapper_GetMappedNotes(nm, 1)\n" + joined ("a") +
        "Print(IntToString(Size(NoteMapper_GetMappedNotes(nm, 2))))\n"
        "NoteMapper_Reset(nm) a = NoteMapper_GetMappedNotes(nm, 61)\n" + joined ("a") +
        "NoteTracker_GotNoteOn(nt, 55) NoteTracker_GotNoteOn(nt, 60) Print(FindChordName(cr, nt))\n"
        "NoteTracker_GotNoteOn(nt, 62) NoteTracker_GotNoteOn(nt, 67) Print(FindChordName(cr, nt))\n"
        "AddChordInterval(cr, [0, 5, 7, 12], \"Sus4 8va\") Print(FindChordName(cr, nt))\n"
        "RemoveChordInterval(cr, [0, 5, 7, 12]) RemoveChordInterval(cr, [0, 5, 7, 12]) Print(FindChordName(cr, nt))\n",
        juce::String (objects) + "var s : String\n");

    // In the scale, 61 is step 1, which maps to 0 and so to 60. Note 188 is read as 188 - 128 = 60
    // and gives its chord. The target 200 is out of range and leaves note 2 with no mapped notes.
    // Notes 55 and 60 are named as a fifth on C, the upper note. The intervals 0, 5, 7 and 12 are
    // unknown until added, so just the root "G " is printed before and after.
    EXPECT_EQ (out, "60 |60 64 67 |13 |0|61 |C Perfect 5|G |G Sus4 8va|G ");

    struct Case { const char* body; const char* error; };
    // The rows break one rule each: twelve scale entries, values from 0 to 11, arrays of equal
    // size, and a chord smaller than the 128 notes that the last row appends.
    const Case errors[] =
    {
        { "NoteMapper_CreateScale(nm, 0, [0, 1])",         "NoteMapper: Scale array must contain exactly 12 entries" },
        { "NoteMapper_CreateScale(nm, 0, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12])", "NoteMapper: values in scale array must be between 0 and 11" },
        { "NoteMapper_MapNotes(nm, [1, 2], [3])",          "NoteMapper: arrays have different sizes" },
        { "For i := 0; i < 128; i := i + 1 Do AppendInteger(a, 60) End NoteMapper_MapNoteToChord(nm, 1, a)", "NoteMapper: chord is too large" },
    };

    for (auto& e : errors)
    {
        // A new capture for each case keeps the messages of one script from satisfying the check
        // of the next.
        ScriptLogCapture capture;
        runInScriptlet (juce::String (e.body) + "\nPrint(\"went on\")", objects);
        const auto lines = capture.getLines().joinIntoString ("\n");
        EXPECT_TRUE (lines.contains (e.error)) << lines;
        // A mapper error ends the script, so the Print after the failing call must not appear.
        EXPECT_FALSE (lines.contains ("went on")) << lines;
    }
}

TEST (NoteTrackingFunctions, ASustainerWithNowhereToPlayKeepsItsNotes)
{
    // The sustainer gets no target to play into. The note-off for 60 does not release it, and
    // neither the new note 64 nor AutoSustainer_Stop empties the list, so both notes are still
    // held.
    const auto out = printedBy (juce::String (
        "AutoSustainer_Play(sus, MakeNoteMessage(60, 100)) AutoSustainer_Play(sus, MakeNoteMessage(60, 0))\n"
        "AutoSustainer_Play(sus, MakeNoteMessage(64, 100)) AutoSustainer_Stop(sus) a = AutoSustainer_GetHeldNotes(sus)\n") + joined ("a"),
        juce::String (objects) + "var s : String\nvar sus : AutoSustainer\n");

    EXPECT_EQ (out, "60 64 ");
}

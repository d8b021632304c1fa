// The MIDI file model on standard MIDI files this test writes: the bar map across a
// signature change, stepping with and without a grid, transposition, the song length,
// track names and channels, the hand-stepped sequence over it, and crafted bad files.
#include "PipeReleaser.h"
#include "TempFolder.h"

#include "internalplugins/ManualMidiSequenceHelper.h"
#include "internalplugins/MidiFileManager.h"
#include "engine/GigManager.h"

#include <gtest/gtest.h>
#include <chrono>

namespace
{
    struct Event { double tick; juce::MidiMessage message; };

    /** A format 1 file of the tracks at the resolution, written to a temporary file. */
    class SmfFixture
    {
    public:
        // Each inner vector becomes one track, in the order given, so the indices in the tests
        // match those of the model.
        SmfFixture (int ticksPerQuarter, std::vector<std::vector<Event>> tracks)
        {
            juce::MidiFile file;
            file.setTicksPerQuarterNote (ticksPerQuarter);

            for (auto& events : tracks)
            {
                juce::MidiMessageSequence sequence;

                for (auto& e : events)
                    sequence.addEvent (e.message, e.tick);

                sequence.updateMatchedPairs();
                file.addTrack (sequence);
            }

            juce::FileOutputStream out (file_);
            // A FileOutputStream starts at the end of an existing file, and truncate cuts at the
            // current position; going to 0 first makes sure that nothing old stays in front of the
            // header.
            out.setPosition (0);
            out.truncate();
            file.writeTo (out, 1);
        }

        /** A file of the raw bytes. */
        explicit SmfFixture (const juce::MemoryBlock& bytes)   { file_.replaceWithData (bytes.getData(), bytes.getSize()); }

        juce::String path() const   { return file_.getFullPathName(); }

    private:
        // Deletes the file when the fixture goes, so the fixture must live until the model has
        // loaded it. It also has to stay declared before file_, which is initialised from it.
        juce::TemporaryFile temp { ".mid" };
        juce::File file_ { temp.getFile() };
    };

    juce::MidiMessage noteOn (int channel, int note)     { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }

    // The note numbers that the latest advanceTo left in the track's output list, joined by
    // spaces; an empty string means that it played no notes. The track index is not checked.
    juce::String notesOf (const MidiFileManager& model, int track)
    {
        juce::StringArray notes;
        const auto& list = *model.tracks[(size_t) track]->outputList;

        for (int i = 0; i < list.getLength(); ++i)
            if (list.elements[i].isNoteOnOrOff())
                notes.add (juce::String (list.elements[i].getNoteNumber()));

        return notes.joinIntoString (" ");
    }
}

TEST (MidiFileManager, BarMapAcrossASignatureChange)
{
    // At 480 ticks per quarter a 3/4 bar is 1440 ticks long, so bars 1 and 2 start at 0 and 1440.
    // The change to 4/4 falls exactly on bar 3 at 2880, and bars last 1920 ticks from there. The
    // last note at 4800 lies on the end of bar 3, which therefore stays the last bar.
    SmfFixture smf (480, { { { 0, juce::MidiMessage::timeSignatureMetaEvent (3, 4) },
                             { 2880, juce::MidiMessage::timeSignatureMetaEvent (4, 4) },
                             { 0, juce::MidiMessage::textMetaEvent (3, "Lead") } },
                           { { 0, noteOn (10, 36) }, { 4800, noteOn (10, 38) } } });

    MidiFileManager model;
    ASSERT_EQ (model.loadMidiFile (smf.path()), 2);

    EXPECT_EQ (model.ticksPerQuarter, 480);
    EXPECT_EQ (model.barMap.at (1).numerator, 3);
    EXPECT_EQ (model.barMap.at (2).tick, 1440u);
    EXPECT_EQ (model.barMap.at (3).tick, 2880u);
    EXPECT_EQ (model.barMap.at (3).numerator, 4);
    // Beats count from 1: 2880 + 1 * 480. Beat 9 in the next check is cut to 4, which gives 4320.
    EXPECT_EQ (model.getTickAt (3, 2), 3360u);
    EXPECT_EQ (model.getTickAt (3, 9), 2880u + 3 * 480u);          // beat limited to the bar's last
    // Bars past the end of the map continue with the last signature: bar 5 is at 2880 + 2 * 1920 =
    // 6720.
    EXPECT_EQ (model.getTickAt (model.lastBar + 2, 1), model.barMap.at (model.lastBar).tick + 2 * 1920u);
    EXPECT_EQ (model.length, 4800u);
    EXPECT_EQ (model.lastBar, 3);
    EXPECT_EQ (model.lastNumerator, 4);

    int bar = 0, beat = 0;
    model.getBarBeatAt (2880, bar, beat);
    // Bar and beat are packed into one number, so 23 is bar 2, beat 3.
    EXPECT_EQ (bar * 10 + beat, 23);        // the tick of a bar's first beat reads as the bar before
    model.getBarBeatAt (2881, bar, beat);
    EXPECT_EQ (bar * 10 + beat, 31);

    EXPECT_EQ (model.getTrackName (0), "Lead");
    // A track without a name is called after its index from 0, and an index past the last track
    // gives "(-)".
    EXPECT_EQ (model.getTrackName (1), "Track 1");
    EXPECT_EQ (model.getTrackName (2), "(-)");
    EXPECT_EQ (model.tracks[1]->channel, 10);
    // The file sets no tempo, so the MIDI default of 120 applies.
    EXPECT_DOUBLE_EQ (model.getTempoAt (100), 120.0);
}

TEST (MidiFileManager, SteppingWithAndWithoutAGrid)
{
    SmfFixture smf (480, { { { 0, noteOn (1, 60) }, { 60, noteOn (1, 61) }, { 61, noteOn (1, 62) },
                             { 700, noteOn (1, 63) }, { 730, noteOn (1, 64) }, { 1500, noteOn (2, 65) } } });

    MidiFileManager model;
    ASSERT_EQ (model.loadMidiFile (smf.path()), 1);
    // The notes are on channels 1 and 2, so the track has no single channel to report.
    EXPECT_EQ (model.tracks[0]->channel, -1);

    // Without a grid a call plays up to one tick past the previous call's tick.
    model.advanceTo (0, true);
    EXPECT_EQ (notesOf (model, 0), "60");
    // The previous call was at 0, so this one reaches tick 1 and finds nothing. The call at 800
    // then reaches 701, which takes the notes at 60, 61 and 700 but leaves the one at 730.
    model.advanceTo (700, true);
    EXPECT_EQ (notesOf (model, 0), "");
    model.advanceTo (800, true);
    EXPECT_EQ (notesOf (model, 0), "61 62 63");
    model.advanceTo (700, true);            // not due yet
    EXPECT_EQ (notesOf (model, 0), "61 62 63");

    // A grid of one quarter note: each step takes the events within half a step ahead.
    model.rewind();
    model.setQuantization (1);
    EXPECT_EQ (model.quantStep, 480);
    EXPECT_EQ (model.lookahead, 240);
    juce::StringArray steps;

    for (int i = 0; i < 4; ++i)
    {
        // With a tick this large the next step is always due, so each call makes exactly one. The
        // steps at 0, 480, 960 and 1440 reach 240, 720, 1200 and 1680, which puts the note at 700
        // in the second and the one at 730 in the third.
        model.advanceTo (0xffffffffu, true);
        steps.add (notesOf (model, 0) + "@" + juce::String ((int) model.stepPhase));
    }

    EXPECT_EQ (steps.joinIntoString ("|"), "60 61 62@0|63@0|64@0|65@0");
    EXPECT_EQ (model.nextDueTick, 1920u);

    // A grid finer than a tick keeps one tick.
    model.setQuantization (1000);
    // 480 / 1000 is 0 in whole numbers, and a step of 0 would never move forward.
    EXPECT_EQ (model.quantStep, 1);
}

TEST (MidiFileManager, TransposeWrapsWithinTheNoteRange)
{
    SmfFixture smf (96, { { { 0, noteOn (1, 120) }, { 0, juce::MidiMessage::controllerEvent (1, 7, 100) } } });
    MidiFileManager model;
    ASSERT_EQ (model.loadMidiFile (smf.path()), 1);

    // The transposition is shared by the whole program. It is put back before the first assertion,
    // since a failing ASSERT leaves the test at once and would pass the 12 on to later tests.
    const auto saved = GigManager::effectiveTranspose.load();
    GigManager::effectiveTranspose = 12;
    model.advanceTo (0, true);
    GigManager::effectiveTranspose = saved;

    const auto& list = *model.tracks[0]->outputList;
    ASSERT_EQ (list.getLength(), 2);
    // 120 + 12 = 132 is above 127 and wraps by 128 to 4. The controller value beside it is left
    // alone.
    EXPECT_EQ (list.elements[0].getNoteNumber(), 4);
    EXPECT_EQ (list.elements[1].getControllerValue(), 100);
}

TEST (MidiFileManager, HandSteppingVisitsTheTracksEvents)
{
    SmfFixture smf (480, { { { 0, noteOn (1, 60) }, { 50, noteOn (1, 61) }, { 130, noteOn (1, 62) }, { 200, noteOn (1, 63) } } });
    MidiFileManager model;
    ASSERT_EQ (model.loadMidiFile (smf.path()), 1);
    // Four steps to a quarter note: 120 ticks each, with a lookahead of 60. Steps at 0, 120 and
    // 240 therefore reach 60, 180 and 300.
    model.setQuantization (4);

    ManualMidiSequenceHelper helper (&model);
    helper.stepSize = 1;      // the step size does not change what a step plays
    helper.reset();
    juce::StringArray steps;

    for (int i = 0; i < 3; ++i)
    {
        helper.step();
        juce::StringArray notes;
        helper.forEachTrackEvent (0, [&] (const juce::MidiMessage& m) { notes.add (juce::String (m.getNoteNumber())); });
        steps.add (notes.joinIntoString (" "));
    }

    EXPECT_EQ (steps.joinIntoString ("|"), "60 61|62|63");

    int calls = 0;
    // Both indices lie outside the only track, 0, and must be ignored instead of read.
    for (auto track : { -1, 1 })
        helper.forEachTrackEvent (track, [&] (const juce::MidiMessage&) { ++calls; });

    ManualMidiSequenceHelper empty;
    empty.forEachTrackEvent (0, [&] (const juce::MidiMessage&) { ++calls; });
    EXPECT_EQ (calls, 0);
}

TEST (MidiFileManager, BadFilesLoadQuicklyOrNotAtAll)
{
    // Builds the 14-byte file header; its numbers are big-endian, as in all standard MIDI files.
    auto header = [] (int format, int tracks, int division)
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian ((short) format);
        out.writeShortBigEndian ((short) tracks);
        out.writeShortBigEndian ((short) division);
        return out.getMemoryBlock();
    };

    // Appends one track chunk. Without declaredLength the chunk states its true size; a larger
    // value makes a file that promises more than it holds.
    auto withTrack = [] (const juce::MemoryBlock& start, std::initializer_list<int> bytes, int declaredLength = -1)
    {
        juce::MemoryOutputStream out;
        out.write (start.getData(), start.getSize());
        out.write ("MTrk", 4);
        out.writeIntBigEndian (declaredLength >= 0 ? declaredLength : (int) bytes.size());

        for (auto b : bytes)
            out.writeByte ((char) b);

        return out.getMemoryBlock();
    };

    struct Case { const char* what; juce::MemoryBlock bytes; };
    // Delta times are in groups of seven bits: 0x83 0x60 is 3 * 128 + 96 = 480 ticks, and 0x8f
    // 0xff 0xff 0x7f is 33554431. At one tick per quarter, the latter would fill millions of bars
    // if the map were not limited. The truncated case declares two tracks and 400 bytes but has
    // three.
    const Case cases[] =
    {
        // numerator 0, then a note far away
        { "numerator 0", withTrack (header (0, 1, 96), { 0x00, 0xff, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08,
                                                         0x83, 0x60, 0x90, 0x3c, 0x40, 0x00, 0xff, 0x2f, 0x00 }) },
        // a denominator of 2^31 makes ticks per beat 0
        { "no ticks per beat", withTrack (header (0, 1, 1), { 0x00, 0xff, 0x58, 0x04, 0x04, 0x1f, 0x18, 0x08,
                                                              0x8f, 0xff, 0xff, 0x7f, 0x90, 0x3c, 0x40, 0x00, 0xff, 0x2f, 0x00 }) },
        { "SMPTE timing", withTrack (header (0, 1, (short) 0xe728), { 0x00, 0x90, 0x3c, 0x40, 0x00, 0xff, 0x2f, 0x00 }) },
        { "truncated", withTrack (header (1, 2, 96), { 0x00, 0x90, 0x3c }, 400) },
        { "zero division", withTrack (header (0, 1, 0), { 0x00, 0x90, 0x3c, 0x40, 0x81, 0x00, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00 }) },
        { "text", [] { juce::MemoryBlock b; b.append ("not a MIDI file", 15); return b; }() },
    };

    for (auto& c : cases)
    {
        SmfFixture smf (c.bytes);
        MidiFileManager model;
        const auto start = std::chrono::steady_clock::now();
        const auto tracks = model.loadMidiFile (smf.path());

        model.setQuantization (4);
        for (int i = 0; i < 100; ++i)
            model.advanceTo (0xffffffffffffffffull, true);

        // Far beyond any map, and still inside the timed part, so a bar-by-bar walk that is too
        // slow counts as well.
        model.getTickAt (1000000, 3);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        // A wide limit, meant to catch work that grows with the tick numbers in the file, not to
        // measure speed.
        EXPECT_LT (seconds, 10.0) << c.what;
        // A file that exists but cannot be used gives 0 or more; -1 is what a missing file
        // returns, as checked at the end.
        EXPECT_GE (tracks, 0) << c.what;
        EXPECT_LE ((int) model.barMap.size(), MidiFileManager::maxGeneratedBars) << c.what;

        if (model.isLoaded())
            EXPECT_GT (model.ticksPerQuarter, 0) << c.what;
    }

    MidiFileManager model;
    EXPECT_EQ (model.loadMidiFile ("/nonexistent/file.mid"), -1);
    EXPECT_FALSE (model.isLoaded());
}

TEST (MidiFileManager, APipeOrDeviceIsNeverOpenedAndTheStoredCopyStandsIn)
{
    // A pipe named like a MIDI file would block the load in open() for good; a reader
    // stuck on it is let go (so a fault fails here rather than hanging) and counted.
    kvtest::TempFolder folder;
    kvtest::PipeReleaser pipes;
    const auto pipe = folder / "pipe.mid";
    ASSERT_TRUE (pipes.make (pipe));

    // Holds the bytes of a valid file in memory. The fixture's own file is gone after the inner
    // scope, so the later loads can only use this copy.
    juce::MemoryBlock stored;
    {
        SmfFixture smf (96, { { { 0.0, noteOn (1, 60) }, { 96.0, juce::MidiMessage::noteOff (1, 60) } } });
        ASSERT_TRUE (juce::File (smf.path()).loadFileAsData (stored));
    }

    for (auto& path : { pipe.getFullPathName(), juce::String ("/dev/zero") })
    {
        MidiFileManager model;
        // The path exists, so the result is 0 and not -1. /dev/zero stands for a device whose
        // reading would never reach an end.
        EXPECT_EQ (model.loadMidiFile (path), 0) << path;
        EXPECT_FALSE (model.isLoaded()) << path;

        // The same model loads again after the refusal, now with the copy, and finds its one
        // track.
        EXPECT_EQ (model.loadMidiFile (path, &stored), 1) << path << ": the copy kept in the gig";
        EXPECT_TRUE (model.isLoaded()) << path;
    }

    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";
}

// The note mapper: identity, scales from any root (steps of -1, negative roots), the
// checks of a scale and single notes and chords.
#include "script/vm/NoteMapper.h"

#include <gtest/gtest.h>

namespace
{
    const std::vector<int> identity { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    // Each index is a step above the root and each value the step played for it, so the five
    // black-key steps 1, 3, 6, 8 and 10 fall to the white key just below: step 6 plays 5.
    const std::vector<int> whiteKeys { 0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11 };
}

TEST (NoteMapper, ScalesFromARoot)
{
    struct Case
    {
        const char* what;
        int root;
        std::vector<int> scale;
        int note;
        std::vector<int> mapped;
    };

    // Both notes tried with this scale, 13 and 25, are step 1 from root 0 (13 mod 12 and 25 mod
    // 12), so neither plays.
    std::vector<int> noSecondStep = identity;
    noSecondStep[1] = -1;

    // With root 2, note 63 is 61 above the root, which is step 1; the scale gives 0, so the note
    // drops by one to 62. Note 0 lies below that root and is step 10 of an octave that starts at
    // -10, so the step must not come out negative.
    const Case cases[] =
    {
        { "white keys, C#",                 0,   whiteKeys,    61, { 60 } },
        { "white keys, F#",                 0,   whiteKeys,    66, { 65 } },
        { "identity from D",                2,   identity,     61, { 61 } },
        { "identity from D, lowest note",   2,   identity,     0,  { 0 } },
        { "identity from B, top note",      11,  identity,     127, { 127 } },
        { "a -1 step plays nothing",        0,   noSecondStep, 13, {} },
        { "a -1 step plays nothing, 25",    0,   noSecondStep, 25, {} },
        { "root 14 is root 2",              14,  whiteKeys,    63, { 62 } },
        { "root 2",                         2,   whiteKeys,    63, { 62 } },
        { "root -10 is root 2",             -10, whiteKeys,    63, { 62 } },
        { "root -12 is root 0",             -12, whiteKeys,    61, { 60 } },
    };

    for (auto& c : cases)
    {
        NoteMapper m;
        m.setScale (c.root, c.scale);
        EXPECT_EQ (m.getMappedNotes (c.note), c.mapped) << c.what;
    }
}

TEST (NoteMapper, ABadScaleLeavesEveryListEmpty)
{
    struct Case { std::vector<int> scale; const char* error; };
    // The third scale shows where the lower bound lies: -2 is refused, while the -1 of the test
    // above is a valid entry.
    const Case cases[] =
    {
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 },     "NoteMapper: Scale array must contain exactly 12 entries" },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }, "NoteMapper: values in scale array must be between 0 and 11" },
        { { -2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, "NoteMapper: values in scale array must be between 0 and 11" },
    };

    for (auto& c : cases)
    {
        NoteMapper m;

        try
        {
            m.setScale (0, c.scale);
            ADD_FAILURE() << "no error for " << c.error;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), c.error);
        }

        // A refused scale does not leave the identity mapping that a new mapper starts with: every
        // note is silent.
        for (int n = 0; n < 128; ++n)
            EXPECT_TRUE (m.getMappedNotes (n).empty()) << n;
    }
}

TEST (NoteMapper, NotesAndChords)
{
    NoteMapper m;
    EXPECT_EQ (m.getMappedNotes (60), std::vector<int> { 60 });

    m.mapNote (60, 72);
    m.mapNote (61, 128);            // outside 0..127: plays nothing
    m.mapNote (62 + 128, 50);       // the note counts modulo 128
    EXPECT_EQ (m.getMappedNotes (60), std::vector<int> { 72 });
    EXPECT_TRUE (m.getMappedNotes (61).empty());
    EXPECT_EQ (m.getMappedNotes (62), std::vector<int> { 50 });

    m.mapNoteToChord (48, { 48, 52, 55, 200 });
    // A chord keeps the 200 it was given, unlike mapNote, which turned 128 into an empty list.
    EXPECT_EQ (m.getMappedNotes (48), (std::vector<int> { 48, 52, 55, 200 }));
    EXPECT_THROW (m.mapNoteToChord (48, std::vector<int> (128, 1)), std::out_of_range);

    m.reset();
    EXPECT_EQ (m.getMappedNotes (48), std::vector<int> { 48 });
    EXPECT_EQ (m.getMappedNotes (60), std::vector<int> { 60 });
}

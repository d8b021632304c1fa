// The chord recognizer: chord names of held notes with root offsets, the default
// table's order, adding and removing definitions.
#include "script/vm/ChordRecognizer.h"
#include "script/vm/MidiEventTracker.h"

#include <gtest/gtest.h>

namespace
{
    MidiEventTracker holding (std::initializer_list<int> notes)
    {
        MidiEventTracker t;

        for (auto n : notes)
            t.noteOn (n);

        return t;
    }
}

TEST (ChordRecognizer, NamesTheHeldChord)
{
    struct Case { std::initializer_list<int> notes; const char* name; };
    const Case cases[] =
    {
        { { 60, 64, 67 },       "C Major" },
        { { 64, 67, 72 },       "E Min 6th" },
        { { 59, 60 },           "C No3rd Maj7th" },
        { { 55, 60 },           "C Perfect 5" },
        { { 60, 67 },           "C Perfect 5" },
        { { 60, 64, 67, 72 },   "C Major" },
        { { 60, 67, 76 },       "C " },             // 0 7 16: no definition
        { { 64 },               "E " },
        { {},                   "C " },
        { { 60, 60, 64, 67 },   "C Major" },        // a note held twice counts once
        { { 62, 65, 69, 72 },   "D Min7" },
    };

    ChordRecognizer r;

    for (auto& c : cases)
        EXPECT_EQ (r.getChordName (holding (c.notes)), c.name);
}

TEST (ChordRecognizer, DefaultTableAddingAndRemoving)
{
    ChordRecognizer r;
    ASSERT_EQ (r.getDefinitions().size(), 36u);

    for (size_t i = 1; i < r.getDefinitions().size(); ++i)
        EXPECT_FALSE (r.getDefinitions()[i].intervals < r.getDefinitions()[i - 1].intervals) << i;

    // One line per definition, each number followed by a blank.
    const auto text = r.describe();
    EXPECT_EQ (text.length() - text.replace ("\n", "").length(), 36);
    EXPECT_TRUE (text.startsWith ("0 1 \n0 2 \n0 2 7 \n")) << text;
    EXPECT_TRUE (text.endsWith ("0 10 \n0 11 \n")) << text;

    r.addChord ({ 0, 4, 7, 14 }, "add9");
    EXPECT_EQ (r.getChordName (holding ({ 60, 64, 67, 74 })), "C add9");

    r.addChord ({ 4, 7, 0 }, "never");             // lookups use ascending distances from 0
    EXPECT_EQ (r.getChordName (holding ({ 64, 67, 60 })), "C Major");

    r.addChord ({ 0, 4, 7 }, "Also major");
    r.removeChord ({ 0, 4, 7 });
    ASSERT_NE (r.findChord ({ 0, 4, 7 }), nullptr);
    r.removeChord ({ 0, 4, 7 });
    EXPECT_EQ (r.findChord ({ 0, 4, 7 }), nullptr);
    r.removeChord ({ 0, 4, 7 });                    // unknown: nothing
    r.removeChord ({ 1, 2, 3 });

    // Emptied, the table describes itself as nothing.
    while (! r.getDefinitions().empty())
        r.removeChord (r.getDefinitions().front().intervals);

    EXPECT_EQ (r.describe(), "");
    EXPECT_EQ (r.getChordName (holding ({ 60, 64, 67 })), "C ");
}

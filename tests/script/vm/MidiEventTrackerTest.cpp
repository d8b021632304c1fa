// One channel's held-note record: releaseAll hands back every held count and pedal,
// and keeps the note range it has seen.
#include "script/vm/MidiEventTracker.h"

#include <gtest/gtest.h>

TEST (MidiEventTracker, ReleaseAllEndsEveryCountAndKeepsTheRange)
{
    MidiEventTracker t;
    t.noteOn (40);
    t.noteOn (40);
    t.noteOn (72);
    t.sustain (true);

    juce::StringArray calls;
    t.releaseAll ([&] (int note) { calls.add (juce::String (note)); }, [&] { calls.add ("s"); });
    EXPECT_EQ (calls.joinIntoString (" "), "40 40 72 s");
    EXPECT_EQ (t.getCount (40), 0);
    EXPECT_EQ (t.getSustainCount(), 0);
    EXPECT_EQ (t.getLowest(), 40);
    EXPECT_EQ (t.getHighest(), 72);

    calls.clear();
    t.noteOn (50);
    t.releaseAll ([&] (int note) { calls.add (juce::String (note)); }, [&] { calls.add ("s"); });
    EXPECT_EQ (calls.joinIntoString (" "), "50");
}

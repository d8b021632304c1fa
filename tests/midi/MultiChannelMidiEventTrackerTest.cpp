// The held-note tracker fed with whole messages: what its handler table counts, and
// what releaseAll and the release messages hand back.
#include "midi/MultiChannelMidiEventTracker.h"

#include <gtest/gtest.h>

namespace
{
    // Feeds note and pedal messages to a MultiChannelMidiEventTracker and checks what it still
    // counts as held. The small builders make the messages, and released() turns the callbacks of
    // releaseAll into one line of text, so order, note and channel are compared together.
    // releaseAll also empties the tracker, so a second call in the same test must give an empty
    // text, while getReleaseMessages leaves the counts as they are.
    juce::MidiMessage on (int note, int velocity, int channel = 1)  { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
    juce::MidiMessage off (int note, int channel = 1)                { return juce::MidiMessage::noteOff (channel, note); }
    juce::MidiMessage pedal (int value, int channel = 1)             { return juce::MidiMessage::controllerEvent (channel, 64, value); }

    /** releaseAll's calls as text: "n60/1" per note, "s1" per pedal. */
    juce::String released (MultiChannelMidiEventTracker& t)
    {
        juce::StringArray calls;
        // The calls are noted in the order they arrive, so the text also pins the order of
        // release; with nothing held it is empty.
        t.releaseAll ([&] (int note, int channel) { calls.add ("n" + juce::String (note) + "/" + juce::String (channel)); },
                      [&] (int channel) { calls.add ("s" + juce::String (channel)); });
        return calls.joinIntoString (" ");
    }
}

TEST (MultiChannelMidiEventTracker, HandlerTableCountsNotesAndPedalsPerChannel)
{
    struct Case { const char* what; std::vector<juce::MidiMessage> fed; const char* expected; };

    // Starts are counted: two starts and one end of note 60 leave one, so it is still released. An
    // end without a start must not take the count below zero, or the next start of note 62 would
    // only bring it back to 0. Any pedal value above 0 is a press, even 1 or 9. The release goes
    // by channel, each channel's notes before its pedal, so channel 16 comes last although it was
    // fed first.
    const Case cases[] =
    {
        { "twice started, once ended",   { on (60, 100), on (60, 100), off (60) },                     "n60/1" },
        { "velocity 0 ends a note",       { on (61, 100, 3), on (61, 0, 3) },                           "" },
        { "an end without a start",       { off (62), on (62, 90) },                                    "n62/1" },
        { "pedal pressed and released",   { pedal (127), pedal (0) },                                   "" },
        { "pedal twice, released once",   { pedal (127, 5), pedal (1, 5), pedal (0, 5) },               "s5" },
        { "other messages ignored",       { juce::MidiMessage::controllerEvent (1, 7, 100),
                                            juce::MidiMessage::programChange (1, 3),
                                            juce::MidiMessage::pitchWheel (1, 100),
                                            juce::MidiMessage::allNotesOff (1) },                       "" },
        { "channels in order",            { on (70, 1, 16), on (40, 1, 2), on (41, 1, 2), pedal (9, 2) }, "n40/2 n41/2 s2 n70/16" },
    };

    for (const auto& c : cases)
    {
        MultiChannelMidiEventTracker t;

        for (const auto& m : c.fed)
            t.handleMessage (m);

        // Has to run before the two checks below, since this call is what empties the tracker.
        EXPECT_EQ (released (t), c.expected) << c.what;
        EXPECT_FALSE (t.isHoldingAnything()) << c.what;
        EXPECT_EQ (released (t), "") << c.what << ": a second release sends nothing";
    }
}

TEST (MultiChannelMidiEventTracker, AfterReleaseOrClearNotesCountAfresh)
{
    MultiChannelMidiEventTracker t;
    t.handleMessage (on (60, 100, 2));
    t.handleMessage (on (64, 100, 2));
    t.handleMessage (pedal (127, 2));

    juce::Array<juce::MidiMessage> messages;
    t.getReleaseMessages (messages);
    ASSERT_EQ (messages.size(), 3);
    // isNoteOn (true) accepts velocity 0, which JUCE otherwise takes for a note-off. The release
    // is thus a note-on with velocity 0, not a 0x80 message.
    EXPECT_TRUE (messages[0].isNoteOn (true) && messages[0].getNoteNumber() == 60 && messages[0].getVelocity() == 0 && messages[0].getChannel() == 2);
    EXPECT_TRUE (messages[1].isNoteOn (true) && messages[1].getNoteNumber() == 64 && messages[1].getChannel() == 2);
    EXPECT_TRUE (messages[2].isSustainPedalOff() && messages[2].getChannel() == 2);

    // The same two notes and pedal are still there, so building the messages above changed no
    // count.
    EXPECT_EQ (released (t), "n60/2 n64/2 s2");
    t.handleMessage (on (60, 100, 2));
    EXPECT_EQ (t.getHeldCount (3, 60), 0);
    // One and not two: the start from before the release is no longer counted. The line above
    // shows that channels keep separate counts for the same note number.
    EXPECT_EQ (t.getHeldCount (2, 60), 1);
    EXPECT_EQ (released (t), "n60/2");

    t.handleMessage (on (50, 100, 9));
    // Forgets note 50 without reporting it, so the release after it has nothing to send.
    t.clear();
    EXPECT_EQ (released (t), "");
}

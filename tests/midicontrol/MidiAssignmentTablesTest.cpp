// The assignment tables, the key-to-message rule and the assignment record of a
// learnable callback, without an application.
#include "base/MidiEventIdentity.h"
#include "engine/ConsumedEventTable.h"
#include "engine/MidiAssignmentTable.h"
#include "midicontrol/MIDIControlListenerCallback.h"

#include <gtest/gtest.h>

namespace
{
// Checks the two tables on their own, then the conversion from a numeric key to a message, and
// finally a Target whose assignment ties them together. An assignment is entered in
// MidiAssignmentTable under the text from getMidiEventIdentity and in ConsumedEventTable under the
// input name and the number from getMidiMessageKey. The last test assigns, re-assigns and clears
// one target against the same pair of tables, so its steps depend on their order.
struct Target : MIDIControlListenerCallback
{
    Target() : MIDIControlListenerCallback (nullptr) {}   // a callback used on its own
    void handleMidiControlValue (float) override {}
    juce::String getControlName() const override   { return "Target"; }
};

// Copies exactly getRawDataSize() bytes, so a message of the wrong length fails the comparison as
// surely as one with a wrong value.
std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
}
} // namespace

TEST (MidiAssignmentTable, KeysSortByCodePointsAndExistOnlyWhileListed)
{
    MidiAssignmentTable table;
    Target a, b;

    // "Z" (5A) before "a" (61); a prefix first; é (E9) and the emoji after ASCII, by code point.
    const juce::String keys[] = { juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9 : Note")),
                                  juce::String (juce::CharPointer_UTF8 ("\xc3\xa9 : Note")),
                                  "a : Controller 1", "Z : Controller 1", "a : Controller", "" };
    // The keys go in unsorted, so the order read back below comes from the table and not from the
    // calls.
    for (auto& k : keys)
        table.add (k, &a);

    EXPECT_EQ (table.getKeys().joinIntoString ("|"),
               juce::String (juce::CharPointer_UTF8 ("Z : Controller 1|a : Controller|a : Controller 1|\xc3\xa9 : Note|\xf0\x9f\x8e\xb9 : Note")))
        << "the empty key is never entered";

    // What may not repeat is the pair of key and callback: a second callback under the same key is
    // accepted and takes the next index.
    EXPECT_FALSE (table.add ("Z : Controller 1", &a)) << "listed once per key";
    EXPECT_TRUE (table.add ("Z : Controller 1", &b));
    EXPECT_EQ (table.getNumCallbacks ("Z : Controller 1"), 2);
    EXPECT_EQ (table.getCallback ("Z : Controller 1", 1), &b);

    EXPECT_TRUE (table.remove ("Z : Controller 1", &a));
    EXPECT_TRUE (table.contains ("Z : Controller 1"));
    EXPECT_TRUE (table.remove ("Z : Controller 1", &b));
    EXPECT_FALSE (table.contains ("Z : Controller 1")) << "the last removal erases the key";
    EXPECT_FALSE (table.remove ("Z : Controller 1", &b));
    // Five of the six keys were entered, and the one that lost both its callbacks is gone. The
    // failed removal just above changes nothing.
    EXPECT_EQ (table.getNumKeys(), 4);
}

TEST (ConsumedEventTable, KeysAreKeptUnderTheInputAndUnderOmni)
{
    ConsumedEventTable table;
    // 0x07b0 is controller 7 on channel 1: status 0xb0 in the low byte, data byte 0x07 above it.
    // Each add enters the key under the named input and under "OMNI".
    table.add ("Keys", 0x07b0);
    table.add ("Pads", 0x07b0);
    table.add ("Keys", 0x3c80);

    EXPECT_TRUE (table.contains ("Keys", 0x07b0));
    EXPECT_TRUE (table.contains ("OMNI", 0x3c80));
    EXPECT_FALSE (table.contains ("Pads", 0x3c80));

    // "OMNI" does not count how many inputs hold a key. Removing it for "Pads" drops it there
    // although "Keys" still has it, so after a removal a lookup under "OMNI" can miss a key that
    // an input still lists.
    table.remove ("Pads", 0x07b0);
    EXPECT_FALSE (table.contains ("Pads", 0x07b0));
    EXPECT_FALSE (table.contains ("OMNI", 0x07b0)) << "removing takes it out of OMNI as well";
    EXPECT_TRUE (table.contains ("Keys", 0x07b0));
    // "Pads" is empty by now but still listed, so a name here does not mean that the input has any
    // keys.
    EXPECT_EQ (table.getInputNames().joinIntoString ("|"), "Keys|OMNI|Pads") << "sets stay once made";
}

TEST (MakeMidiMessageFromKey, TheStatusByteSaysHowLongTheMessageIs)
{
    struct Case { int key; std::vector<int> bytes; };
    // A key of zero or below gives the empty system exclusive message. Otherwise the low byte is
    // the status and decides the length, and the next byte, cut to seven bits, is the first data
    // byte: 0xffb0 gives status 0xb0 and 0xff & 0x7f = 0x7f. A second data byte is always 0, since
    // the key has no room for it.
    const Case cases[] = {
        { 0,            { 0xf0, 0xf7 } },
        { -5,           { 0xf0, 0xf7 } },
        { 0x3c80,       { 0x80, 0x3c, 0 } },      // a note key: note off, velocity 0
        { 0x3c93,       { 0x93, 0x3c, 0 } },
        { 0x40a1,       { 0xa1, 0x40, 0 } },
        { 0x07b0,       { 0xb0, 0x07, 0 } },
        { 0x05c2,       { 0xc2, 0x05 } },
        { 0x00d4,       { 0xd4, 0x00 } },
        { 0xe5,         { 0xe5, 0, 0 } },         // pitch bend
        { 0x12f1,       { 0xf1, 0x12 } },
        { 0x10f2,       { 0xf2, 0x10, 0 } },
        { 0x03f3,       { 0xf3, 0x03 } },
        { 0xf6,         { 0xf6 } },
        { 0xf8,         { 0xf8 } },
        { 0xff,         { 0xff } },
        { 0x0140,       { 0x40, 0x01 } },         // a data byte is sized as the status 0x80 above: 0xC0
        { 0x0130,       { 0x30, 0x01, 0 } },      // ... 0xB0
        { 0xff07b0,     { 0xb0, 0x07, 0 } },      // bits above the first data byte do not count
        { 0xffb0,       { 0xb0, 0x7f, 0 } },      // the data byte keeps seven bits
    };

    for (auto& c : cases)
    {
        const auto m = makeMidiMessageFromKey (c.key);
        EXPECT_EQ (bytesOf (m), c.bytes) << juce::String::toHexString (c.key);
        EXPECT_EQ (m.getTimeStamp(), 0.0);
    }

    // A learned controller, note or program change comes back to the same key.
    for (auto& m : { juce::MidiMessage::controllerEvent (3, 7, 99), juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100),
                     juce::MidiMessage::programChange (1, 12), juce::MidiMessage::pitchWheel (2, 9000) })
        EXPECT_EQ (getMidiMessageKey (makeMidiMessageFromKey (getMidiMessageKey (m))), getMidiMessageKey (m));
}

TEST (MIDIControlListenerCallback, AnAssignmentKeepsItsMessageAndNormalisesNamedNotes)
{
    struct Case
    {
        const char* device;
        juce::MidiMessage message;
        std::vector<int> stored;
    };

    // Under a device name, both a note on with velocity 100 and a note off with velocity 3 are
    // stored with 64. A controller keeps its value of 90, and a note without a device name keeps
    // its velocity.
    const Case cases[] = {
        { "Keys", juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), { 0x91, 60, 64 } },
        { "Keys", juce::MidiMessage::noteOff (2, 60, (juce::uint8) 3),  { 0x81, 60, 64 } },
        { "",     juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), { 0x91, 60, 100 } },   // no " : " prefix
        { "Keys", juce::MidiMessage::controllerEvent (1, 7, 90),        { 0xb0, 7, 90 } },
    };

    for (auto& c : cases)
    {
        Target t;
        t.assignMidiMessage (c.message, getMidiEventIdentity (c.device, c.message), c.device, 0, nullptr, nullptr, true);
        EXPECT_EQ (bytesOf (t.learnedMessage), c.stored) << c.device << " " << getMidiEventIdentity (c.device, c.message);
        // The key holds no velocity, so it is the same whether taken from the message passed in or
        // from the stored one.
        EXPECT_EQ (t.midiData, getMidiMessageKey (c.message));
        EXPECT_TRUE (t.isAssigned());
    }

    // "(not assigned yet)": unassigned and unregistered, but the rest is stored.
    MidiAssignmentTable table;
    ConsumedEventTable consumed;
    // Declared after the tables and so destroyed before them. The target has to be able to reach
    // its tables later, because clearAssignment is given nothing else.
    Target t;
    const auto m = juce::MidiMessage::controllerEvent (1, 7, 90);
    t.assignMidiMessage (m, "(not assigned yet)", "Keys", 0, &table, &consumed, true);
    EXPECT_FALSE (t.isAssigned());
    EXPECT_EQ (t.midiDevice, "Keys");
    EXPECT_EQ (t.midiData, getMidiMessageKey (m));
    EXPECT_TRUE (table.isEmpty());

    // Assigned into given tables, re-assigning moves it, clearing takes it out and
    // turns momentary off.
    t.assignMidiMessage (m, getMidiEventIdentity ("Keys", m), "Keys", 0, &table, &consumed, true);
    EXPECT_TRUE (table.contains (getMidiEventIdentity ("Keys", m), &t));
    EXPECT_TRUE (consumed.contains ("Keys", getMidiMessageKey (m)));

    const auto other = juce::MidiMessage::controllerEvent (1, 8, 0);
    // There is no clearing in between: assigning again must itself take the old entries out of
    // both tables, or the first controller would stay listed.
    t.assignMidiMessage (other, getMidiEventIdentity ("Pads", other), "Pads", 0, &table, &consumed, true);
    EXPECT_EQ (table.getKeys().joinIntoString ("|"), getMidiEventIdentity ("Pads", other));
    EXPECT_FALSE (consumed.contains ("Keys", getMidiMessageKey (m)));

    // Takes only the target, yet the table it was assigned into ends up empty. The learned message
    // goes back to the empty system exclusive one.
    MIDIControlListenerCallback::clearAssignment (t);
    EXPECT_TRUE (table.isEmpty());
    EXPECT_FALSE (t.momentary);
    EXPECT_EQ (bytesOf (t.learnedMessage), (std::vector<int> { 0xf0, 0xf7 }));
}

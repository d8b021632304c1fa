/*
 * Checks how the MIDI assignment of a global action travels from a learn target into the options
 * file and back. Saving takes getStoredAssignment through AppProperties into six keys that share a
 * prefix; reading takes readGlobalActionMidiAssignment and, for a restore, hands its result to
 * assignStoredAssignment. The action number picks the prefix: 1 is variationMidiUp, 2 tunerMidi, 3
 * tapTempoMidi, 5 panicMidi and 15 songPart1. The store works on the fixture's own file object, so
 * tests can read raw keys or plant values in them.
 */
#include "base/AppProperties.h"
#include "base/KVApplicationProperties.h"
#include "midicontrol/MIDIControlListener.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct GlobalActionAssignments : public ::testing::Test
{
    // The order of these members matters: file takes its path from temp, and store takes the
    // address of file. They are destroyed in reverse, so the store goes before the file it points
    // at.
    kvtest::TempFolder temp;
    KVOptionsFile file { temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings") };
    AppProperties store { &file, temp.get() };
    MIDIControlListener listener;

    // Dereferences without a check, so pass only numbers that have an action;
    // getGlobalActionTarget returns null for others such as 39.
    MIDIControlListenerCallback& target (int action)   { return *listener.getGlobalActionTarget (action); }

    // The fallback text tells a key that was never written from one stored as an empty string.
    juce::String value (const juce::String& key)   { return file.getValue (key, "<absent>"); }

    // Reads the options file back from disk, as the next start would.
    GlobalActionMidiAssignment readFromDisk (int action)
    {
        // A second object on the same path does not see values held only in the memory of file, so
        // a save that never reached the disk shows up here.
        KVOptionsFile reopened (temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings"));
        AppProperties other (&reopened, temp.get());
        return readGlobalActionMidiAssignment (other, action);
    }
};

juce::MidiMessage bytes (std::initializer_list<int> b)
{
    std::vector<juce::uint8> data;
    for (int v : b)
        data.push_back ((juce::uint8) v);
    return juce::MidiMessage (data.data(), (int) data.size(), 0.0);
}

std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
}
} // namespace

TEST_F (GlobalActionAssignments, SavingWritesTheSixOptionsAndTheyReadBack)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        // The status byte sits in the lowest 8 bits, the first data byte above it, then the
        // second: B2 07 64 gives 0x6407B2.
        int shortMessage;
        // System exclusive data loses its payload 01 02: it is stored as 63472, which is 0xF7F0
        // and unpacks to F0 F7. A default juce::MidiMessage holds the same two bytes.
        std::vector<int> readBack;
    };

    const Case cases[] = {
        { "controller",         bytes ({ 0xb2, 0x07, 0x64 }), 0x6407b2, { 0xb2, 0x07, 0x64 } },
        { "program change",     bytes ({ 0xc3, 0x05 }),       0x05c3,   { 0xc3, 0x05 } },
        { "channel pressure",   bytes ({ 0xd0, 0x40 }),       0x40d0,   { 0xd0, 0x40 } },
        { "pitch wheel",        bytes ({ 0xe1, 0x00, 0x40 }), 0x4000e1, { 0xe1, 0x00, 0x40 } },
        { "song position",      bytes ({ 0xf2, 0x10, 0x20 }), 0x2010f2, { 0xf2, 0x10, 0x20 } },
        { "song select",        bytes ({ 0xf3, 0x03 }),       0x03f3,   { 0xf3, 0x03 } },
        { "clock",              bytes ({ 0xf8 }),             0xf8,     { 0xf8 } },
        { "system exclusive",   juce::MidiMessage::createSysExMessage ("\x01\x02", 2), 63472, { 0xf0, 0xf7 } },
        { "nothing assigned",   juce::MidiMessage(),          63472,    { 0xf0, 0xf7 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = target (1);
        t.assignMidiMessage (c.message, "Keys : Something", "Keys", 42, nullptr, nullptr, true);

        store.saveGlobalActionMidiAssignment (1, t.getStoredAssignment());

        EXPECT_EQ (value ("variationMidiUp"), "Keys : Something");
        EXPECT_EQ (value ("variationMidiUpDevice"), "Keys");
        EXPECT_EQ (value ("variationMidiUpData"), juce::String (t.midiData));
        EXPECT_EQ (value ("variationMidiUpMomentary"), "1");
        EXPECT_EQ (value ("variationMidiUpAlias"), "42");
        EXPECT_EQ (value ("variationMidiUpShortMidiMessage"), juce::String (c.shortMessage));
        EXPECT_FALSE (file.needsToBeSaved()) << "saved at once";

        const auto read = readFromDisk (1);
        EXPECT_EQ (bytesOf (read.message), c.readBack);
        EXPECT_EQ (read.identity, "Keys : Something");
        EXPECT_EQ (read.device, "Keys");
        EXPECT_TRUE (read.momentary);
        EXPECT_EQ (read.alias, 42u);
    }
}

// The low byte decides how many bytes are kept, and the surplus is dropped: 4210929 is 0x4040F1,
// and F1 takes one data byte, which leaves F1 40.
TEST_F (GlobalActionAssignments, StoredShortMessagesReadAsTheirStatusByteSays)
{
    struct Case
    {
        const char* stored;
        std::vector<int> message;
    };

    const Case cases[] = {
        { "6555570",   { 0xb2, 0x07, 0x64 } },  // 0x6407B2
        { "63472",     { 0xf0, 0xf7 } },         // the empty system exclusive message
        { "240",       { 0xf0, 0xf7 } },         // any F0 status means nothing assigned
        { "0",         { 0xf0, 0xf7 } },         // 0 is unassigned, not the message 00 00 00
        { "-5",        { 0xf0, 0xf7 } },
        { "garbage",   { 0xf0, 0xf7 } },         // unreadable numbers read as 0
        { "4210880",   { 0xc0, 0x40 } },         // 0x4040C0: a program change keeps two bytes
        { "4210929",   { 0xf1, 0x40 } },         // MIDI time code quarter frame: two bytes
        { "16777215",  { 0xff } },               // reset: one byte
        { "1797",      { 0x05, 0x07, 0x00 } },   // a data byte counts as status 0x85: three bytes
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        file.setValue ("tunerMidiShortMidiMessage", c.stored);
        // By the older route 0x7b2 would give B2 07 00, so the first case would end in 00 instead
        // of 64 if this key were used.
        file.setValue ("tunerMidiData", 0x7b2);   // ignored while ShortMidiMessage is present
        EXPECT_EQ (bytesOf (readGlobalActionMidiAssignment (store, 2).message), c.message);
    }
}

// Without a ShortMidiMessage key the message is rebuilt from Data: the low 8 bits are the status
// and the next 7 the number, so 0x7B2 gives B2 07. Data has no second value, so that byte is 0,
// except for notes recognised by their text, which get velocity 64.
TEST_F (GlobalActionAssignments, OlderFilesAreReadFromTheControlKey)
{
    struct Case
    {
        const char* identity;
        int data;
        std::vector<int> message;
    };

    // The text outranks the status: 1920 has the note-off status 80, but " Note ON" turns it into
    // 90. The match ignores case and needs the blank after the colon, so the last case keeps
    // velocity 0. Data of zero or below means nothing assigned, whatever the text says.
    const Case cases[] = {
        { "Keys : Note ON G-2, Channel 1",   1920,             { 0x90, 0x07, 64 } },   // 0x780: status 80, note 7
        { "Keys : Note OFF C3, Channel 3",   0x3c82,           { 0x82, 0x3c, 64 } },
        { "Pad : Note on C3, Channel 1",     0x3cf0,           { 0x90, 0x3c, 64 } },   // a system status gives plain 0x90
        { "Keys : Controller 7, Channel 3",  0x7b2,            { 0xb2, 0x07, 0x00 } },
        { "Keys : Program Change",           0x0ac5,           { 0xc5, 0x0a } },
        { "",                                0x1ff80,          { 0x80, 0x7f, 0x00 } }, // bits above 14 are dropped
        { "Keys : Controller 7, Channel 3",  0,                { 0xf0, 0xf7 } },
        { "Keys : Controller 7, Channel 3",  -3,               { 0xf0, 0xf7 } },
        { "Note ON C3, Channel 1",           0x3c90,           { 0x90, 0x3c, 0x00 } }, // without a device there is no leading blank
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.identity);
        file.removeValue ("variationMidiUpShortMidiMessage");
        file.setValue ("variationMidiUp", c.identity);
        file.setValue ("variationMidiUpData", c.data);
        EXPECT_EQ (bytesOf (readGlobalActionMidiAssignment (store, 1).message), c.message);
    }

    // Restoring hands the message on to the learn target.
    file.setValue ("variationMidiUp", "Keys : Note ON G-2, Channel 1");
    file.setValue ("variationMidiUpData", 1920);
    target (1).assignStoredAssignment (readGlobalActionMidiAssignment (store, 1));
    EXPECT_EQ (bytesOf (target (1).learnedMessage), (std::vector<int> { 0x90, 0x07, 64 }));
    EXPECT_EQ (target (1).midiSource, "Keys : Note ON G-2, Channel 1");
}

// Clearing keeps the keys and writes empty values into them, so the checks expect empty text and
// not "<absent>".
TEST_F (GlobalActionAssignments, ClearingStoresTheEmptyAssignment)
{
    auto& t = target (15);
    // Each field gets a value that differs from its cleared one, so a key that clearing skipped
    // would fail below.
    t.assignMidiMessage (bytes ({ 0xb0, 0x40, 0x7f }), "Pedal : Controller 64, Channel 1", "Pedal", 7, nullptr, nullptr, true);
    store.saveGlobalActionMidiAssignment (15, t.getStoredAssignment());

    store.clearGlobalActionMidiAssignment (15);

    EXPECT_EQ (value ("songPart1"), "");
    EXPECT_EQ (value ("songPart1Device"), "");
    EXPECT_EQ (value ("songPart1Data"), "");
    EXPECT_EQ (value ("songPart1Momentary"), "");
    EXPECT_EQ (value ("songPart1Alias"), "0");
    EXPECT_EQ (value ("songPart1ShortMidiMessage"), "63472");
    EXPECT_FALSE (file.needsToBeSaved());

    const auto read = readFromDisk (15);
    EXPECT_EQ (read.identity, "");
    EXPECT_EQ (read.device, "");
    EXPECT_EQ (bytesOf (read.message), (std::vector<int> { 0xf0, 0xf7 }));
    EXPECT_FALSE (read.momentary);
    EXPECT_EQ (read.alias, 0u);

    // The learn target then holds no assignment.
    t.assignStoredAssignment (readGlobalActionMidiAssignment (store, 15));
    EXPECT_FALSE (t.isAssigned());
    EXPECT_EQ (t.midiDevice, "");
}

TEST_F (GlobalActionAssignments, RestoringAssignsTheLearnTarget)
{
    file.setValue ("panicMidi", "Keys : Note ON C3, Channel 10");
    file.setValue ("panicMidiDevice", "Keys");
    file.setValue ("panicMidiShortMidiMessage", 0x7f3c99);   // a note on with velocity 127
    file.setValue ("panicMidiMomentary", true);
    // The digits are 2^64 - 1, the largest juce::uint64, which would not fit a signed 64-bit type.
    file.setValue ("panicMidiAlias", "18446744073709551615 (rig alias)");

    auto& t = target (5);
    t.assignStoredAssignment (readGlobalActionMidiAssignment (store, 5));

    EXPECT_EQ (t.midiSource, "Keys : Note ON C3, Channel 10");
    EXPECT_EQ (t.midiDevice, "Keys");
    EXPECT_EQ (bytesOf (t.learnedMessage), (std::vector<int> { 0x99, 0x3c, 64 })) << "notes are kept with velocity 64";
    EXPECT_TRUE (t.momentary);
    EXPECT_EQ (t.rigId, std::numeric_limits<juce::uint64>::max());

    // Only the identity changes; the device, message and alias keys stay filled. This text alone
    // makes the target count as unassigned.
    file.setValue ("panicMidi", "(not assigned yet)");
    t.assignStoredAssignment (readGlobalActionMidiAssignment (store, 5));
    EXPECT_FALSE (t.isAssigned());
}

TEST_F (GlobalActionAssignments, NumbersOutsideTheActionsDoNothing)
{
    for (int action : { -1, 39, 1000 })
    {
        SCOPED_TRACE (action);
        EXPECT_EQ (listener.getGlobalActionTarget (action), nullptr);

        store.saveGlobalActionMidiAssignment (action, target (0).getStoredAssignment());
        store.clearGlobalActionMidiAssignment (action);
        // The file starts empty in each test, so size 0 shows that neither the save nor the clear
        // wrote a key.
        EXPECT_EQ (file.getAllProperties().size(), 0);

        const auto read = readGlobalActionMidiAssignment (store, action);
        EXPECT_EQ (bytesOf (read.message), (std::vector<int> { 0xf0, 0xf7 }));
        EXPECT_EQ (read.identity, "");
    }
}

// Reading stops at the first character that is not a digit, so " 5" gives 0 because of its leading
// blank. A number too large for 64 bits stays at the maximum instead of wrapping round.
TEST_F (GlobalActionAssignments, AliasesKeepTheirLeadingDigits)
{
    const std::pair<const char*, juce::uint64> cases[] = {
        { "0", 0 }, { "", 0 }, { "123abc", 123 }, { "abc", 0 }, { " 5", 0 },
        { "18446744073709551615", std::numeric_limits<juce::uint64>::max() },
        { "99999999999999999999999", std::numeric_limits<juce::uint64>::max() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        file.setValue ("tapTempoMidiAlias", c.first);
        EXPECT_EQ (readGlobalActionMidiAssignment (store, 3).alias, c.second);
    }
}

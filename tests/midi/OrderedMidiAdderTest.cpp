// Events added in time order go on the end of the buffer; whatever the order and kind,
// the buffer ends up byte for byte as MidiBuffer::addEvent leaves it.
#include "midi/OrderedMidiAdder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Runs the same events through MidiBuffer::addEvent and through OrderedMidiAdder and requires
// identical buffers, so the tables need no expected bytes of their own. Single adds are tried in
// many orders and with odd lengths, then a block of eighty messages, then addAll with a function
// that maps each position. An adder works on the buffer it was given, so events already there and
// events added later must fall into one order.
struct Event
{
    std::vector<juce::uint8> bytes;
    int position;
};

// The raw storage holds each event's position and length as well as its bytes, so comparing it
// covers time, size and order at once.
juce::Array<juce::uint8> bytesOf (const juce::MidiBuffer& b)
{
    return b.data;
}

struct Case
{
    const char* name;
    std::vector<Event> before;   // already in the buffer
    std::vector<Event> added;
};
}

TEST (OrderedMidiAdder, LeavesTheBufferAsAddEventDoesForEveryOrderAndKind)
{
    const std::vector<juce::uint8> cc { 0xb0, 123, 0 }, note { 0x91, 60, 100 }, program { 0xc2, 5 },
                                   wheel { 0xe3, 0, 64 }, sysex { 0xf0, 1, 2, 3, 0xf7 }, clock { 0xf8 };
    // addEvent puts an event behind those at the same or an earlier position. It also works out
    // the length from the status byte: 0x90 60 100 0x55 0x66 is stored as three bytes, 0x90 60
    // stays at two, and 60 100 has no status byte and is dropped. The adder has to match each of
    // these. In "before what the buffer held", positions 1 and 2 go in front of 30, while 40 goes
    // on the end.
    const std::vector<Case> cases {
        { "in order into an empty buffer", {}, { { cc, 0 }, { note, 0 }, { program, 3 }, { wheel, 3 }, { cc, 63 } } },
        { "ties keep the order they came in", {}, { { note, 5 }, { cc, 5 }, { wheel, 5 } } },
        { "after what the buffer held", { { note, 2 }, { cc, 10 } }, { { wheel, 10 }, { program, 20 } } },
        { "before what the buffer held", { { note, 30 } }, { { cc, 1 }, { wheel, 2 }, { program, 40 } } },
        { "out of order", {}, { { cc, 9 }, { note, 3 }, { wheel, 7 }, { program, 8 }, { cc, 1 } } },
        { "system messages among them", {}, { { sysex, 0 }, { cc, 1 }, { clock, 1 }, { note, 2 }, { sysex, 2 } } },
        { "a message given more bytes than it has", {}, { { { 0x90, 60, 100, 0x55, 0x66 }, 4 }, { cc, 4 } } },
        { "a message given fewer bytes than it has", {}, { { { 0x90, 60 }, 4 }, { cc, 5 } } },
        { "a running-status byte on its own", {}, { { { 60, 100 }, 4 }, { cc, 5 } } },
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer expected, actual;

        // Both buffers get their earlier events through addEvent, so any difference found later
        // comes from the adder.
        for (const auto& e : c.before)
        {
            expected.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
            actual.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        }

        // Made once the buffer has its earlier events, so it starts from a buffer that may already
        // end at a later position than the first event added.
        OrderedMidiAdder adder (actual);

        for (const auto& e : c.added)
        {
            expected.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
            adder.add (e.bytes.data(), (int) e.bytes.size(), e.position);
        }

        EXPECT_EQ (bytesOf (actual), bytesOf (expected)) << c.name;
        EXPECT_EQ (actual.getNumEvents(), expected.getNumEvents()) << c.name;
    }
}

TEST (OrderedMidiAdder, EightyMessagesOfALeftRackspaceLandInOrderWithTheirBytes)
{
    // What a rackspace being left sends: four controllers and the pitch wheel on each of
    // sixteen channels, all in one block.
    juce::MidiBuffer buffer;
    OrderedMidiAdder adder (buffer);
    std::vector<juce::MidiMessage> sent;

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int controller : { 123, 120, 121, 64 })
            sent.push_back (juce::MidiMessage::controllerEvent (channel, controller, 0));
        sent.push_back (juce::MidiMessage::pitchWheel (channel, 8192));
    }

    // The cast binds before the division, so messages 0 to 19 get position 0 and 60 to 79 get
    // position 3. Positions never fall, and each is shared by twenty messages whose order must
    // hold.
    for (size_t i = 0; i < sent.size(); ++i)
        adder.add (sent[i].getRawData(), sent[i].getRawDataSize(), (int) i / 20);

    // Stops the test on a wrong count, because the loop below indexes sent once per event in the
    // buffer.
    ASSERT_EQ (buffer.getNumEvents(), (int) sent.size());
    size_t i = 0;
    for (const auto meta : buffer)
    {
        const auto m = meta.getMessage();
        EXPECT_EQ (meta.samplePosition, (int) i / 20) << i;
        // The sizes are compared first, so memcmp does not read past the shorter message.
        EXPECT_TRUE (m.getRawDataSize() == sent[i].getRawDataSize()
                     && std::memcmp (m.getRawData(), sent[i].getRawData(), (size_t) m.getRawDataSize()) == 0) << i;
        ++i;
    }
}

TEST (OrderedMidiAdder, AddingAWholeBufferLeavesWhatAddingItsEventsOneByOneLeaves)
{
    // The events as a collector's pending buffer holds them (in time order, system
    // messages among them), placed as the block's output places them: squeezed, moved
    // on, held inside the block.
    const std::vector<Event> waiting { { { 0xb0, 123, 0 }, 0 }, { { 0xf0, 1, 2, 3, 0xf7 }, 0 }, { { 0x91, 60, 100 }, 7 },
                                       { { 0xf8 }, 7 }, { { 0xc2, 5 }, 300 }, { { 0xe3, 0, 64 }, 9000 }, { { 0xb0, 64, 0 }, 9000 } };
    juce::MidiBuffer from;

    for (const auto& e : waiting)
        from.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);

    // None of these placings makes a later event earlier, so the order of the source still holds
    // after mapping. The first scales in fixed point: (64 << 10) / 9001 is 7, so 9000 becomes
    // 63000 >> 10 = 61, 300 becomes 2 and 7 becomes 0. The second takes 0 to 20 and 7 to 27, and
    // holds 300 and 9000 at 63.
    const std::vector<std::pair<const char*, std::function<int (int)>>> placings {
        { "squeezed into the block", [] (int p) { return juce::jlimit (0, 63, (int) (((juce::int64) p * ((64 << 10) / 9001)) >> 10)); } },
        { "moved on and held inside the block", [] (int p) { return juce::jlimit (0, 63, p + 20); } },
        { "all at the start", [] (int) { return 0; } },
    };

    for (const auto& [name, place] : placings)
    {
        for (const bool holdsEvents : { false, true })
        {
            juce::MidiBuffer expected, actual;

            // The note sits at position 0, where two of the placings also put the first events;
            // those must land behind it.
            if (holdsEvents)
            {
                const juce::uint8 note[] { 0x90, 40, 1 };
                expected.addEvent (note, 3, 0);
                actual.addEvent (note, 3, 0);
            }

            // The reference: each event is placed by the same function and added singly.
            for (const auto meta : from)
                expected.addEvent (meta.data, meta.numBytes, place (meta.samplePosition));

            // Reserves room in one buffer only; spare capacity is not part of the contents
            // compared below.
            actual.data.ensureStorageAllocated (4096);
            OrderedMidiAdder adder (actual);
            adder.addAll (from, place);

            EXPECT_EQ (bytesOf (actual), bytesOf (expected)) << name << (holdsEvents ? ", into a buffer with a note" : "");
            EXPECT_EQ (actual.getNumEvents(), expected.getNumEvents()) << name;

            // A later event still goes on the end, after what the whole buffer brought.
            const juce::uint8 cc[] { 0xb5, 1, 2 };
            // 63 is the highest position any placing gives, so this event belongs last even where
            // others share it. Using the same adder again shows that it still knows where the
            // buffer ends after addAll.
            expected.addEvent (cc, 3, 63);
            adder.add (cc, 3, 63);
            EXPECT_EQ (bytesOf (actual), bytesOf (expected)) << name << ", then one more";
        }
    }

    // Nothing to add leaves the buffer as it was.
    juce::MidiBuffer empty, target;
    OrderedMidiAdder (target).addAll (empty, [] (int p) { return p; });
    EXPECT_TRUE (target.isEmpty());
}

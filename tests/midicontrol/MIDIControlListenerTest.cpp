// MIDI learn from the MIDI side: what a learned callback is given, and that the
// events of its control reach it afterwards, those of any other control or input not.
#include "base/MidiEventIdentity.h"
#include "engine/ConsumedEventTable.h"
#include "engine/MidiAssignmentTable.h"
#include "midicontrol/MIDIControlListener.h"

#include "CountingAllocator.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

namespace
{
struct Target : MIDIControlListenerCallback
{
    explicit Target (MIDIControlListener& l) : MIDIControlListenerCallback (&l) {}
    void handleMidiControlValue (float v) override   { values.push_back (v); }
    juce::String getControlName() const override     { return "Target"; }
    std::vector<float> values;
};

juce::MidiMessage bytes (std::initializer_list<int> b)
{
    std::vector<juce::uint8> data;
    for (int v : b)
        data.push_back ((juce::uint8) v);
    return juce::MidiMessage (data.data(), (int) data.size(), 0.0);
}
} // namespace

TEST (MIDIControlListener, LearningFromTheMidiSideGivesTheIdentityAssignment)
{
    struct Case
    {
        const char* what;
        const char* device;
        juce::MidiMessage learned, sameControl, otherControl;
    };

    const Case cases[] = {
        { "controller",        "Keys", bytes ({ 0xb0, 7, 100 }), bytes ({ 0xb0, 7, 3 }),    bytes ({ 0xb1, 7, 3 }) },
        { "controller ch 16",  "Pads", bytes ({ 0xbf, 64, 127 }), bytes ({ 0xbf, 64, 0 }),  bytes ({ 0xbf, 65, 0 }) },
        { "note on",           "Keys", bytes ({ 0x92, 60, 90 }), bytes ({ 0x92, 60, 1 }),   bytes ({ 0x82, 60, 0 }) },
        { "note off",          "Keys", bytes ({ 0x83, 61, 0 }),  bytes ({ 0x93, 61, 0 }),   bytes ({ 0x93, 61, 5 }) },
        { "program change",    "Keys", bytes ({ 0xc4, 12 }),     bytes ({ 0xc4, 12 }),      bytes ({ 0xc4, 13 }) },
        { "pitch bend",        "Keys", bytes ({ 0xe9, 0, 64 }),  bytes ({ 0xe9, 127, 127 }), bytes ({ 0xe8, 0, 64 }) },
        { "channel pressure",  "Keys", bytes ({ 0xd5, 40 }),     bytes ({ 0xd5, 41 }),      bytes ({ 0xd6, 41 }) },
        { "polytouch",         "Keys", bytes ({ 0xa1, 48, 9 }),  bytes ({ 0xa1, 48, 99 }),  bytes ({ 0xa1, 49, 99 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        MidiAssignmentTable table;
        ConsumedEventTable consumed;
        kvtest::TestEngineContext engine;   // a learned program change reaches the engine too
        MIDIControlListener listener;
        listener.attachContext (engine.context());
        Target target (listener);
        listener.setActiveRackspaceMaps (&table, &consumed);

        listener.startLearning (&target);
        listener.handleIncomingMidiMessage (c.device, c.learned);
        listener.stopLearning();

        // The assignment: the identity text of the event, its input and its message key.
        EXPECT_EQ (target.midiSource, getMidiEventIdentity (c.device, c.learned));
        EXPECT_EQ (target.midiDevice, c.device);
        EXPECT_EQ (target.midiData, getMidiMessageKey (c.learned));

        // Registered, it hears every value of its control on its input, nothing else.
        listener.addListener (&target, &table, &consumed);
        ASSERT_TRUE (table.contains (target.midiSource, &target));
        target.values.clear();

        listener.handleIncomingMidiMessage (c.device, c.sameControl);
        EXPECT_EQ (target.values.size(), 1u);

        listener.handleIncomingMidiMessage (c.device, c.otherControl);
        listener.handleIncomingMidiMessage ("Other input", c.sameControl);
        EXPECT_EQ (target.values.size(), 1u);

        listener.setActiveRackspaceMaps (nullptr, nullptr);
        listener.detachContext();
    }
}

// A callback assigned from a stored identity text (a gig file) is found by the MIDI
// side as well; learning the event it already holds keeps its assignment.
TEST (MIDIControlListener, AStoredAssignmentIsFoundByItsEvent)
{
    MidiAssignmentTable table;
    ConsumedEventTable consumed;
    MIDIControlListener listener;
    Target target (listener);
    listener.setActiveRackspaceMaps (&table, &consumed);

    const auto cc = bytes ({ 0xb2, 11, 50 });
    target.assignMidiMessage (cc, "Keys : Controller 11, Channel 3", "Keys", 0, &table, &consumed, false);
    listener.addListener (&target, &table, &consumed);

    listener.handleIncomingMidiMessage ("Keys", bytes ({ 0xb2, 11, 127 }));
    ASSERT_EQ (target.values.size(), 1u);
    EXPECT_FLOAT_EQ (target.values[0], 1.0f);

    // Removed: no longer reached.
    listener.removeListener (&target, &table, &consumed);
    listener.handleIncomingMidiMessage ("Keys", cc);
    EXPECT_EQ (target.values.size(), 1u);
    EXPECT_TRUE (table.isEmpty());

    listener.setActiveRackspaceMaps (nullptr, nullptr);
}

// The MIDI input thread finds the learned callbacks without building a text: passing
// events of learned and unlearned controls on makes no allocation.
TEST (MIDIControlListener, DispatchOnTheMidiThreadMakesNoAllocation)
{
    if (! kvtest::allocationsCanBeCounted)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    MidiAssignmentTable table;
    ConsumedEventTable consumed;
    MIDIControlListener listener;
    Target cc (listener), note (listener);
    listener.setActiveRackspaceMaps (&table, &consumed);

    for (auto [target, message] : { std::pair { &cc, bytes ({ 0xb0, 7, 1 }) }, std::pair { &note, bytes ({ 0x95, 60, 1 }) } })
    {
        listener.startLearning (target);
        listener.handleIncomingMidiMessage ("Keys", message);
        listener.stopLearning();
        listener.addListener (target, &table, &consumed);
        target->values.clear();
        target->values.reserve (16);
    }

    const juce::String keys ("Keys"), pads ("Pads");
    const juce::MidiMessage events[] = { bytes ({ 0xb0, 7, 100 }), bytes ({ 0x95, 60, 90 }), bytes ({ 0x85, 60, 0 }),
                                         bytes ({ 0xb0, 8, 100 }), bytes ({ 0xe0, 0, 64 }), bytes ({ 0xd3, 9 }) };

    kvtest::countedAllocations = 0;
    kvtest::countAllocationsOnThisThread = true;

    for (auto& e : events)
    {
        listener.handleIncomingMidiMessage (keys, e);
        listener.handleIncomingMidiMessage (pads, e);
    }

    kvtest::countAllocationsOnThisThread = false;

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    EXPECT_EQ (cc.values.size(), 1u);
    EXPECT_EQ (note.values.size(), 1u);

    listener.setActiveRackspaceMaps (nullptr, nullptr);
}

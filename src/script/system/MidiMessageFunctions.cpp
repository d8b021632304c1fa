/*
 * Fills the function table with handlers that take their arguments from the engine's stack, last
 * argument first, and push one result. The handlers that change a message go through withByte,
 * which copies it with one byte replaced and keeps its time stamp. The handlers that read one use
 * byteOf or JUCE's own note tests.
 */
#include "script/system/SystemFunctionFamilies.h"

#include <algorithm>

/*
    The note-message functions that transform and build note messages (the message
    values of the script stack: bytes, time stamp and size).
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    int clamp7 (int value) noexcept     { return juce::jlimit (0, 127, value); }

    /** The message with one data byte replaced when its status lies in first..last. */
    juce::MidiMessage withByte (const juce::MidiMessage& m, int byteIndex, int value, int firstStatus, int lastStatus)
    {
        // A message too short to hold the byte gets status 0, which is below the ranges passed in
        // by the callers here, so it is returned unchanged.
        const auto status = m.getRawDataSize() > byteIndex ? (int) m.getRawData()[0] : 0;

        if (status < firstStatus || status > lastStatus)
            return m;

        // Three bytes are enough because the statuses the callers let through, 0x80 to 0xaf,
        // belong to three-byte messages.
        juce::uint8 bytes[3] {};
        std::copy_n (m.getRawData(), juce::jmin (3, m.getRawDataSize()), bytes);
        bytes[byteIndex] = (juce::uint8) value;
        return juce::MidiMessage (bytes, juce::jmin (3, m.getRawDataSize()), m.getTimeStamp());
    }

    // Returns 0 for a byte the message does not have, so short messages can be read without a
    // check by the caller.
    int byteOf (const juce::MidiMessage& m, int index) noexcept
    {
        return m.getRawDataSize() > index ? (int) m.getRawData()[index] : 0;
    }
}

void SystemFunctionFamilies::addMidiMessageFunctions (Table& t)
{
    auto transpose = [] (RuntimeEngine& e)
    {
        const auto steps = e.popInt();
        const auto m = e.popMidiMessage();
        // Transposing stops at the ends of the range: note 120 plus 12 steps gives 127. The status
        // range covers note-off, note-on and polyphonic aftertouch, which all carry the note
        // number in byte 1.
        e.pushMidiMessage (withByte (m, 1, clamp7 (byteOf (m, 1) + steps), 0x80, 0xaf));
    };

    t[{ G::midiMessages, "WithTranspose" }] = transpose;
    t[{ G::midiMessages, "Transpose" }] = transpose;

    t[{ G::midiMessages, "WithNoteNumber" }] = [] (RuntimeEngine& e)
    {
        const auto number = e.popInt();
        const auto m = e.popMidiMessage();
        // Masking wraps where transposing clamps: 130 becomes note 2.
        e.pushMidiMessage (withByte (m, 1, number & 0x7f, 0x80, 0xaf));
    };

    t[{ G::midiMessages, "WithVelocity" }] = [] (RuntimeEngine& e)
    {
        const auto velocity = e.popInt();
        const auto m = e.popMidiMessage();
        // The range ends at 0x9f because byte 2 of polyphonic aftertouch is a pressure, not a
        // velocity.
        e.pushMidiMessage (withByte (m, 2, velocity & 0x7f, 0x80, 0x9f));
    };

    t[{ G::midiMessages, "GetNoteNumber" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (byteOf (e.popMidiMessage(), 1));
    };

    t[{ G::midiMessages, "GetVelocity" }] = [] (RuntimeEngine& e)
    {
        const auto m = e.popMidiMessage();
        // Only a note-on with a velocity above 0 reports its velocity. A note-off gives 0 even
        // when it carries a release velocity.
        e.pushInt (m.isNoteOn (false) ? byteOf (m, 2) : 0);
    };

    t[{ G::midiMessages, "IsNoteOn" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popMidiMessage().isNoteOn (false) ? 1 : 0);
    };

    t[{ G::midiMessages, "IsNoteOff" }] = [] (RuntimeEngine& e)
    {
        // The true argument makes a note-on with velocity 0 count as a note-off, so no message is
        // both on and off to scripts.
        e.pushInt (e.popMidiMessage().isNoteOff (true) ? 1 : 0);
    };

    t[{ G::midiMessages, "MakeNoteMessage" }] = [] (RuntimeEngine& e)
    {
        // Velocity is on top of the stack, so it has to be popped before the note number; the
        // other order would swap the two.
        const auto velocity = e.popInt();
        const auto number = e.popInt();
        // Status 0x90 is a note-on on channel 1. With velocity 0 the result is one that IsNoteOff
        // accepts.
        e.pushMidiMessage (juce::MidiMessage (0x90, clamp7 (number), clamp7 (velocity)));
    };
}

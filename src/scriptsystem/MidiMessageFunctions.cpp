/*
 * Fills the catalogue's table with functions that pop their arguments from the RuntimeEngine
 * stack, last argument first, and push one result. The small readers at the top treat a missing
 * byte as 0, so the functions built on them need no size checks of their own. Changed messages
 * take one of two routes: withByte edits a copy and keeps its time stamp and size, while
 * rawMessage builds a new message with time stamp 0 unless told otherwise. Makers such as
 * threeBytes return lambdas that capture their settings by value, because the lambdas run after
 * the maker has returned.
 */
#include "scriptsystem/SystemFunctionFamilies.h"

#include <algorithm>

/*
    The MIDI message functions: tests, readers, changing functions, constructors and
    reinterpretations of the message values of the script stack (bytes, time stamp and
    size). All of them are pure computations that never raise an error.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    // Limits instead of wrapping: 130 becomes 127 and -4 becomes 0. Other functions mask with
    // 0x7f, which turns 130 into 2, so swapping one for the other changes what scripts get for
    // numbers out of range.
    int clamp7 (int value) noexcept     { return juce::jlimit (0, 127, value); }

    /** The channel nibble of a channel argument 1..16; below 1 gives 0, above 16 gives 15. */
    int channelNibble (int channel) noexcept
    {
        return juce::jlimit (1, 16, channel) - 1;
    }

    // Index 2 of a two-byte program change gives 0 instead of reading past the data. Raw bytes are
    // unsigned, so a status of 0x90 arrives as 144 and the range tests on statuses work.
    int byteOf (const juce::MidiMessage& m, int index) noexcept
    {
        return m.getRawDataSize() > index ? (int) m.getRawData()[index] : 0;
    }

    int statusOf (const juce::MidiMessage& m) noexcept     { return byteOf (m, 0); }
    // The shift drops the channel: 0x93 gives 9. An empty message has status 0 and so matches none
    // of the kinds tested here.
    int kindOf (const juce::MidiMessage& m) noexcept       { return statusOf (m) >> 4; }

    /** A message of the raw bytes as they are (no length taken from the status byte). */
    juce::MidiMessage rawMessage (std::initializer_list<int> values, double timeStamp = 0.0)
    {
        // Room for three bytes and no bounds check in the loop: callers must pass at most three
        // values.
        juce::uint8 bytes[3] {};
        int n = 0;

        for (auto v : values)
            bytes[n++] = (juce::uint8) (v & 0xff);

        // The count n becomes the message size, so two values give a two-byte message, not one
        // padded to three.
        return juce::MidiMessage (bytes, n, timeStamp);
    }

    /** The message with one data byte replaced when its status lies in first..last;
        time stamp and byte count kept. */
    juce::MidiMessage withByte (const juce::MidiMessage& m, int byteIndex, int value, int firstStatus, int lastStatus)
    {
        const auto status = statusOf (m);

        // An empty message reads as status 0 and leaves here, as the ranges start at 0x80 or
        // above. The size test protects the three-byte buffer below.
        if (status < firstStatus || status > lastStatus || m.getRawDataSize() > 3)
            return m;

        juce::uint8 bytes[3] {};
        const auto size = m.getRawDataSize();
        std::copy_n (m.getRawData(), size, bytes);
        // The value is stored as given, so callers bring it into range first. If byteIndex lies
        // beyond the size, as with byte 2 of a two-byte message, only the local buffer changes and
        // the result equals the input.
        bytes[byteIndex] = (juce::uint8) value;
        return juce::MidiMessage (bytes, size, m.getTimeStamp());
    }

    // By MIDI convention a note-on with velocity 0 is a note-off: 0x90 60 0 is false here and true
    // in isNoteOff. A missing velocity byte reads as 0 and counts the same way.
    bool isNoteOn (const juce::MidiMessage& m) noexcept    { return kindOf (m) == 0x9 && byteOf (m, 2) != 0; }
    bool isNoteOff (const juce::MidiMessage& m) noexcept   { return kindOf (m) == 0x8 || (kindOf (m) == 0x9 && byteOf (m, 2) == 0); }

    void addTests (Table& t)
    {
        auto kindTest = [] (int kind)
        {
            return [kind] (RuntimeEngine& e) { e.pushInt (kindOf (e.popMidiMessage()) == kind ? 1 : 0); };
        };

        t[{ G::midiMessages, "IsAfterTouch" }] = kindTest (0xD);
        t[{ G::midiMessages, "IsPolyTouch" }] = kindTest (0xA);
        t[{ G::midiMessages, "IsController" }] = kindTest (0xB);
        t[{ G::midiMessages, "IsPitchBend" }] = kindTest (0xE);
        t[{ G::midiMessages, "IsProgramChange" }] = kindTest (0xC);

        // The engine's own reader: a call of it on a message variable runs without a call.
        t[{ G::midiMessages, "IsNoteOn" }] = &RuntimeEngine::pushIsNoteOn;
        t[{ G::midiMessages, "IsNoteOff" }] = [] (RuntimeEngine& e)   { e.pushInt (isNoteOff (e.popMidiMessage()) ? 1 : 0); };

        t[{ G::midiMessages, "IsNote" }] = [] (RuntimeEngine& e)
        {
            // The range covers both note kinds on all 16 channels, so a note-on with velocity 0
            // passes too.
            const auto status = statusOf (e.popMidiMessage());
            e.pushInt (status >= 0x80 && status <= 0x9f ? 1 : 0);
        };
    }

    void addReaders (Table& t)
    {
        // The byte readers and GetVelocity are the engine's own: a call of one of them on
        // a message variable runs without a call (the same result: the byte, 0 when the
        // message has none).
        for (auto* name : { "GetAfterTouchValue", "GetCCNumber", "GetProgramChangeNumber", "GetPolyTouchNoteNumber", "GetNoteNumber" })
            t[{ G::midiMessages, name }] = &RuntimeEngine::pushMessageByte1;

        for (auto* name : { "GetCCValue", "GetPolyTouchNotePressure" })
            t[{ G::midiMessages, name }] = &RuntimeEngine::pushMessageByte2;

        t[{ G::midiMessages, "GetByte" }] = [] (RuntimeEngine& e)
        {
            // The index is popped first because it is the last argument. Numbers outside 0..2 are
            // limited: -1 reads the status byte and 7 reads byte 2.
            const auto index = juce::jlimit (0, 2, (int) e.popInt());
            e.pushInt (byteOf (e.popMidiMessage(), index));
        };

        t[{ G::midiMessages, "GetPitchBendValue" }] = [] (RuntimeEngine& e)
        {
            const auto m = e.popMidiMessage();
            // Joins two 7-bit halves, low half in byte 1: bytes 0 and 64 give 64 * 128 + 0 = 8192,
            // the centre position. The kind is not tested, so other messages yield a number from
            // their data bytes.
            e.pushInt (byteOf (m, 2) * 128 + byteOf (m, 1));
        };

        t[{ G::midiMessages, "GetChannel" }] = [] (RuntimeEngine& e)
        {
            const auto status = statusOf (e.popMidiMessage());
            // System messages from 0xf0 up carry no channel and give 0; otherwise the nibble is
            // counted from 1, so 0x95 gives 6.
            e.pushInt (status >= 0xf0 ? 0 : (status & 0x0f) + 1);
        };

        t[{ G::midiMessages, "GetMidiMessageSize" }] = [] (RuntimeEngine& e)
        {
            e.pushInt (e.popMidiMessage().getRawDataSize());
        };

        t[{ G::midiMessages, "GetVelocity" }] = &RuntimeEngine::pushNoteOnVelocity;

        t[{ G::midiMessages, "GetReleaseVelocity" }] = [] (RuntimeEngine& e)
        {
            const auto m = e.popMidiMessage();
            // Just a real 0x8 message has a release velocity; a note-on with velocity 0 gives 0.
            e.pushInt (kindOf (m) == 0x8 ? byteOf (m, 2) : 0);
        };

        t[{ G::midiMessages, "BetweenNotes" }] = [] (RuntimeEngine& e)
        {
            // The message sits between the two limits in the argument order, so the pops run
            // upper, message, lower. Both limits are inclusive: with 60 and 72, notes 60 and 72
            // pass. A lower limit above the upper one matches nothing.
            const auto upper = e.popInt();
            const auto note = byteOf (e.popMidiMessage(), 1);
            const auto lower = e.popInt();
            e.pushInt (lower <= note && note <= upper ? 1 : 0);
        };
    }

    void addChangingFunctions (Table& t)
    {
        auto transpose = [] (RuntimeEngine& e)
        {
            const auto steps = e.popInt();
            const auto m = e.popMidiMessage();
            // The range 0x80..0xaf takes in notes and poly touch, whose byte 1 is a note number.
            // The sum is limited, so 120 up 12 gives 127, and going down 12 again gives 115, not
            // 120.
            e.pushMidiMessage (withByte (m, 1, clamp7 (byteOf (m, 1) + steps), 0x80, 0xaf));
        };

        t[{ G::midiMessages, "WithTranspose" }] = transpose;
        t[{ G::midiMessages, "Transpose" }] = transpose;

        t[{ G::midiMessages, "WithNoteNumber" }] = [] (RuntimeEngine& e)
        {
            const auto number = e.popInt();
            const auto m = e.popMidiMessage();
            e.pushMidiMessage (withByte (m, 1, number & 0x7f, 0x80, 0xaf));
        };

        t[{ G::midiMessages, "WithVelocity" }] = [] (RuntimeEngine& e)
        {
            const auto velocity = e.popInt();
            const auto m = e.popMidiMessage();
            // The range stops at 0x9f because byte 2 of a poly touch message is pressure. Velocity
            // 0 on a note-on, or 128 after masking, makes a message that isNoteOff accepts.
            e.pushMidiMessage (withByte (m, 2, velocity & 0x7f, 0x80, 0x9f));
        };

        t[{ G::midiMessages, "WithNoteNumberAndVelocity" }] = [] (RuntimeEngine& e)
        {
            const auto velocity = e.popInt();
            const auto number = e.popInt();
            // Two passes with different ranges: a poly touch message gets the new number but keeps
            // its pressure.
            const auto m = withByte (e.popMidiMessage(), 1, number & 0x7f, 0x80, 0xaf);
            e.pushMidiMessage (withByte (m, 2, velocity & 0x7f, 0x80, 0x9f));
        };

        t[{ G::midiMessages, "WithChannel" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt() % 128;     // towards zero: 129 is channel 1
            const auto m = e.popMidiMessage();
            const auto status = statusOf (m);
            // The remainder is limited to 1..16 by channelNibble, so 20 gives channel 16, while 0,
            // 128 and negative numbers give channel 1. The range ends at 0xef because the low
            // nibble of a system status is not a channel.
            e.pushMidiMessage (withByte (m, 0, (status & 0xf0) | channelNibble (channel), 0x80, 0xef));
        };

        t[{ G::midiMessages, "WithCCNumber" }] = [] (RuntimeEngine& e)
        {
            const auto number = e.popInt();
            const auto m = e.popMidiMessage();
            // No status test here, unlike withByte: any message comes back with three bytes, a
            // missing value byte as 0, and time stamp 0. WithCCValue works the same way.
            e.pushMidiMessage (rawMessage ({ statusOf (m), number & 0x7f, byteOf (m, 2) }));
        };

        t[{ G::midiMessages, "WithCCValue" }] = [] (RuntimeEngine& e)
        {
            const auto value = e.popInt();
            const auto m = e.popMidiMessage();
            e.pushMidiMessage (rawMessage ({ statusOf (m), byteOf (m, 1), value & 0x7f }));
        };
    }

    void addConstructors (Table& t)
    {
        // A three-byte message of the kind from (a, b), with or without a channel argument.
        auto threeBytes = [] (int kindStatus, bool withChannel)
        {
            return [kindStatus, withChannel] (RuntimeEngine& e)
            {
                // The channel is the last argument and must come off the stack before the data.
                // Arguments 60, 100, 10 with kind 0x90 give 0x99 60 100.
                const auto channel = withChannel ? channelNibble (e.popInt()) : 0;
                const auto b = e.popInt();
                const auto a = e.popInt();
                e.pushMidiMessage (rawMessage ({ kindStatus + channel, clamp7 (a), clamp7 (b) }));
            };
        };

        auto twoBytes = [] (int kindStatus, bool withChannel)
        {
            return [kindStatus, withChannel] (RuntimeEngine& e)
            {
                const auto channel = withChannel ? channelNibble (e.popInt()) : 0;
                const auto value = e.popInt();
                e.pushMidiMessage (rawMessage ({ kindStatus + channel, clamp7 (value) }));
            };
        };

        auto pitchBend = [] (bool withChannel)
        {
            return [withChannel] (RuntimeEngine& e)
            {
                const auto channel = withChannel ? channelNibble (e.popInt()) : 0;
                // Keeps 14 bits, so the value wraps instead of being limited: 16384 becomes 0 and
                // -1 becomes 16383.
                const auto value = e.popInt() & 0x3fff;
                // Low seven bits go first, the order GetPitchBendValue expects: 8192 gives bytes 0
                // and 64.
                e.pushMidiMessage (rawMessage ({ 0xe0 + channel, value & 0x7f, (value >> 7) & 0x7f }));
            };
        };

        t[{ G::midiMessages, "MakeNoteMessage" }] = threeBytes (0x90, false);
        t[{ G::midiMessages, "MakeNoteMessageEx" }] = threeBytes (0x90, true);
        t[{ G::midiMessages, "MakeControlChangeMessage" }] = threeBytes (0xb0, false);
        t[{ G::midiMessages, "MakeControlChangeMessageEx" }] = threeBytes (0xb0, true);
        t[{ G::midiMessages, "MakePolyTouchMessage" }] = threeBytes (0xa0, false);
        t[{ G::midiMessages, "MakePolyTouchMessageEx" }] = threeBytes (0xa0, true);
        t[{ G::midiMessages, "MakeAfterTouchMessage" }] = twoBytes (0xd0, false);
        t[{ G::midiMessages, "MakeAfterTouchMessageEx" }] = twoBytes (0xd0, true);
        t[{ G::midiMessages, "MakeProgramChangeMessage" }] = twoBytes (0xc0, false);
        t[{ G::midiMessages, "MakeProgramChangeMessageEx" }] = twoBytes (0xc0, true);
        t[{ G::midiMessages, "MakePitchBendMessage" }] = pitchBend (false);
        t[{ G::midiMessages, "MakePitchBendMessageEx" }] = pitchBend (true);

        // The bytes are not limited to 7 bits as in the other constructors, since b0 is a full
        // status byte; rawMessage keeps the low eight bits of each.
        auto make3 = [] (RuntimeEngine& e)
        {
            const auto b2 = e.popInt();
            const auto b1 = e.popInt();
            const auto b0 = e.popInt();
            e.pushMidiMessage (rawMessage ({ b0, b1, b2 }));
        };
        t[{ G::midiMessages, "MakeMidiMessage3" }] = make3;
        t[{ G::midiMessages, "MakeMidiMessage" }] = make3;

        t[{ G::midiMessages, "MakeMidiMessage2" }] = [] (RuntimeEngine& e)
        {
            const auto b1 = e.popInt();
            const auto b0 = e.popInt();
            e.pushMidiMessage (rawMessage ({ b0, b1 }));
        };

        t[{ G::midiMessages, "MakeMidiMessage1" }] = [] (RuntimeEngine& e)
        {
            e.pushMidiMessage (rawMessage ({ (int) e.popInt() }));
        };
    }

    void addReinterpretations (Table& t)
    {
        // Unchanged when the message already is of the kind; otherwise rebuilt on its channel.
        auto threeBytes = [] (int kindStatus, std::function<bool (const juce::MidiMessage&)> already)
        {
            return [kindStatus, already] (RuntimeEngine& e)
            {
                const auto m = e.popMidiMessage();

                // The unchanged message keeps its time stamp and size; a rebuilt one has three
                // bytes and time stamp 0, with 0 for data bytes the source did not have.
                if (already (m))
                    e.pushMidiMessage (m);
                else
                    e.pushMidiMessage (rawMessage ({ kindStatus + (statusOf (m) & 0x0f), byteOf (m, 1), byteOf (m, 2) }));
            };
        };

        // Takes the bare kind nibble, not a status as threeBytes does, because it also compares it
        // with kindOf; the shift turns 0xD into 0xd0.
        auto twoBytes = [] (int kind)
        {
            return [kind] (RuntimeEngine& e)
            {
                // Popped even when the message then passes unchanged, or the flag would stay on
                // the stack. From 0xB1 7 90, flag 1 with kind 0xD gives 0xD1 90 and flag 0 gives
                // 0xD1 7.
                const auto useThirdByte = e.popInt() > 0;
                const auto m = e.popMidiMessage();

                if (kindOf (m) == kind)
                    e.pushMidiMessage (m);
                else
                    e.pushMidiMessage (rawMessage ({ (kind << 4) + (statusOf (m) & 0x0f), byteOf (m, useThirdByte ? 2 : 1) }));
            };
        };

        auto ofKind = [] (int kind) { return [kind] (const juce::MidiMessage& m) { return kindOf (m) == kind; }; };

        t[{ G::midiMessages, "ReinterpretAsNoteOnMessage" }] = threeBytes (0x90, [] (const juce::MidiMessage& m) { return isNoteOn (m); });
        // Because isNoteOff decides, 0x92 60 0 passes unchanged with its note-on status, while
        // 0x92 60 100 is rebuilt as 0x82 60 100.
        t[{ G::midiMessages, "ReinterpretAsNoteOffMessage" }] = threeBytes (0x80, [] (const juce::MidiMessage& m) { return isNoteOff (m); });
        t[{ G::midiMessages, "ReinterpretAsPolyTouchMessage" }] = threeBytes (0xa0, ofKind (0xA));
        t[{ G::midiMessages, "ReinterpretAsControllerMessage" }] = threeBytes (0xb0, ofKind (0xB));
        t[{ G::midiMessages, "ReinterpretAsPitchBend" }] = threeBytes (0xe0, ofKind (0xE));
        t[{ G::midiMessages, "ReinterpretAsAfterTouch" }] = twoBytes (0xD);
        t[{ G::midiMessages, "ReinterpretAsProgramChange" }] = twoBytes (0xC);
    }
}

// The five groups share no function name, so the order of these calls does not matter.
void SystemFunctionFamilies::addMidiMessageFunctions (Table& t)
{
    addTests (t);
    addReaders (t);
    addChangingFunctions (t);
    addConstructors (t);
    addReinterpretations (t);
}

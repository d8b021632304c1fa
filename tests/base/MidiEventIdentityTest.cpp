/*
 * Checks three functions that reduce a MIDI message to something that can be compared or shown: an
 * identity text with an optional device name, an integer key and a display text. Identity and key
 * leave out the value a control is set to, so turning a knob gives the same result throughout.
 * They differ on notes: the identity keeps note on and note off apart, while the key makes them
 * equal.
 */
#include <gtest/gtest.h>

#include "base/MidiEventIdentity.h"

namespace
{
    // Takes the message byte by byte, so a test decides the exact status byte, such as a note on
    // that carries velocity 0.
    juce::MidiMessage bytes (std::initializer_list<int> values)
    {
        std::vector<juce::uint8> data;

        for (auto v : values)
            data.push_back ((juce::uint8) v);

        return juce::MidiMessage (data.data(), (int) data.size());
    }
}

TEST (MidiEventIdentity, TextForEveryKind)
{
    struct Case { const char* device; juce::MidiMessage message; const char* expected; };
    // Note 60 is C3, so note 0 is C-2, and 127 = 10 x 12 + 7 is G8. The channel is the low half of
    // the status byte plus one, so 0x92 is channel 3; system messages show channel 0. An empty
    // device name also drops the colon. Kinds without a wording of their own, such as program
    // changes and sysex, appear as hex bytes.
    const Case cases[] = {
        { "Keys", juce::MidiMessage::controllerEvent (1, 7, 100), "Keys : Controller 7, Channel 1" },
        { "", juce::MidiMessage::noteOn (10, 61, (juce::uint8) 90), "Note ON C#3, Channel 10" },
        { "", juce::MidiMessage::programChange (2, 5), "c1 05, Channel 2" },
        { "Pads", juce::MidiMessage::pitchWheel (16, 8192), "Pads : Pitch Wheel, Channel 16" },
        { "", juce::MidiMessage::noteOff (3, 60, (juce::uint8) 64), "Note OFF C3, Channel 3" },
        { "", bytes ({ 0x92, 60, 0 }), "Note OFF C3, Channel 3" },
        { "", juce::MidiMessage::channelPressureChange (4, 99), "Aftertouch, Channel 4" },
        { "", juce::MidiMessage::aftertouchChange (5, 0, 20), "Polytouch C-2, Channel 5" },
        { "", juce::MidiMessage::noteOn (1, 127, (juce::uint8) 1), "Note ON G8, Channel 1" },
        { "", juce::MidiMessage::noteOn (1, 0, (juce::uint8) 1), "Note ON C-2, Channel 1" },
        { "", bytes ({ 0xf0, 0x43, 0x10, 0xf7 }), "f0 43 10 f7, Channel 0" },
        { "", bytes ({ 0xf0, 0xf7 }), "f0 f7, Channel 0" },
        { "Clock", juce::MidiMessage::midiClock(), "Clock : f8, Channel 0" },
        { "", juce::MidiMessage::songPositionPointer (5), "f2 05 00, Channel 0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getMidiEventIdentity (c.device, c.message), c.expected) << c.expected;
}

TEST (MidiEventIdentity, SameControlSameTextWhateverItsValue)
{
    EXPECT_EQ (getMidiEventIdentity ("A", juce::MidiMessage::controllerEvent (1, 7, 0)),
               getMidiEventIdentity ("A", juce::MidiMessage::controllerEvent (1, 7, 127)));
    EXPECT_EQ (getMidiEventIdentity ("A", juce::MidiMessage::pitchWheel (1, 0)),
               getMidiEventIdentity ("A", juce::MidiMessage::pitchWheel (1, 16383)));
    EXPECT_EQ (getMidiEventIdentity ("A", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)),
               getMidiEventIdentity ("A", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127)));

    // Two devices, one control: different identities.
    EXPECT_NE (getMidiEventIdentity ("A", juce::MidiMessage::controllerEvent (1, 7, 0)),
               getMidiEventIdentity ("B", juce::MidiMessage::controllerEvent (1, 7, 0)));
    // Note on and note off of one key differ; each program is its own identity.
    EXPECT_NE (getMidiEventIdentity ("A", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)),
               getMidiEventIdentity ("A", juce::MidiMessage::noteOff (1, 60)));
    // The program number is part of the text, c0 05 against c0 06, because a program change has no
    // separate value to leave out.
    EXPECT_NE (getMidiEventIdentity ("A", juce::MidiMessage::programChange (1, 5)),
               getMidiEventIdentity ("A", juce::MidiMessage::programChange (1, 6)));
    // A note on with velocity 0 is a note off.
    EXPECT_EQ (getMidiEventIdentity ("A", bytes ({ 0x90, 64, 0 })),
               getMidiEventIdentity ("A", bytes ({ 0x80, 64, 33 })));
}

TEST (MidiEventIdentity, MessageKeys)
{
    struct Case { juce::MidiMessage message; int expected; };
    // The key is the status byte plus the first data byte shifted up by eight bits: 0xb2 with 7
    // gives 0x7b2. Note on 0x93 is turned into note off 0x83, so pressing and releasing a key
    // match at any velocity. Pitch wheel and channel pressure use the status alone, since their
    // data bytes are the value itself. A sysex without content gives 0.
    const Case cases[] = {
        { bytes ({ 0xf0, 0xf7 }), 0 },
        { bytes ({ 0x93, 60, 100 }), 0x83 | (60 << 8) },
        { bytes ({ 0x83, 60, 0 }), 0x83 | (60 << 8) },
        { bytes ({ 0x93, 60, 0 }), 0x83 | (60 << 8) },
        { bytes ({ 0xe5, 0x12, 0x40 }), 0xe5 },
        { bytes ({ 0xd2, 0x40 }), 0xd2 },
        { bytes ({ 0xf8 }), 0xf8 },
        { bytes ({ 0xb2, 7, 100 }), 0xb2 | (7 << 8) },
        { bytes ({ 0xc1, 5 }), 0xc1 | (5 << 8) },
        { bytes ({ 0xa0, 61, 9 }), 0xa0 | (61 << 8) },
        { bytes ({ 0xf0, 0x43, 0x10, 0xf7 }), 0xf0 | (0x43 << 8) },
        { bytes ({ 0xf2, 5, 0 }), 0xf2 | (5 << 8) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getMidiMessageKey (c.message), c.expected) << std::hex << c.expected;

    // The value of a controller does not change its key; its channel does.
    EXPECT_EQ (getMidiMessageKey (bytes ({ 0xb0, 7, 0 })), getMidiMessageKey (bytes ({ 0xb0, 7, 127 })));
    // The channel sits in the low four bits of the status byte, which is part of the key.
    EXPECT_NE (getMidiMessageKey (bytes ({ 0xb0, 7, 0 })), getMidiMessageKey (bytes ({ 0xb1, 7, 0 })));
    // A default-constructed juce::MidiMessage is the empty sysex F0 F7, so it gives 0 like the
    // first row above.
    EXPECT_EQ (getMidiMessageKey (juce::MidiMessage()), 0);
}

TEST (MidiEventIdentity, MessageTextUpperCasesSysexOnly)
{
    EXPECT_EQ (getMidiMessageText (bytes ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 })), "F0 7E 7F 06 01 F7");
    EXPECT_EQ (getMidiMessageText (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)),
               "Note on C3 (60) Velocity 100 Channel 1");
    // The position is sent as two seven-bit halves with the low one first, so 5 becomes 05 00.
    // This fallback to hex keeps its small letters.
    EXPECT_EQ (getMidiMessageText (juce::MidiMessage::songPositionPointer (5)), "f2 05 00");
}

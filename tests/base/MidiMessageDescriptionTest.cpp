/*
 * Pins the exact wording of getMidiMessageDescription for channel messages, system messages, meta
 * events and cut-off meta events. Messages come from the JUCE factories or, through a small
 * helper, from raw bytes, which can also be malformed. The tests compare single messages or walk a
 * table of message and expected text, and share no state.
 */
#include <gtest/gtest.h>

#include "base/MidiMessageDescription.h"

namespace
{
    // Takes ints so that the tables can hold hex literals and computed values without casts; only
    // the low 8 bits of each are kept. The message copies the bytes, so the vector may end with
    // the call.
    juce::MidiMessage bytes (std::initializer_list<int> values)
    {
        std::vector<juce::uint8> data;

        for (auto v : values)
            data.push_back ((juce::uint8) v);

        return juce::MidiMessage (data.data(), (int) data.size());
    }
}

TEST (MidiMessageDescription, ChannelMessages)
{
    struct Case { juce::MidiMessage message; const char* expected; };
    // The factories count channels from 1, a raw status byte from 0: 0x99 is channel 10. Note 60
    // is C3, so 22 is A#-1 (22 / 12 = 1, less 2). Pitch wheel bytes hold 7 bits each, low byte
    // first: 127 + 127 * 128 = 16383.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Note on C3 (60) Velocity 100 Channel 1" },
        { bytes ({ 0x99, 22, 0 }), "Note off A#-1 (22) Velocity 0 Channel 10" },
        { bytes ({ 0x8f, 127, 64 }), "Note off G8 (127) Velocity 64 Channel 16" },
        { juce::MidiMessage::programChange (3, 0), "Program change 0 Channel 3" },
        { juce::MidiMessage::pitchWheel (1, 8192), "Pitch wheel 8192 Channel 1" },
        { bytes ({ 0xe0, 0x7f, 0x7f }), "Pitch wheel 16383 Channel 1" },
        { juce::MidiMessage::aftertouchChange (2, 61, 30), "Polyphonic aftertouch C#3: 30 Channel 2" },
        { juce::MidiMessage::channelPressureChange (4, 77), "Channel pressure 77 Channel 4" },
        { juce::MidiMessage::controllerEvent (2, 7, 100), "CC 7 Volume (coarse): 100 Channel 2" },
        { juce::MidiMessage::controllerEvent (1, 3, 12), "CC 3: 12 Channel 1" },
        { juce::MidiMessage::controllerEvent (1, 121, 0), "CC 121 All Controllers Off: 0 Channel 1" },
        { juce::MidiMessage::controllerEvent (1, 0, 5), "CC 0 Bank Select: 5 Channel 1" },
        { juce::MidiMessage::controllerEvent (5, 123, 0), "All notes off Channel 5" },
        { juce::MidiMessage::controllerEvent (6, 120, 0), "All sound off Channel 6" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getMidiMessageDescription (c.message), c.expected) << c.expected;
}

TEST (MidiMessageDescription, SystemMessagesAsHexBytes)
{
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 })), "f0 7e 7f 06 01 f7");
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xf3, 0x05 })), "f3 05");
    EXPECT_EQ (getMidiMessageDescription (juce::MidiMessage::midiClock()), "f8");
    // A default-constructed JUCE message is an empty system exclusive, not zero bytes.
    EXPECT_EQ (getMidiMessageDescription (juce::MidiMessage()), "f0 f7");
}

TEST (MidiMessageDescription, MetaEvents)
{
    // Splits the microseconds per quarter note into three bytes, highest first: 500000 is 07 a1
    // 20, and 60000000 / 500000 gives 120 BPM.
    auto tempo = [] (int microseconds)
    {
        return bytes ({ 0xff, 0x51, 3, (microseconds >> 16) & 0xff, (microseconds >> 8) & 0xff, microseconds & 0xff });
    };

    struct Case { juce::MidiMessage message; const char* expected; };
    // The length can decide the wording: type 0x20 is named with one data byte but unknown with
    // two.
    const Case cases[] = {
        { juce::MidiMessage::textMetaEvent (3, "Verse"), "Meta type 3: Trackname: Verse" },
        { juce::MidiMessage::textMetaEvent (4, "Strings"), "Meta type 4: Instrument: Strings" },
        { juce::MidiMessage::textMetaEvent (1, "hello"), "Meta type 1: Text: hello" },
        { juce::MidiMessage::textMetaEvent (5, juce::String::fromUTF8 ("l\xc3\xa4")),
          "Meta type 5: Text: l\xc3\xa4" },
        { tempo (500000), "Meta type 81: Tempo: 120 BPM" },
        { tempo (600000), "Meta type 81: Tempo: 100 BPM" },
        { tempo (400000), "Meta type 81: Tempo: 150 BPM" },
        { tempo (700000), "Meta type 81: Tempo: 85.7143 BPM" },
        { tempo (0), "Meta type 81: Tempo: 0 BPM" },
        { juce::MidiMessage::timeSignatureMetaEvent (6, 8), "Meta type 88: Time signature: 6/8" },
        { juce::MidiMessage::endOfTrack(), "Meta type 47: End of Track:" },
        { bytes ({ 0xff, 0x00, 0x02, 0x00, 0x01 }), "Meta type 0: Track meta event" },
        { bytes ({ 0xff, 0x59, 0x02, 0x00, 0x00 }), "Meta type 89: Key signature" },
        { bytes ({ 0xff, 0x20, 0x01, 0x03 }), "Meta type 32: Midi Channel prefix assignment event!" },
        { bytes ({ 0xff, 0x20, 0x02, 0x03, 0x00 }), "Unknown meta event" },
        { bytes ({ 0xff, 0x54, 0x05, 0, 0, 0, 0, 0 }), "Meta type 84: SMPTE Offset event" },
        { bytes ({ 0xff, 0x7f, 0x00 }), "Unknown meta event" },
        { bytes ({ 0xff }), "Reset" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getMidiMessageDescription (c.message), juce::String::fromUTF8 (c.expected)) << c.expected;
}

TEST (MidiMessageDescription, TruncatedMetaEventsReadOnlyTheirOwnBytes)
{
    // Lengths that claim more than the message holds, cut-off tempo and time signature
    // data, and a length field that never ends.
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xff, 0x03, 0x40, 'A', 'B' })), "Meta type 3: Trackname: AB");
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xff, 0x03 })), "Meta type 3: Trackname: ");
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xff, 0x01, 0xff, 0xff, 0xff, 0xff })), "Meta type 1: Text: ");
    // The result matches zeros for the two absent bytes: 0x070000 is 458752, and 60000000 / 458752
    // is about 130.79.
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xff, 0x51, 0x03, 0x07 })), "Meta type 81: Tempo: 130.79 BPM");
    // The exponent byte 0x3f is 63, yet the expected denominator is 2 to the power 31.
    EXPECT_EQ (getMidiMessageDescription (bytes ({ 0xff, 0x58, 0x04, 0x03, 0x3f })), "Meta type 88: Time signature: 3/2147483648");
}

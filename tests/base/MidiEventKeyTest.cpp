#include <gtest/gtest.h>

#include "base/MidiEventIdentity.h"
#include "base/MidiEventKey.h"

namespace
{
    juce::MidiMessage bytes (std::initializer_list<int> values)
    {
        std::vector<juce::uint8> data;

        for (auto v : values)
            data.push_back ((juce::uint8) v);

        return juce::MidiMessage (data.data(), (int) data.size());
    }
}

// Two messages have the same key exactly when they have the same identity text, and
// the key gives that text back and is read back from it: over every channel message
// kind, channel and first data byte, with several values each.
TEST (MidiEventKey, TellsApartWhatTheIdentityTextTellsApart)
{
    std::map<juce::String, int> keyOfText;
    std::map<int, juce::String> textOfKey;

    for (int kind = 0x80; kind <= 0xe0; kind += 0x10)
        for (int channel = 0; channel < 16; ++channel)
            for (int d1 = 0; d1 < 128; ++d1)
                for (int d2 : { 0, 1, 64, 127 })
                {
                    const int status = kind | channel;
                    const auto message = (kind == 0xc0 || kind == 0xd0) ? bytes ({ status, d1 }) : bytes ({ status, d1, d2 });
                    const auto key = MidiEventKey::of (message);
                    const auto text = getMidiEventIdentity ("Keys : Upper", message);

                    ASSERT_TRUE (key.isValid()) << text;
                    ASSERT_EQ (key.describe ("Keys : Upper"), text);

                    auto [k, newText] = keyOfText.emplace (text, key.getValue());
                    ASSERT_EQ (k->second, key.getValue()) << text;
                    auto [t, newKey] = textOfKey.emplace (key.getValue(), text);
                    ASSERT_EQ (t->second, text) << text;

                    if (newText)
                    {
                        juce::String device;
                        EXPECT_EQ (MidiEventKey::fromIdentity (text, device), key) << text;
                        EXPECT_EQ (device, "Keys : Upper") << text;
                    }
                }

    // Notes: on and off apart, velocity 0 is off; programs apart; one key per controller.
    EXPECT_EQ (MidiEventKey::of (bytes ({ 0x93, 60, 0 })), MidiEventKey::of (bytes ({ 0x83, 60, 99 })));
    EXPECT_NE (MidiEventKey::of (bytes ({ 0x93, 60, 1 })), MidiEventKey::of (bytes ({ 0x83, 60, 1 })));
    EXPECT_NE (MidiEventKey::of (bytes ({ 0xc0, 5 })), MidiEventKey::of (bytes ({ 0xc0, 6 })));
    EXPECT_EQ (MidiEventKey::of (bytes ({ 0xe4, 0, 0 })), MidiEventKey::of (bytes ({ 0xe4, 127, 127 })));
}

TEST (MidiEventKey, SystemMessagesAndForeignTextsHaveNoKey)
{
    for (const auto& m : { bytes ({ 0xf8 }), bytes ({ 0xf0, 0x43, 0xf7 }), bytes ({ 0xf2, 1, 2 }), juce::MidiMessage() })
        EXPECT_FALSE (MidiEventKey::of (m).isValid());

    EXPECT_TRUE (MidiEventKey().describe ("Keys").isEmpty());

    const char* texts[] = {
        "",
        "Keys : f8, Channel 0",                 // a system message
        "Keys : Controller 7, Channel 17",      // no such channel
        "Keys : Controller 7",                  // no channel
        "Keys : Controller 07, Channel 1",      // not the wording the system writes
        "Keys : Fader 1",                       // a rig alias name
        "(not assigned yet)",
    };

    for (auto* text : texts)
    {
        juce::String device = "stale";
        EXPECT_FALSE (MidiEventKey::fromIdentity (text, device).isValid()) << text;
        EXPECT_TRUE (device.isEmpty()) << text;
    }

    // A text without a device part names the event, with no device.
    juce::String device = "stale";
    const auto key = MidiEventKey::fromIdentity ("Note ON C#3, Channel 10", device);
    EXPECT_EQ (key, MidiEventKey::of (juce::MidiMessage::noteOn (10, 61, (juce::uint8) 90)));
    EXPECT_TRUE (device.isEmpty());
}

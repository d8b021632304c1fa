#include "OSCTestPeer.h"

#include <gtest/gtest.h>

TEST (OSCPacketDecoder, KeepsTheKindsItCanCarryAndDropsMalformedElements)
{
    auto* m = lo_message_new();
    lo_message_add_int32 (m, -7);
    lo_message_add_float (m, 0.25f);
    lo_message_add_string (m, "n\xc3\xa4me");
    auto bytes = kvtest::OSCTestPeer::serialise ("/Synth/SetParam", m);
    lo_message_free (m);

    std::vector<juce::OSCMessage> out;
    EXPECT_EQ (OSCPacketDecoder::decode (bytes.data(), bytes.size(), out), 0);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].getAddressPattern().toString(), "/Synth/SetParam");
    EXPECT_EQ (out[0][0].getInt32(), -7);
    EXPECT_FLOAT_EQ (out[0][1].getFloat32(), 0.25f);
    EXPECT_EQ (out[0][2].getString(), juce::String::fromUTF8 ("n\xc3\xa4me"));

    // A kind the commands never read (int64) drops the message.
    auto* wide = lo_message_new();
    lo_message_add_int64 (wide, 1);
    auto wideBytes = kvtest::OSCTestPeer::serialise ("/X", wide);
    lo_message_free (wide);
    out.clear();
    EXPECT_EQ (OSCPacketDecoder::decode (wideBytes.data(), wideBytes.size(), out), 1);
    EXPECT_TRUE (out.empty());

    // Truncated datagrams, a bundle element longer than the bundle, garbage: dropped.
    const std::vector<std::vector<char>> broken {
        std::vector<char> (bytes.begin(), bytes.begin() + 5),
        { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x7f, 0, 0, 0 },
        { 'x', 'y', 'z', 0 },
    };
    for (auto& b : broken)
    {
        out.clear();
        EXPECT_GE (OSCPacketDecoder::decode (b.data(), b.size(), out), 1);
        EXPECT_TRUE (out.empty());
    }
}

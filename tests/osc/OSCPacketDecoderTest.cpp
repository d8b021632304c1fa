/*
 * Runs the decoder over datagrams written by liblo and by the byte-level corpus, and checks both
 * of its results: the messages it appends to the output vector and the number of dropped ones it
 * returns. Two kinds of failure are kept apart. A well-formed message that can't be used is
 * dropped alone, while a malformed one takes the whole datagram with it, including messages
 * already decoded.
 */
#include "OSCPacketDecoderCorpus.h"
#include "OSCTestPeer.h"

#include <gtest/gtest.h>

using kvtest::OSCPacketDecoderCorpus;

TEST (OSCPacketDecoder, KeepsTheKindsItCanCarryAndDropsMalformedElements)
{
    // This datagram comes from liblo, an independent encoder, so a misreading of the format shared
    // by the corpus and the decoder would show up here.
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
    // Emptied before each further call, so that the check for emptiness speaks of that call alone.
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
        // A lower bound is enough here; the exact counts are checked with the corpus.
        EXPECT_GE (OSCPacketDecoder::decode (b.data(), b.size(), out), 1);
        EXPECT_TRUE (out.empty());
    }
}

TEST (OSCPacketDecoder, MalformedDatagramsAreDroppedWholeAndCounted)
{
    for (const auto& c : OSCPacketDecoderCorpus::malformed())
    {
        SCOPED_TRACE (c.name);
        // Exactly the datagram's bytes on the heap, so that a read past them is caught
        // by the sanitized build of this test.
        auto bytes = std::make_unique<char[]> (c.bytes.size());
        std::memcpy (bytes.get(), c.bytes.data(), c.bytes.size());

        std::vector<juce::OSCMessage> out;
        EXPECT_EQ (OSCPacketDecoder::decode (bytes.get(), c.bytes.size(), out), c.dropped);
        // GoogleTest evaluates the streamed text when the check fails, and then there is a first
        // message; with an empty vector out[0] is never reached.
        EXPECT_TRUE (out.empty()) << out.size() << " message(s) kept, the first " << out[0].getAddressPattern().toString();
    }
}

TEST (OSCPacketDecoder, EveryWellFormedStringIsKeptExactly)
{
    // The first and last code point of each length of UTF-8, either side of the
    // surrogates, an empty string, one that fills its padding exactly, and blobs that
    // need no padding or three bytes of it.
    struct Case { const char* utf8; std::vector<juce::juce_wchar> codePoints; };
    // The expected code points are spelled out as numbers, so the comparison doesn't depend on a
    // second UTF-8 conversion.
    const Case strings[] = {
        { "",                 {} },
        { "\x7f",             { 0x7f } },
        { "\xc2\x80",         { 0x80 } },
        { "\xdf\xbf",         { 0x7ff } },
        { "\xe0\xa0\x80",     { 0x800 } },
        { "\xed\x9f\xbf",     { 0xd7ff } },
        { "\xee\x80\x80",     { 0xe000 } },
        { "\xef\xbf\xbf",     { 0xffff } },
        { "\xf0\x90\x80\x80", { 0x10000 } },
        { "\xf4\x8f\xbf\xbf", { 0x10ffff } },
        { "abc",              { 'a', 'b', 'c' } },
    };

    for (const auto& c : strings)
    {
        // Shown in hex because several of the strings hold control characters or unassigned code
        // points that wouldn't print.
        SCOPED_TRACE (juce::String::toHexString (c.utf8, (int) std::strlen (c.utf8)).toStdString());
        // The blob follows the string on purpose: if the decoder misjudged the string's padding,
        // it would read the blob's length from the wrong place. Its five bytes need three zeros
        // after them.
        const auto bytes = OSCPacketDecoderCorpus::message ("/s", ",sb", { OSCPacketDecoderCorpus::string (c.utf8),
                                                                             OSCPacketDecoderCorpus::blob ({ 1, 2, 3, 4, 5 }) });
        std::vector<juce::OSCMessage> out;
        ASSERT_EQ (OSCPacketDecoder::decode (bytes.data(), bytes.size(), out), 0);
        ASSERT_EQ (out.size(), 1u);
        ASSERT_EQ (out[0].size(), 2);
        const auto text = out[0][0].getString();
        // JUCE counts characters, not bytes, so the four bytes of U+10000 must give a length of 1.
        // This and the checks above are ASSERTs because the lines after them index into the
        // result.
        ASSERT_EQ (text.length(), (int) c.codePoints.size());
        for (size_t i = 0; i < c.codePoints.size(); ++i)
            EXPECT_EQ (text[(int) i], c.codePoints[i]);
        EXPECT_EQ (out[0][1].getBlob().getSize(), 5u);
    }

    // The argument is a length word of zero with nothing after it, and the datagram ends there. It
    // must arrive as an empty blob, not count as a missing argument.
    const auto emptyBlob = OSCPacketDecoderCorpus::message ("/b", ",b", { OSCPacketDecoderCorpus::blob ({}) });
    std::vector<juce::OSCMessage> out;
    ASSERT_EQ (OSCPacketDecoder::decode (emptyBlob.data(), emptyBlob.size(), out), 0);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0][0].getBlob().getSize(), 0u);
}

// Unusable means correct OSC that can't be turned into a message the program reads; malformed
// means the bytes break the format.
TEST (OSCPacketDecoder, AnUnusableMessageInABundleIsDroppedAloneButAMalformedOneDropsTheDatagram)
{
    using C = OSCPacketDecoderCorpus;
    const auto good = C::message ("/A", ",i", { C::int32 (1) });
    const auto spaced = C::message ("/A B", ",", {});                        // no OSC address to JUCE
    const auto wide = C::message ("/W", ",h", { C::int32 (0), C::int32 (1) });  // an int64
    const auto broken = C::message ("/A", ",s", { C::string ("\xc0\xaf") });  // overlong '/'

    std::vector<juce::OSCMessage> out;
    // Four elements: the two in the middle are dropped and counted, and the good one after them is
    // still decoded, so 2 are dropped and 2 kept.
    const auto usable = C::bundle ({ good, spaced, wide, good });
    EXPECT_EQ (OSCPacketDecoder::decode (usable.data(), usable.size(), out), 2);
    EXPECT_EQ (out.size(), 2u);

    out.clear();
    // The fault sits in the inner bundle, yet the outer message before it is withdrawn as well.
    // The good message after it isn't counted, otherwise the result would be 4.
    const auto malformed = C::bundle ({ good, C::bundle ({ good, broken }), good });
    EXPECT_EQ (OSCPacketDecoder::decode (malformed.data(), malformed.size(), out), 3)
        << "the two messages before the fault and the faulty one";
    EXPECT_TRUE (out.empty());
}

/*
 * Builds OSC datagrams as plain byte vectors and lists the ones the decoder tests and the fuzzing
 * run on. Small encoders for strings, numbers and blobs return aligned pieces, which are joined
 * into messages and then nested in bundles. None of them checks that the pieces agree, so a wrong
 * length, a missing argument or bad padding can be put together on purpose. Each malformed
 * datagram carries the count the decoder must report for it.
 */
#pragma once

#include "osc/OSCPacketDecoder.h"

#include <cstring>
#include <string>
#include <vector>

namespace kvtest
{

/**
    OSC datagrams written byte by byte, so that they can be wrong in ways no OSC
    library would write them: the decoder's corpus of malformed datagrams and the
    seeds of its fuzzing.
*/
struct OSCPacketDecoderCorpus
{
    using Bytes = std::vector<char>;

    /** An OSC string: the bytes, a terminating zero and zeros up to a multiple of 4. */
    static Bytes string (const std::string& text)
    {
        Bytes b (text.begin(), text.end());
        // The terminator goes in before the padding, so a text whose length is already a multiple
        // of 4 still gets one: "abc" takes 4 bytes, "abcd" takes 8.
        b.push_back (0);
        while (b.size() % 4 != 0)
            b.push_back (0);
        return b;
    }

    // Big-endian, as OSC wants it, whatever the byte order of the machine: 1 becomes 0, 0, 0, 1.
    // Negative numbers are passed as their unsigned bit pattern.
    static Bytes int32 (juce::uint32 value)
    {
        return { (char) (value >> 24), (char) (value >> 16), (char) (value >> 8), (char) value };
    }

    // Writes the float's bit pattern as a big-endian word: 0.5f is 0x3f000000, so the bytes are 3f
    // 00 00 00. The bits are copied with memcpy because reading a float through an integer pointer
    // is undefined behaviour.
    static Bytes float32 (float value)
    {
        juce::uint32 word = 0;
        std::memcpy (&word, &value, sizeof (word));
        return int32 (word);
    }

    /** A blob: its length, the bytes, zeros up to a multiple of 4. */
    static Bytes blob (const Bytes& bytes)
    {
        // The length counts the bytes without their padding. Three bytes give the word 3, the
        // bytes and one zero, 8 in all; an empty blob is just the length word, with no terminator
        // as a string would have.
        auto b = int32 ((juce::uint32) bytes.size());
        b.insert (b.end(), bytes.begin(), bytes.end());
        while (b.size() % 4 != 0)
            b.push_back (0);
        return b;
    }

    // Adds neither padding nor lengths, so whatever the parts get wrong stays wrong in the result.
    static Bytes join (const std::vector<Bytes>& parts)
    {
        Bytes all;
        for (auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    }

    // The types must include the leading comma. They aren't compared with the arguments, which
    // lets the malformed cases announce two integers and supply one.
    static Bytes message (const std::string& address, const std::string& types, const std::vector<Bytes>& arguments)
    {
        return join ({ string (address), string (types), join (arguments) });
    }

    /** A bundle of the elements, each preceded by its length; time tag "at once". */
    static Bytes bundle (const std::vector<Bytes>& elements)
    {
        // The header is 16 bytes: "#bundle" with its terminator, then an eight-byte time tag of
        // value 1. With no elements it is the whole bundle, and the malformed cases append faulty
        // elements to that.
        Bytes b { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1 };
        for (auto& e : elements)
        {
            auto length = int32 ((juce::uint32) e.size());
            b.insert (b.end(), length.begin(), length.end());
            b.insert (b.end(), e.begin(), e.end());
        }
        return b;
    }

    // The size is given by hand because the literals contain zeros, and because it can leave out
    // the literal's own terminator: raw ("/abc", 4) is an address that never ends.
    static Bytes raw (const char* bytes, size_t size)   { return Bytes (bytes, bytes + size); }

    struct Case
    {
        const char* name;
        Bytes bytes;
        // Counts messages, not datagrams. Good messages that precede the fault are lost with it
        // and counted too, so a good one followed by a bad one in a bundle gives 2.
        int dropped = 1;   ///< what the decoder must count
    };

    /** Datagrams the decoder must drop whole. */
    static std::vector<Case> malformed()
    {
        // Twelve bytes: "/A" padded to 4, ",i" padded to 4 and the integer. Cases that put a
        // length in front of it rely on this size: 16 runs past the end of the bundle, 6 isn't a
        // multiple of four.
        const auto good = message ("/A", ",i", { int32 (1) });
        // The text goes through the string encoder, so terminator and padding are right and its
        // UTF-8 is the one thing wrong with the datagram.
        auto withString = [] (const char* utf8) { return message ("/Text", ",s", { string (utf8) }); };

        // A new case should have a single fault, or it could pass for another reason than its name
        // says. The nested case counts 3: the good message outside, the good one inside and the
        // malformed one.
        return {
            // The address of a widget's parameter with two bytes no UTF-8 has: 24 bytes.
            { "invalid UTF-8 in the address", message ("/EQ4/SetP\xaf" "ram\xf1", ",f", { float32 (0.5f) }) },
            { "address cut inside a sequence", message ("/EQ\xe2\x82", ",", {}) },
            { "invalid UTF-8 in the type tags", message ("/A", ",\xc3", {}) },
            { "a lone continuation byte", withString ("a\x80z") },
            { "a byte that never occurs", withString ("\xff") },
            { "a sequence cut short", withString ("ab\xe2\x82") },
            { "a lead byte at the end", withString ("abc\xf1") },
            { "overlong two bytes", withString ("\xc0\xaf") },
            { "overlong two bytes, largest", withString ("\xc1\xbf") },
            { "overlong three bytes", withString ("\xe0\x80\xaf") },
            { "overlong three bytes, largest", withString ("\xe0\x9f\xbf") },
            { "overlong four bytes", withString ("\xf0\x80\x80\xaf") },
            { "overlong four bytes, largest", withString ("\xf0\x8f\xbf\xbf") },
            { "first surrogate", withString ("\xed\xa0\x80") },
            { "last surrogate", withString ("\xed\xbf\xbf") },
            { "a surrogate pair", withString ("\xed\xa0\xbd\xed\xb8\x80") },
            { "above U+10FFFF", withString ("\xf4\x90\x80\x80") },
            { "a lead byte beyond F4", withString ("\xf5\x80\x80\x80") },
            { "a five-byte form", withString ("\xf8\x88\x80\x80\x80") },
            { "address without terminator", raw ("/abc", 4) },
            { "type tags without terminator", raw ("/a\0\0,iii", 8) },
            { "string argument without terminator", raw ("/a\0\0,s\0\0abcd", 12) },
            { "string argument running past the end", raw ("/a\0\0,s\0\0abcdefg", 15) },
            { "second string argument missing", message ("/a", ",ss", { string ("x") }) },
            { "address padded with a non-zero byte", raw ("/a\0x,\0\0\0", 8) },
            { "type tags padded with a non-zero byte", raw ("/a\0\0,\0x\0", 8) },
            { "string padded with a non-zero byte", raw ("/a\0\0,s\0\0ab\0x", 12) },
            { "no type tags", raw ("/ping\0\0\0", 8) },
            { "type tags without the comma", raw ("/a\0\0i\0\0\0\0\0\0\1", 12) },
            { "an integer missing", message ("/a", ",ii", { int32 (1) }) },
            { "bytes after the arguments", message ("/a", ",i", { int32 (1), int32 (2) }) },
            { "length not a multiple of four", raw ("/a\0\0,\0\0\0\0", 9) },
            { "blob longer than the message", message ("/a", ",b", { int32 (64), int32 (0) }) },
            { "blob of negative length", message ("/a", ",b", { int32 (0xfffffffc), int32 (0) }) },
            { "blob padded with a non-zero byte", message ("/a", ",b", { int32 (1), raw ("A\0\0x", 4) }) },
            { "no address", raw ("\0\0\0\0,\0\0\0", 8) },
            { "truncated bundle header", raw ("#bundle\0\0\0\0\0", 12) },
            { "bundle element longer than the bundle", join ({ bundle ({}), int32 (16), good }) },
            { "bundle element of length zero", join ({ bundle ({}), int32 (0) }) },
            { "bundle element length not a multiple of four", join ({ bundle ({}), int32 (6), good }) },
            { "bundle ending in part of a length", join ({ bundle ({ good }), raw ("\0\0", 2) }), 2 },
            { "bundle element whose string ends past it", join ({ bundle ({}), int32 (8), raw ("/abcdefg", 8), string (",") }) },
            { "malformed message after a good one in a bundle", bundle ({ good, withString ("\xed\xa0\x80") }), 2 },
            { "malformed message in a nested bundle", bundle ({ good, bundle ({ good, withString ("\xc0\xaf") }) }), 3 },
        };
    }

    /** Well-formed datagrams of every kind the decoder keeps, for fuzzing. */
    static std::vector<Bytes> wellFormed()
    {
        // Between them these cover a string with two-byte characters, negative-free integers and
        // floats, a four-byte character, a blob that needs one byte of padding and an empty blob.
        const auto a = message ("/Korvane/SwitchToRack", ",si", { string ("Verse \xc3\xa9t\xc3\xa9"), int32 (2) });
        const auto b = message ("/EQ4/SetParam", ",if", { int32 (3), float32 (0.25f) });
        const auto c = message ("/Blob", ",bsb", { blob ({ 1, 2, 3 }), string ("\xf0\x9f\x8e\xb9"), blob ({}) });
        // The 64-bit arguments are written as two words, high word first: 0 and 1 make the int64
        // 1, 0 and 2 the bits of the double. The form is correct, yet the decoder drops a message
        // with an int64 in it, as its tests expect.
        const auto d = message ("/Wide", ",hdS", { int32 (0), int32 (1), int32 (0), int32 (2), string ("sym") });
        // Also a message with the bare root address and no arguments, a flat bundle, and a bundle
        // with another inside it.
        return { a, b, c, d, message ("/", ",", {}), bundle ({ a, b }), bundle ({ c, bundle ({ d, a }), b }) };
    }
};

} // namespace kvtest

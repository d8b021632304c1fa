// The decoder under a seeded mutation loop: well-formed and malformed datagrams are
// cut, extended, spliced, nested and overwritten with the bytes that matter to OSC and
// UTF-8, many thousands of times. Built also with AddressSanitizer and UBSan
// (sanitized/), where any read past a datagram or undefined arithmetic ends the run.
// Whatever the decoder keeps must be what a correct encoder writes: a single message
// it accepts is encoded again byte for byte as it came.

#include "OSCPacketDecoderCorpus.h"

#include "base/StrictUtf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
using Corpus = kvtest::OSCPacketDecoderCorpus;
using Bytes = Corpus::Bytes;

/** The datagram a correct encoder writes for the message's arguments at the address. */
Bytes encode (const std::string& address, const juce::OSCMessage& m)
{
    std::string types (",");
    std::vector<Bytes> arguments;
    for (const auto& a : m)
    {
        if (a.isInt32())
        {
            types += 'i';
            arguments.push_back (Corpus::int32 ((juce::uint32) a.getInt32()));
        }
        else if (a.isFloat32())
        {
            types += 'f';
            arguments.push_back (Corpus::float32 (a.getFloat32()));
        }
        else if (a.isString())
        {
            types += 's';
            arguments.push_back (Corpus::string (a.getString().toStdString()));
        }
        else if (a.isBlob())
        {
            types += 'b';
            const auto& blob = a.getBlob();
            arguments.push_back (Corpus::blob (Bytes (static_cast<const char*> (blob.getData()),
                                                      static_cast<const char*> (blob.getData()) + blob.getSize())));
        }
    }
    return Corpus::message (address, types, arguments);
}

struct Mutator
{
    std::mt19937 random;

    explicit Mutator (std::uint32_t seed) : random (seed) {}

    size_t below (size_t n)   { return n == 0 ? 0 : (size_t) (random() % n); }

    char interestingByte()
    {
        static const unsigned char bytes[] = { 0, 1, 0x7f, 0x80, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xed, 0xef,
                                               0xf0, 0xf4, 0xf5, 0xf8, 0xff, '/', ',', '#', 'i', 'f', 's', 'b', 'h' };
        return (char) bytes[below (sizeof (bytes))];
    }

    juce::uint32 interestingWord (size_t size, size_t at)
    {
        const juce::uint32 words[] = { 0, 1, 3, 4, 8, 16, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffc,
                                       (juce::uint32) size, (juce::uint32) (size - at), (juce::uint32) (size - at - 4),
                                       (juce::uint32) (size - at + 4) };
        return words[below (sizeof (words) / sizeof (words[0]))];
    }

    void mutate (Bytes& b, const std::vector<Bytes>& seeds)
    {
        switch (below (9))
        {
            case 0:
                if (! b.empty())
                    b[below (b.size())] ^= (char) (1 << below (8));
                break;
            case 1:
                if (! b.empty())
                    b[below (b.size())] = interestingByte();
                break;
            case 2:
                b.resize (below (b.size() + 1));
                break;
            case 3:
                for (size_t n = 1 + below (8); n > 0; --n)
                    b.push_back (interestingByte());
                break;
            case 4:
                if (b.size() >= 4)
                {
                    const auto at = below (b.size() / 4) * 4;
                    const auto word = Corpus::int32 (interestingWord (b.size(), at));
                    std::copy (word.begin(), word.end(), b.begin() + (std::ptrdiff_t) at);
                }
                break;
            case 5:
            {
                const auto at = below (b.size() / 4 + 1) * 4;
                if (random() % 2 == 0 && at + 4 <= b.size())
                    b.erase (b.begin() + (std::ptrdiff_t) at, b.begin() + (std::ptrdiff_t) at + 4);
                else
                    b.insert (b.begin() + (std::ptrdiff_t) at, 4, interestingByte());
                break;
            }
            case 6:
            {
                // The head of this one with the tail of another.
                const auto& other = seeds[below (seeds.size())];
                b.resize (below (b.size() + 1));
                const auto from = below (other.size() + 1);
                b.insert (b.end(), other.begin() + (std::ptrdiff_t) from, other.end());
                break;
            }
            case 7:
            {
                // Wrapped in bundles, sometimes deeper than the decoder walks.
                for (size_t depth = 1 + (random() % 4 == 0 ? below (24) : below (3)); depth > 0; --depth)
                    b = random() % 3 == 0 ? Corpus::bundle ({ seeds[below (seeds.size())], b }) : Corpus::bundle ({ b });
                break;
            }
            default:
            {
                // A stretch of its own bytes copied elsewhere in it.
                if (b.size() >= 2)
                {
                    const auto from = below (b.size()), to = below (b.size());
                    const auto length = std::min (below (16) + 1, b.size() - std::max (from, to));
                    std::memmove (b.data() + to, b.data() + from, length);
                }
                break;
            }
        }
    }
};
} // namespace

TEST (OSCPacketDecoderFuzz, SeededMutationsNeverBreakTheDecoderAndKeepOnlyCanonicalMessages)
{
    // Half the runs start from a well-formed datagram, half from a malformed one.
    const auto wellFormed = Corpus::wellFormed();
    std::vector<Bytes> seeds = wellFormed;
    for (auto& c : Corpus::malformed())
        seeds.push_back (c.bytes);

    constexpr int iterations = 150000;
    Mutator mutator (0x5eed05c);
    int kept = 0, droppedDatagrams = 0;

    for (int i = 0; i < iterations; ++i)
    {
        auto bytes = i % 2 == 0 ? wellFormed[mutator.below (wellFormed.size())]
                                : seeds[wellFormed.size() + mutator.below (seeds.size() - wellFormed.size())];
        for (size_t n = 1 + mutator.below (4); n > 0; --n)
            mutator.mutate (bytes, seeds);

        // Exactly the datagram's bytes on the heap: a read past them is caught.
        const auto size = bytes.size();
        auto exact = std::make_unique<char[]> (std::max<size_t> (size, 1));
        std::memcpy (exact.get(), bytes.data(), size);

        std::vector<juce::OSCMessage> out;
        const int dropped = OSCPacketDecoder::decode (exact.get(), size, out);

        ASSERT_GE (dropped, 0) << "iteration " << i;
        ASSERT_LE (out.size() + (size_t) dropped, size / 4 + 1) << "iteration " << i;
        kept += (int) out.size();
        droppedDatagrams += out.empty() && dropped > 0 ? 1 : 0;

        for (const auto& m : out)
        {
            const auto address = m.getAddressPattern().toString();
            // JUCE keeps the bare root "/" as an address of no parts, written as "".
            ASSERT_TRUE (address.isEmpty() || address.startsWithChar ('/')) << "iteration " << i;
            for (const auto& a : m)
                if (a.isString())
                {
                    const auto* utf8 = a.getString().toRawUTF8();
                    ASSERT_TRUE (StrictUtf8::isValid (utf8, std::strlen (utf8))) << "iteration " << i;
                }
        }

        // A single message kept is exactly what an encoder writes for it: nothing
        // malformed (padding, trailing bytes, a bad length) slipped through.
        // (JUCE keeps the address in parts, "/a//b/" as "/a/b": the datagram's own
        // address is written back.)
        if (size > 0 && bytes[0] == '/' && out.size() == 1)
        {
            ASSERT_EQ (encode (std::string (bytes.data()), out[0]), bytes) << "iteration " << i;
        }
    }

    // The loop reached both sides: datagrams kept and datagrams refused.
    EXPECT_GT (kept, iterations / 40);
    EXPECT_GT (droppedDatagrams, iterations / 4);
}
